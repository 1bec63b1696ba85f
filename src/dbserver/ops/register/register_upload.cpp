/*
 * Takes the links of an upload out of its file and into memory. TakeLinkUpload reads all bytes,
 * deletes the file and only then parses the section, so a rejected upload is already deleted when
 * the exception leaves. The row limit and the required columns are checked before the first link
 * is built.
 */
#include "dbserver/ops/register/register_upload.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/memory_table.h"
#include "common/result_sections.h"
#include "dbserver/runner/data_base.h"
#include "dbserver/runner/request_limits.h"

namespace qmx {
namespace {

// The upload's bytes, or nothing when there is no file to read.
std::optional<std::string> ReadUpload(const std::string& path) {
  // Binary mode keeps the bytes as stored, without line-break translation on platforms that do it.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("the link upload could not be read");
  return bytes;
}

size_t RequiredField(const MemoryTable& table, std::string_view name) {
  const std::optional<size_t> field = table.FieldIndex(name);
  if (!field) throw std::invalid_argument("the link upload has no column " + std::string(name));
  return *field;
}

// A text column as the clients send it: a text or a memo.
std::string Cell(const MemoryTable& table, size_t row, size_t field) {
  // Memo columns are read through GetBlob and the others through GetText, so callers need not know
  // which form a client chose.
  if (FormOf(table.Fields()[field].type) == ValueForm::kBlob)
    return std::string(table.GetBlob(row, field));
  return table.GetText(row, field);
}

}  // namespace

std::vector<RegisterLink> TakeLinkUpload(TDBUse& db) {
  if (db.UploadFile.empty()) return {};
  std::optional<std::string> bytes;
  try {
    bytes = ReadUpload(db.UploadFile);
  } catch (...) {
    // A failed read also deletes the file before the original exception goes on.
    DeleteUploadFile(db.UploadFile);
    throw;
  }
  DeleteUploadFile(db.UploadFile);
  if (!bytes || bytes->empty()) return {};

  size_t position = 0;
  const MemoryTable table = LoadSection(*bytes, position, static_cast<int64_t>(bytes->size()));
  // Exactly kMaxRequestItems rows still pass.
  if (table.RowCount() > kMaxRequestItems) {
    throw RequestLimitError("the link upload holds " + std::to_string(table.RowCount()) +
                            " rows; a request may name " + std::to_string(kMaxRequestItems));
  }
  // The columns are looked up once, ahead of the loop, so even a section without rows must have
  // all four.
  const size_t suitrst_key = RequiredField(table, "suitrst_key");
  const size_t rst_key = RequiredField(table, "rst_key");
  const size_t rst_kind = RequiredField(table, "rst_kind");
  const size_t rst_data = RequiredField(table, "rst_data");
  std::vector<RegisterLink> links;
  links.reserve(table.RowCount());
  for (size_t row = 0; row < table.RowCount(); ++row) {
    links.push_back({.suitrst_key = Cell(table, row, suitrst_key),
                     .rst_key = Cell(table, row, rst_key),
                     .rst_kind = Cell(table, row, rst_kind),
                     .rst_data = Cell(table, row, rst_data)});
  }
  return links;
}

}  // namespace qmx
