/*
 * Builds transfer sources from in-memory tables and sends the transfer requests, handing back the
 * reply's status for a test to compare. Source writes one CSV per table and imports them all into
 * one Soc.db; the folder it returns is what TransferFrom passes on as SocDir. TransferFrom and
 * Copy differ only in the fields and the operation name they give to Call. Query and RowCounts
 * read the result through db_, without a transfer request.
 */
#include "transfer_fixture.h"

#include "common/codepage.h"
#include "common/field_list.h"
#include "office/office_tables.h"
#include "tools/isam/source_csv.h"

namespace qmx::testing {
namespace {

DsQmxSettings RootAsLocalAccount() {
  return {.server = {{"LocalUser", "root"}, {"LocalPassword", LoadPrivateMariaDb().root_password}}};
}

// Every field quoted, so that commas, quotes and line breaks in the data
// take the format's quoting.
std::string CsvText(const CsvTable& table) {
  // Doubles each quote inside the text and wraps the whole in quotes: x "y" becomes "x ""y""".
  const auto quoted = [](std::string_view text) {
    std::string field = "\"";
    for (char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
  };
  std::string text;
  for (size_t i = 0; i < table.columns.size(); ++i)
    text += (i > 0 ? "," : "") + quoted(table.columns[i]);
  text += "\r\n";
  for (const auto& row : table.rows) {
    for (size_t i = 0; i < table.columns.size(); ++i) {
      // A column the row does not name is written as an empty quoted field, so each line has as
      // many fields as the header. A row key that matches no column is not written.
      const auto value = row.find(table.columns[i]);
      text += (i > 0 ? "," : "") + quoted(value == row.end() ? "" : value->second);
    }
    text += "\r\n";
  }
  // Converts the finished text as a whole, so the column names in the header are in the code page
  // too.
  return table.code_page_949 ? Utf8ToCp949(text) : text;
}

}  // namespace

TransferFixture::TransferFixture() : db_(std::string(kDatabase), RootAsLocalAccount()) {}

std::filesystem::path TransferFixture::Source(const std::vector<CsvTable>& tables) {
  // The counter rises before it is used: the first folder is source1, and a second call in the
  // same test gets source2 instead of writing over the first.
  const std::filesystem::path folder = folder_.Path() / ("source" + std::to_string(++sources_));
  const std::filesystem::path csv = folder / "csv";
  std::filesystem::create_directories(csv);
  for (const CsvTable& table : tables)
    test::WriteTextFile(csv / (table.name + ".csv"), CsvText(table));
  ImportCsvFolder(csv, folder / "Soc.db");
  return folder;
}

std::string TransferFixture::Call(std::string_view proc, const FieldList& fields) {
  const DbReply reply =
      Request(db_.Installation().Port(), RequestLine("DBTransfer", proc, fields.Text()),
              std::chrono::seconds(60));
  // A missing reply marks the test as failed but does not end it; the status is returned to the
  // caller either way.
  EXPECT_TRUE(reply.Received()) << reply.failure;
  return reply.Status();
}

std::string TransferFixture::TransferFrom(const std::filesystem::path& soc_dir) {
  FieldList fields;
  fields.Set("SocDir", soc_dir.string());
  fields.Set("tarHOST", "LocalHost");
  fields.Set("tarDbName", kDatabase);
  return Call("ISAM2MySql", fields);
}

std::string TransferFixture::Copy(std::string_view from, std::string_view to) {
  FieldList fields;
  fields.Set("socHOST", "LocalHost");
  fields.Set("socDbName", from);
  fields.Set("tarHOST", "LocalHost");
  fields.Set("tarDbName", to);
  return Call("MySql2MySql", fields);
}

Texts TransferFixture::Query(const SqlText& sql) {
  Texts texts;
  for (const auto& row : db_.Query(sql).rows) {
    std::vector<std::string>& values = texts.emplace_back();
    for (const auto& value : row) values.push_back(value ? Cp949ToUtf8(*value) : "<null>");
  }
  return texts;
}

std::map<std::string, int64_t> TransferFixture::RowCounts(std::string_view database) {
  std::map<std::string, int64_t> counts;
  for (const SchemaTable& table : OfficeTables()) {
    const SqlText name = QuoteIdentifier(database) + "." + table.name;
    // An empty table still gets an entry, with 0, so comparing two of these maps compares the same
    // set of tables.
    counts[std::string(table.name.view())] = std::stoll(db_.One("select count(*) from " + name));
  }
  return counts;
}

}  // namespace qmx::testing
