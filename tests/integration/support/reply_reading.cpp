/*
 * Turns a DsQMX reply into plain containers that a test can compare. ReplySections takes the
 * section sizes from the reply text, cuts the file by them and parses each piece as a memory
 * table, whose columns ColumnTexts then reads.
 */
#include "reply_reading.h"

#include <stdexcept>

#include "common/codepage.h"
#include "common/memory_table_stream.h"
#include "common/result_sections.h"

namespace qmx::testing {

std::vector<std::string> FieldNames(const FieldList& fields) {
  std::vector<std::string> names;
  // "A=1=2" gives "A"; a line without '=' gives the whole line, since substr accepts npos as
  // length.
  for (const std::string& line : fields.Lines()) names.push_back(line.substr(0, line.find('=')));
  return names;
}

std::vector<std::string> ReplyNames(const DbReply& reply) {
  return FieldNames(reply.ReplyText());
}

std::map<std::string, MemoryTable> ReplySections(const DbReply& reply,
                                                 std::span<const std::string_view> names) {
  const std::vector<SectionSize> sizes = SectionSizesInReply(reply.ReplyText(), names);
  std::map<std::string, MemoryTable> tables;
  for (const ResultSection& section : CutResultSections(reply.file, sizes))
    tables.emplace(section.name, ReadMemoryTableStream(section.bytes));
  return tables;
}

std::vector<std::string> ColumnTexts(const MemoryTable& table, std::string_view column) {
  const std::optional<size_t> field = table.FieldIndex(column);
  // Throwing keeps a misspelt column apart from a table without rows, which gives an empty vector.
  if (!field) throw std::invalid_argument("no column " + std::string(column));
  std::vector<std::string> texts;
  for (size_t row = 0; row < table.RowCount(); ++row)
    texts.push_back(Cp949ToUtf8(table.GetText(row, *field)));
  return texts;
}

}  // namespace qmx::testing
