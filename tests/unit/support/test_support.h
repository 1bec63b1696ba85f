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

// Sets an environment variable while it lives and puts the previous value
// (or its absence) back afterwards.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironmentVariable() {
    if (previous_) {
      setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Points TARVO_REGISTRY at `<temp folder>/<relative>` (not created) while it
// lives.
class ScopedSettingsFile {
 public:
  explicit ScopedSettingsFile(const std::string& relative = "registry.ini")
      : path_(folder_.Path() / relative), variable_("TARVO_REGISTRY", path_.string()) {}

  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& content) const { WriteTextFile(path_, content); }
  std::string Read() const { return ReadTextFile(path_); }

 private:
  TempFolder folder_;
  std::filesystem::path path_;
  ScopedEnvironmentVariable variable_;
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
