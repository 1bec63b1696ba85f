/*
 * Carries out the parsed qmx-isam commands against an open store and words their reports. A run
 * resolves its operands into a list, template set, Seq or description first, then calls the load,
 * query or template functions, and returns text for standard output. Exports go through
 * WritePrivateFile, while listings return the same tab-separated form as their report. Failures
 * leave as exceptions: BadUsage for operands that make no sense, Refused for things the store does
 * not have.
 */
#include "tools/isam/isam_command_runs.h"

#include <algorithm>
#include <charconv>

#include "office/isam_tables.h"
#include "tools/isam/isam_options.h"
#include "tools/isam/isam_templates.h"
#include "tools/isam/isam_tool_error.h"
#include "tools/isam/private_file.h"
#include "tools/isam/reference_loads.h"
#include "tools/isam/tab_file.h"
#include "tools/terminal_text.h"
#include "tools/whole_file.h"

namespace qmx {
namespace {

// Being noreturn, it lets callers use the value they have just tested without another branch.
[[noreturn]] void Refused(const std::string& message) {
  throw IsamToolError(IsamFailure::kRefused, message);
}

std::string Said(const std::string& what) {
  return "qmx-isam: " + what + "\n";
}

// One run serves both the courts and the prosecutors; the command's first word picks the list. The
// search result is used without a test for the end, so a command routed here must have a subject
// that OfficeLists() knows.
const OfficeList& ListOf(const IsamCommand& command) {
  return *std::ranges::find_if(
      OfficeLists(), [&](const OfficeList& list) { return list.command == command.subject; });
}

// The set is the first operand of each templates command, so operands must not be empty here.
const TemplateSet& SetOf(const IsamCommand& command) {
  const std::string& word = command.operands[0];
  const auto set = std::ranges::find_if(TemplateSets(),
                                        [&](const TemplateSet& each) { return each.word == word; });
  if (set == TemplateSets().end())
    BadUsage("the template set is \"system\" or \"office\", not \"" + word + "\"");
  return *set;
}

// The whole text must be a positive number: "12" passes, while "", "12x", "0", "-3" and a number
// beyond 64 bits are refused.
int64_t SeqOf(const std::string& text) {
  int64_t seq = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seq);
  if (error != std::errc() || end != text.data() + text.size() || seq <= 0) {
    BadUsage("\"" + text + "\" is no template number (Seq)");
  }
  return seq;
}

// Text that cannot be converted is the user's mistake, so the error becomes one of usage.
std::string Operand(const std::string& text, std::string_view what) {
  try {
    return TerminalTextToCp949(text, what);
  } catch (const TerminalTextError& error) {
    BadUsage(error.what());
  }
}

std::string Count(size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun);
}

// A query's rows written to a file of the tool's tab-separated form.
std::string ExportRows(IsamStore& store, const SqlText& query, std::string_view noun,
                       const std::string& path) {
  // The query runs first, so if it fails the target file has not been touched.
  const SqlResult result = store.Query(query);
  WritePrivateFile(path, TabFileText(result));
  return Said("exported " + Count(result.rows.size(), noun) + " to " + path);
}

// Shared by the listing and the export, so that both give the same rows in the same order.
constexpr SqlFixed kLinkQuery = "select code, jiga, hs from tbl_link order by rowid";

// Builds a description from name=value words. ParseIsamCommand has already made sure that each
// holds an equals sign, which the split below relies on.
TemplateDescription DescriptionOf(const IsamCommand& command) {
  TemplateDescription description;
  for (const std::string& assignment : command.assignments) {
    // Splits at the first sign, so "content=a=b" sets content to "a=b".
    const size_t equals = assignment.find('=');
    const std::string name = assignment.substr(0, equals);
    const auto field = std::ranges::find_if(
        TemplateFields(), [&](const TemplateField& each) { return each.name == name; });
    if (field == TemplateFields().end()) BadUsage("a template has no field \"" + name + "\"");
    // The table entry holds a pointer to the member to fill, so a new field needs no branch here.
    // A field given twice keeps its last value.
    description.*(field->member) = Operand(assignment.substr(equals + 1), "the value of " + name);
  }
  // Tests the value and not the presence of the word, so "subject=" is refused too.
  if (description.subject.empty()) BadUsage("a template needs subject=TEXT");
  return description;
}

}  // namespace

std::string RunInstall(IsamStore& store, const IsamCommand&) {
  // A store made by an earlier release may be readable by others.
  MakePrivate(store.Path());
  // Must come before the loads below, which fill these tables.
  CreateReferenceTables(store);
  std::string done = Said("the reference tables are in " + store.Path().string());
  for (const OfficeList& list : OfficeLists()) {
    // The built-in text takes the same way as a list file; builtin_source stands where a file's
    // path would.
    const size_t count =
        LoadOfficeList(store, list, list.builtin, std::string(list.builtin_source));
    done += Said("loaded " + Count(count, list.noun));
  }
  done += Said("loaded " + Count(LoadSuitCodes(store), "case symbols"));
  return done;
}

