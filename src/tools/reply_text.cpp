/*
 * Renders a database reply for the terminal: ReplyText shows the status and the text part,
 * ResultFileText the attached file, and SavedResultText the line for a file saved to a path. Text
 * from the reply passes through Readable, with line breaks escaped where a value must stay on one
 * line. Content is judged by its form, with a plainer rendering when it is not a field list or not
 * tables.
 */
#include "tools/reply_text.h"

#include <optional>
#include <vector>

#include "common/field_list.h"
#include "tools/section_finder.h"
#include "tools/table_text.h"
#include "tools/terminal_text.h"

namespace qmx {
namespace {

// Just adds an "s", so it suits regular nouns only: 1 gives "1 byte", 0 gives "0 bytes".
std::string Plural(size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// A field list holds name=value lines only.
bool IsFieldList(const FieldList& list) {
  for (const std::string& line : list.Lines()) {
    // "A=" passes with an empty value, but "=5" has no name and fails. A single failing line makes
    // ReplyText show the whole text as plain text.
    if (line.find('=') == std::string::npos || line.starts_with('=')) return false;
  }
  return true;
}

}  // namespace

std::string ReplyText(const DbReply& reply) {
  std::string text = "status: " + Readable(reply.status, LineBreaks::kEscape) + "\n";
  const FieldList fields = FieldList::FromText(reply.text);
  if (fields.Empty()) return text + "fields: none\n";
  if (!IsFieldList(fields)) {
    // Uses the reply's own text rather than the split lines, so its line breaks stay as they came.
    return text + "text:\n" + Readable(reply.text, LineBreaks::kKeep) + "\n";
  }
  text += "fields:\n";
  for (const std::string& line : fields.Lines()) {
    text += "  " + Readable(line, LineBreaks::kEscape) + "\n";
  }
  return text;
}

std::string ResultFileText(const DbReply& reply) {
  const std::string& file = reply.result_file;
  if (file.empty()) return "result file: none\n";
  // The reply's fields are needed along with the bytes to find the tables; no value means the file
  // is not made of tables, and only its size is shown.
  const std::optional<std::vector<TableSection>> sections =
      FindTableSections(FieldList::FromText(reply.text), file);
  if (!sections) {
    return "result file: " + Plural(file.size(), "byte") +
           ", not tables (a stored file); save it with --out FILE\n";
  }
  std::string text = "result file: " + Plural(file.size(), "byte") + " in " +
                     Plural(sections->size(), "table") + "\n";
  for (size_t i = 0; i < sections->size(); ++i) {
    const TableSection& section = (*sections)[i];
    // A table without a name goes by its position counted from 1, so an unnamed second one is
    // headed "table 2".
    const std::string name =
        section.name.empty() ? std::to_string(i + 1) : Readable(section.name, LineBreaks::kEscape);
    text += "\ntable " + name + ": " + Plural(section.table.RowCount(), "row") + ", " +
            Plural(section.bytes, "byte") + "\n" + TableText(section.table);
  }
  return text;
}

std::string SavedResultText(size_t bytes, std::string_view path) {
  return "result file: " + Plural(bytes, "byte") + ", saved to " + std::string(path) + "\n";
}

}  // namespace qmx
