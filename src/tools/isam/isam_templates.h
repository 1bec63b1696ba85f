// The document templates of the reference store: the system's set and the
// office's own, each a table of descriptions and a table of files joined by
// Seq.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sql/isam_store.h"
#include "sql/sql_text.h"

namespace qmx {

struct TemplateSet {
  std::string_view word;  // the tool's word for it: "system", "office"
  std::string_view noun;  // in messages
  SqlFixed descriptions;
  SqlFixed files;
};

std::span<const TemplateSet> TemplateSets();

// The description of a template; texts in code page 949.
struct TemplateDescription {
  std::string subject;
  std::string content;
  std::string kind;
  std::string kind_detail;
  std::string kind_code;
  std::string grade;
};

// The description's fields by the names the tool takes them under.
struct TemplateField {
  std::string_view name;
  std::string TemplateDescription::*member;
};
std::span<const TemplateField> TemplateFields();

// Adds the description (not yet checked, chk false) and the file under the
// next Seq of the set, in one transaction; gives that Seq.
int64_t AddTemplate(IsamStore& store, const TemplateSet& set,
                    const TemplateDescription& description, std::string_view file);

// Seq, the description and the file's size, in Seq order.
SqlResult ListTemplates(IsamStore& store, const TemplateSet& set);

// The file of the template Seq; none when it has no file or there is no such template.
std::optional<std::string> TemplateFile(IsamStore& store, const TemplateSet& set, int64_t seq);

// Removes the description and the file in one transaction; false when there
// was neither.
bool RemoveTemplate(IsamStore& store, const TemplateSet& set, int64_t seq);

}  // namespace qmx