// The path goes along with the text to name its source.
std::string RunOfficeListLoad(IsamStore& store, const IsamCommand& command) {
  const OfficeList& list = ListOf(command);
  const std::string& path = command.operands[0];
  const size_t count = LoadOfficeList(store, list, ReadWholeFile(path), path);
  return Said("loaded " + Count(count, list.noun) + " from " + path);
}

// The columns stand in the order that the help gives for list files, and rowid keeps the rows in
// the order of the table. The table name comes from the OfficeList entry, not from the command
// line.
std::string RunOfficeListExport(IsamStore& store, const IsamCommand& command) {
  const OfficeList& list = ListOf(command);
  return ExportRows(store,
                    SqlText("select ctrl_loc, control_suit, b_text, b_value from ") + list.table +
                        " order by rowid",
                    list.noun, command.operands[0]);
}

std::string RunAddressLoad(IsamStore& store, const IsamCommand& command) {
  const std::string& path = command.operands[0];
  const size_t count = LoadAddresses(store, ReadWholeFile(path), path);
  return Said("loaded " + Count(count, "address codes") + " from " + path);
}

std::string RunLinkLoad(IsamStore& store, const IsamCommand& command) {
  const std::string& path = command.operands[0];
  const size_t count = LoadLinks(store, ReadWholeFile(path), path);
  return Said("loaded " + Count(count, "web links") + " from " + path);
}

std::string RunLinkList(IsamStore& store, const IsamCommand&) {
  return TabFileText(store.Query(kLinkQuery));
}

std::string RunLinkExport(IsamStore& store, const IsamCommand& command) {
  return ExportRows(store, kLinkQuery, "web links", command.operands[0]);
}

// The set, the description and the file are all checked before AddTemplate, so a mistake in any of
// them leaves the store as it was.
std::string RunTemplateAdd(IsamStore& store, const IsamCommand& command) {
  const TemplateSet& set = SetOf(command);
  const TemplateDescription description = DescriptionOf(command);
  const std::string& path = command.operands[1];
  const std::string file = ReadWholeFile(path);
  // An empty file is bad input rather than a template of no bytes.
  if (file.empty()) throw IsamToolError(IsamFailure::kBadInput, path + ": the file is empty");
  const int64_t seq = AddTemplate(store, set, description, file);
  return Said("added " + path + " to " + std::string(set.noun) + " as template " +
              std::to_string(seq));
}

std::string RunTemplateList(IsamStore& store, const IsamCommand& command) {
  return TabFileText(ListTemplates(store, SetOf(command)));
}

std::string RunTemplateExport(IsamStore& store, const IsamCommand& command) {
  const TemplateSet& set = SetOf(command);
  const int64_t seq = SeqOf(command.operands[1]);
  const std::optional<std::string> file = TemplateFile(store, set, seq);
  // Tests whether there is a file at all, before anything is written, so a wrong Seq does not
  // touch the target path.
  if (!file) Refused(std::string(set.noun) + " has no file of template " + std::to_string(seq));
  const std::string& path = command.operands[2];
  WritePrivateFile(path, *file);
  return Said("exported template " + std::to_string(seq) + " (" + Count(file->size(), "bytes") +
              ") to " + path);
}

std::string RunTemplateRemove(IsamStore& store, const IsamCommand& command) {
  const TemplateSet& set = SetOf(command);
  const int64_t seq = SeqOf(command.operands[1]);
  // The result tells whether there was such a template; without the test a mistyped Seq would be
  // reported as removed.
  if (!RemoveTemplate(store, set, seq)) {
    Refused(std::string(set.noun) + " has no template " + std::to_string(seq));
  }
  return Said("removed template " + std::to_string(seq) + " from " + std::string(set.noun));
}

std::string RunOptionList(IsamStore& store, const IsamCommand&) {
  return TabFileText(ListOptions(store));
}

std::string RunOptionExport(IsamStore& store, const IsamCommand& command) {
  const std::string& user = command.operands[0];
  const std::string& kind = command.operands[1];
  // The lookup uses code page 949, while the messages below use the words as typed, since they go
  // back to the terminal.
  const std::optional<std::string> value =
      OptionValue(store, Operand(user, "the user id"), Operand(kind, "the kind"));
  const std::string option = "option " + kind + " of user " + user;
  // A missing option is refused; one with an empty value is present and exports as an empty file.
  if (!value) Refused("there is no " + option);
  const std::string& path = command.operands[2];
  WritePrivateFile(path, *value);
  return Said("exported " + option + " (" + Count(value->size(), "bytes") + ") to " + path);
}

}  // namespace qmx
