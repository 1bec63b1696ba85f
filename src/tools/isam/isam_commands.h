// qmx-isam's command line and its commands, all described by one table:
// their words, operands, what they do and their help line.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qmx {

struct IsamCommandShape;

struct IsamCommand {
  bool help = false;
  std::filesystem::path store;  // --store, else the installation's Data/ISAM.db
  const IsamCommandShape* shape = nullptr;
  std::string subject;                   // its first word: "courts", "templates", ...
  std::vector<std::string> operands;     // UTF-8, as given
  std::vector<std::string> assignments;  // name=value, UTF-8, as given
};

// The --help text: every command and exit status.
std::string IsamUsage();

// `args` come without the program's name; `default_store` is the store of
// the installation the tool belongs to. Stops at --help with only `help`
// set. Throws IsamToolError (kUsage).
IsamCommand ParseIsamCommand(std::span<const std::string> args,
                             const std::filesystem::path& default_store);

// Runs the command on its store; gives what it did, for standard output.
// Throws IsamToolError, IsamError, FileError.
std::string RunIsamCommand(const IsamCommand& command);

}  // namespace qmx
