// Test support: private temporary folders, whole-file reads and writes, a
// settings file of the test's own that TARVO_REGISTRY points to while it
// lives, and running a staged program as the administrator would.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/guid.h"

namespace qmx::test {

class TempFolder {
 public:
  TempFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("qmx-test-" + NewGuidText().substr(1, 36))) {
    std::filesystem::create_directory(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteTextFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Points TARVO_REGISTRY at `<temp folder>/<relative>` (not created) and puts
// the previous value back afterwards.
class ScopedSettingsFile {
 public:
  explicit ScopedSettingsFile(const std::string& relative = "registry.ini")
      : path_(folder_.Path() / relative) {
    if (const char* old = std::getenv("TARVO_REGISTRY")) previous_ = old;
    setenv("TARVO_REGISTRY", path_.c_str(), 1);
  }
  ~ScopedSettingsFile() {
    if (previous_) {
      setenv("TARVO_REGISTRY", previous_->c_str(), 1);
    } else {
      unsetenv("TARVO_REGISTRY");
    }
  }
  ScopedSettingsFile(const ScopedSettingsFile&) = delete;
  ScopedSettingsFile& operator=(const ScopedSettingsFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& content) const { WriteTextFile(path_, content); }
  std::string Read() const { return ReadTextFile(path_); }

 private:
  TempFolder folder_;
  std::filesystem::path path_;
  std::optional<std::string> previous_;
};

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuoted(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs `program` with `args`, `input` on its standard input and `environment`
// added to ours; its input and output pass through files in `folder`.
inline ToolRun RunProgram(
    const std::filesystem::path& folder, const std::string& program,
    const std::vector<std::string>& args, const std::string& input = "",
    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  const auto file = [&](const char* name) { return (folder / name).string(); };
  WriteTextFile(file("stdin"), input);
  std::string command = "env";
  for (const auto& [name, value] : environment) command += " " + ShellQuoted(name + "=" + value);
  command += " " + ShellQuoted(program);
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  command += " < " + ShellQuoted(file("stdin")) + " > " + ShellQuoted(file("stdout")) + " 2> " +
             ShellQuoted(file("stderr")) + "; echo $? > " + ShellQuoted(file("exit"));
  ToolRun run;
  if (std::system(command.c_str()) != 0) return run;
  run.exit_code = std::stoi(ReadTextFile(file("exit")));
  run.out = ReadTextFile(file("stdout"));
  run.err = ReadTextFile(file("stderr"));
  return run;
}

}  // namespace qmx::test
