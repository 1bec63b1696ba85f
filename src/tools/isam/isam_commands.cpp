/*
 * Defines the qmx-isam command line as one table and runs what it selects. ParseIsamCommand
 * matches the leading words to a row of kCommands, checks the operands against that row and leaves
 * a pointer to it in the command. RunIsamCommand follows the pointer: it either calls a run that
 * needs no store, or checks and opens the store and hands it over. IsamUsage prints the same rows,
 * so a command added to the table appears in the parser and the help together. A command must be
 * parsed before it is run, since a help result has no row set.
 */
#include "tools/isam/isam_commands.h"

#include <algorithm>

#include "common/settings_store.h"
#include "sql/isam_store.h"
#include "tools/isam/isam_command_runs.h"
#include "tools/isam/isam_tool_error.h"
#include "tools/isam/transfer_source.h"

namespace qmx {

// One row of the command table. Exactly one of the two run pointers is set in each row, and
// RunIsamCommand looks at run_without_store first. That member comes last with a default, so the
// rows that work on the store can leave it out.
struct IsamCommandShape {
  std::string_view words;     // "courts load"
  std::string_view operands;  // as the help shows them
  // Also quoted in the error for a wrong number of operands, so it must agree with operand_count.
  size_t operand_count;
  // When false, the number of operands must match exactly; when true, further words are allowed as
  // name=value.
  bool takes_values;  // name=value after the operands
  IsamOpen open;
  std::string (*run)(IsamStore& store, const IsamCommand& command);
  std::string_view help;
  // A command that works on other files than the store.
  std::string (*run_without_store)(const IsamCommand& command) = nullptr;
};

namespace {

constexpr IsamOpen kCreate = IsamOpen::kCreate;
constexpr IsamOpen kExisting = IsamOpen::kExisting;

// The order is that of the help. FindShape takes the first row that fits, so no row's words may be
// the beginning of a later row's. The line breaks in the help texts are set by hand to fit beside
// the name column.
constexpr IsamCommandShape kCommands[] = {
    {"install", "", 0, false, kCreate, RunInstall,
     "create the missing tables and indexes,\n"
     "(re)load the courts, the prosecutors'\n"
     "offices and the case symbols; what the\n"
     "office added stays"},
    {"courts load", "FILE", 1, false, kExisting, RunOfficeListLoad,
     "replace the courts with a list file's"},
    {"courts export", "FILE", 1, false, kExisting, RunOfficeListExport,
     "write the courts to a list file"},
    {"prosecutors load", "FILE", 1, false, kExisting, RunOfficeListLoad,
     "replace the prosecutors' offices with\n"
     "a list file's"},
    {"prosecutors export", "FILE", 1, false, kExisting, RunOfficeListExport,
     "write the prosecutors' offices to a list\n"
     "file"},
    {"addresses load", "FILE", 1, false, kExisting, RunAddressLoad,
     "replace the address codes with those in\n"
     "force of the published register"},
    {"links load", "FILE", 1, false, kExisting, RunLinkLoad,
     "replace the web link texts with a link\n"
     "file's"},
    {"links list", "", 0, false, kExisting, RunLinkList, "print the web link texts"},
    {"links export", "FILE", 1, false, kExisting, RunLinkExport,
     "write the web link texts to a link file"},
    {"templates add", "SET FILE subject=TEXT [name=value ...]", 2, true, kExisting, RunTemplateAdd,
     "add a template file and its description\n"
     "under the next Seq"},
    {"templates list", "SET", 1, false, kExisting, RunTemplateList,
     "print a set's descriptions and the\n"
     "sizes of their files"},
    {"templates export", "SET SEQ FILE", 3, false, kExisting, RunTemplateExport,
     "write the file of template SEQ"},
    {"templates remove", "SET SEQ", 2, false, kExisting, RunTemplateRemove,
     "remove template SEQ: description, file"},
    {"options list", "", 0, false, kExisting, RunOptionList,
     "print the users' option kinds and sizes"},
    {"options export", "USER_ID KIND FILE", 3, false, kExisting, RunOptionExport,
     "write a user's option value of KIND"},
    {"source import", "CSV_FOLDER SOC_DIR", 2, false, kExisting, nullptr,
     "build SOC_DIR/Soc.db, the source of a\n"
     "data transfer, from the CSV exports of\n"
     "the earlier tables (NAME.csv: table NAME)",
     RunTransferSourceImport},
};

// Finds the row whose words all stand at the front of the given ones: "courts load x.tsv" gives
// "courts load", while "courts" alone gives null. The pointer leads into the static table and
// stays valid.
const IsamCommandShape* FindShape(std::span<const std::string> words) {
  for (const IsamCommandShape& shape : kCommands) {
    const std::vector<std::string> own = SplitList(shape.words, ' ');
    // The size test must come first, because std::equal reads as many given words as the row has.
    if (own.size() <= words.size() && std::equal(own.begin(), own.end(), words.begin())) {
      return &shape;
    }
  }
  return nullptr;
}

// Tells the user how to create a store before an open is tried. Install opens with kCreate and so
// passes without the file.
void OpenStoreCheck(const IsamCommand& command) {
  if (command.shape->open == IsamOpen::kExisting && !std::filesystem::exists(command.store)) {
    throw IsamToolError(IsamFailure::kRefused, "there is no store " + command.store.string() +
                                                   " (\"qmx-isam install\" creates one)");
  }
}

}  // namespace

std::string IsamUsage() {
  std::string usage =
      "usage: qmx-isam [--store FILE] COMMAND\n"
      "Installs and keeps the reference store of DsQMX: Data/ISAM.db of the\n"
      "installation this program belongs to, or the store FILE.\n"
      "Commands:\n";
  constexpr size_t kHelpColumn = 38;
  for (const IsamCommandShape& shape : kCommands) {
    std::string line = "  " + std::string(shape.words);
    if (!shape.operands.empty()) line += " " + std::string(shape.operands);
    // Keeps at least two spaces before the help text. "  install" has 9 characters and gets 29
    // spaces; the "templates add" line has 54, too many, so its help starts on the next line.
    line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ')
                                           : "\n" + std::string(kHelpColumn, ' ');
    for (const std::string& help_line : SplitList(shape.help, '\n')) {
      usage += line + help_line + "\n";
      // Further help lines have no name in front, just the indent.
      line = std::string(kHelpColumn, ' ');
    }
  }
  usage +=
      "SET is \"system\" (the templates installed with the system, the set \"QMX\") or\n"
      "\"office\" (the office's own). A template's description: subject=TEXT and\n"
      "optionally content=, kind=, kind_detail=, kind_code=, grade=.\n"
      "Files are UTF-8. List files and link files are tab-separated, one row a line,\n"
      "under a header line naming the columns: \"ctrl_loc control_suit b_text b_value\"\n"
      "and \"code jiga hs\" (parted by tabs); in a cell \\t, \\n, \\r and \\\\ stand for a\n"
      "tab, a line feed, a carriage return and a backslash. The address register is\n"
      "the published file of legal-dong codes (\"법정동코드 법정동명 폐지여부\"), in\n"
      "UTF-8 or code page 949. Each load checks the whole file first and replaces its\n"
      "table in one transaction. Exports are written with mode 0600.\n"
      "CSV exports are one file a table, a header row naming its columns, UTF-8 or\n"
      "code page 949, fields quoted as CSV quotes them; a malformed one is named\n"
      "with its line and no Soc.db is left.\n"
      "Exit status: 0 done, 1 refused (no such store, template or option; the store\n"
      "failed), 2 bad arguments, 3 a file to load is malformed (the message names its\n"
      "line; nothing was loaded), 4 a file could not be read or written.\n";
  return usage;
}

// Options may stand before, between or after the words. Help returns at once, with no command
// needed, but an error in an earlier argument is thrown before it is reached.
IsamCommand ParseIsamCommand(std::span<const std::string> args,
                             const std::filesystem::path& default_store) {
  IsamCommand command;
  command.store = default_store;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      IsamCommand help;
      help.help = true;
      return help;
    } else if (arg == "--store") {
      // Steps over the option to its value, so the file name does not end up among the words.
      if (++i == args.size() || args[i].empty()) BadUsage("--store needs a file");
      command.store = args[i];
    } else if (arg.starts_with("--")) {
      BadUsage("unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) BadUsage("no command");
  command.shape = FindShape(words);
  if (command.shape == nullptr) BadUsage("unknown command \"" + words[0] + "\"");
  const size_t first = SplitList(command.shape->words, ' ').size();
  // Cannot wrap below zero, since FindShape matched that many words. For "templates add system
  // a.txt subject=X" there are 5 words, 2 of them the command, so 3 are given for 2 operands and
  // one is left as an assignment.
  const size_t given = words.size() - first;
  const size_t count = command.shape->operand_count;
  const std::string name = "\"" + std::string(command.shape->words) + "\"";
  if (given < count || (given > count && !command.shape->takes_values)) {
    BadUsage(name + " takes " +
             (count == 0 ? "no operands" : std::string(command.shape->operands)));
  }
  // Rows that share a run function, such as the loads of courts and prosecutors, are told apart by
  // this word.
  command.subject = words[0];
  command.operands.assign(words.begin() + first, words.begin() + first + count);
  // Has words to visit only for a row that takes values, as the check above refused extra ones
  // elsewhere. The names before the equals sign are judged later, by the run itself.
  for (size_t i = first + count; i < words.size(); ++i) {
    if (words[i].find('=') == std::string::npos)
      BadUsage(name + " takes name=value, not " + words[i]);
    command.assignments.push_back(words[i]);
  }
  return command;
}

std::string RunIsamCommand(const IsamCommand& command) {
  // Must come before the store is checked and opened: such a row has no run function and has to
  // work where no store exists.
  if (command.shape->run_without_store != nullptr) return command.shape->run_without_store(command);
  OpenStoreCheck(command);
  // The row decides whether a missing store may be created. The store stays open until the run has
  // returned its report.
  IsamStore store(command.store, command.shape->open);
  return command.shape->run(store, command);
}

}  // namespace qmx
