// qmx-isam: the administrator's tool that installs the reference store of
// DsQMX (Data/ISAM.db) and loads and exports its reference data, templates
// and option values. Texts are UTF-8 on the terminal and in its files.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/program_path.h"
#include "sql/isam_store.h"
#include "tools/isam/isam_commands.h"
#include "tools/isam/isam_tool_error.h"
#include "tools/whole_file.h"

namespace qmx {
namespace {

int Fail(const std::string& message, IsamFailure kind) {
  std::cerr << "qmx-isam: " << message << '\n';
  if (kind == IsamFailure::kUsage) std::cerr << IsamUsage();
  return static_cast<int>(kind);
}

int Run(const std::vector<std::string>& args) {
  try {
    // The store's journal and every export hold the office's data.
    platform::KeepNewFilesPrivate();
    const IsamCommand command = ParseIsamCommand(
        args, platform::ExecutableFolder().parent_path() / "Data" / IsamStore::kFileName);
    if (command.help) {
      std::cout << IsamUsage();
      return 0;
    }
    std::cout << RunIsamCommand(command) << std::flush;
    return 0;
  } catch (const IsamToolError& error) {
    return Fail(error.what(), error.kind);
  } catch (const FileError& error) {
    return Fail(error.what(), IsamFailure::kFile);
  } catch (const std::exception& error) {
    return Fail(error.what(), IsamFailure::kRefused);
  }
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::Run(std::vector<std::string>(argv + 1, argv + argc));
}
