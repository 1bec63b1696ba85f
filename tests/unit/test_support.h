// Test support: private temporary folders, whole-file reads and writes, and a
// settings file of the test's own that TARVO_REGISTRY points to while it lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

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

}  // namespace qmx::test
