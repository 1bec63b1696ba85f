/*
 * Runs the CSV import into Soc.db inside the folder of the second operand and turns the row counts
 * it gets back into a report for the terminal.
 */
#include "tools/isam/transfer_source.h"

#include <filesystem>

#include "tools/isam/isam_tool_error.h"
#include "tools/isam/source_csv.h"
#include "tools/terminal_text.h"

namespace qmx {

std::string RunTransferSourceImport(const IsamCommand& command) {
  const std::filesystem::path soc_db = std::filesystem::path(command.operands[1]) / "Soc.db";
  std::vector<ImportedTable> tables;
  try {
    tables = ImportCsvFolder(command.operands[0], soc_db);
  } catch (const CsvImportError& error) {
    // A fault in a CSV file becomes the tool's own bad-input error with the same message.
    throw IsamToolError(IsamFailure::kBadInput, error.what());
  }
  std::string report;
  for (const ImportedTable& table : tables) {
    report += "qmx-isam: " + Cp949ToUtf8Tolerant(table.name) + ": " + std::to_string(table.rows) +
              (table.rows == 1 ? " row\n" : " rows\n");
  }
  return report + "qmx-isam: wrote " + soc_db.string() + "\n";
}

}  // namespace qmx
