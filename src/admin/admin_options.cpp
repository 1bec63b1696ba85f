/*
 * Turns the arguments of the administration tool into an AdminCommand, or throws a usage
 * AdminError. One pass sorts them into options, name=value assignments and plain words. The words
 * are then matched against a table of command shapes, which fixes the operand count and whether
 * values may follow. Options tied to one command are checked after that match, and operands are
 * converted last. The names and values inside assignments are not examined at this stage.
 */
#include "admin/admin_options.h"

#include <algorithm>
#include <array>

#include "admin/admin_error.h"
#include "common/codepage.h"

namespace qmx {
namespace {

struct CommandShape {
  std::string_view area;
  std::string_view action;
  size_t operands;
  bool takes_values;  // name=value and --password
};

// One-word commands carry an empty action, which equals an AdminCommand::action that was never
// set. "office" alone matches no row and so ends as an unknown command.
constexpr std::array<CommandShape, 12> kShapes = {{
    {"office", "add", 1, true},
    {"office", "change", 1, true},
    {"office", "list", 0, false},
    {"office", "remove", 1, false},
    {"user", "add", 2, true},
    {"user", "change", 1, true},
    {"user", "list", 1, false},
    {"user", "remove", 1, false},
    {"installation", "", 1, false},
    {"backup", "", 1, false},
    {"backup-nightly", "", 0, false},
    {"restore", "", 1, false},
}};

// Office and user commands have an action word and take name=value
// arguments; the others are one word, and a folder operand may hold "=".
bool HasAction(std::string_view area) {
  return area == "office" || area == "user";
}

bool TakesFolder(std::string_view area) {
  return area == "backup" || area == "restore";
}

[[noreturn]] void Usage(const std::string& message) {
  throw AdminError(AdminFailure::kUsage, message);
}

std::string Operand(const std::string& text) {
  if (text.empty()) Usage("an office code or user id cannot be empty");
  try {
    return Utf8ToCp949(text);
  } catch (const CodePageError&) {
    Usage("\"" + text + "\" is not UTF-8 text that the Korean code page can hold");
  }
}

}  // namespace

AdminCommand ParseAdminCommand(std::span<const std::string> args) {
  AdminCommand command;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--office-db") {
      // The increment steps onto the name, so the loop does not read it again as a word. When the
      // option comes last, i reaches args.size() and args[i] is not touched.
      if (++i == args.size() || args[i].empty()) Usage("--office-db needs a database name");
      command.office_database = args[i];
    } else if (arg == "--password") {
      command.new_password = true;
    } else if (arg == "--yes") {
      command.confirmed = true;
    } else if (arg.starts_with("--")) {
      Usage("unknown option " + arg);
    } else if (!words.empty() && HasAction(words[0]) && arg.find('=') != std::string::npos) {
      // The first word must already be known: "phone=1" after "user" lands here, while the folder
      // in "restore /srv/a=b" stays a word.
      command.assignments.push_back(arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) Usage("no command");
  command.area = words[0];
  const bool has_action = HasAction(command.area);
  if (has_action && words.size() > 1) command.action = words[1];
  const auto shape = std::ranges::find_if(kShapes, [&](const CommandShape& candidate) {
    return candidate.area == command.area && candidate.action == command.action;
  });
  if (shape == kShapes.end()) Usage("unknown command \"" + words[0] + "\"");
  const size_t first_operand = has_action ? 2 : 1;
  // The subtraction cannot wrap, because a matched office or user row has a nonempty action and so
  // at least two words. "user add 100 kim" gives 4 - 2 = 2 operands.
  if (words.size() - first_operand != shape->operands) {
    Usage("\"" + std::string(shape->area) + (has_action ? " " : "") + std::string(shape->action) +
          "\" takes " + std::to_string(shape->operands) + " operand(s)");
  }
  if (!shape->takes_values && (!command.assignments.empty() || command.new_password)) {
    Usage("this command takes no name=value or --password");
  }
  // takes_values is also true for "add", so the shape check alone would let --password through
  // there.
  if (command.new_password && command.action != "change") Usage("--password is for change");
  if (command.confirmed && command.area != "restore") Usage("--yes is for restore");
  for (size_t i = first_operand; i < words.size(); ++i) {
    // A folder is a path of this system, in its own encoding: kept as given.
    command.operands.push_back(TakesFolder(command.area) ? words[i] : Operand(words[i]));
  }
  return command;
}

}  // namespace qmx
