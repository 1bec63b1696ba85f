// For tests that open window endpoints: a run folder of the test's own, so
// that no socket lands in the machine's run folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "test_support.h"

namespace qmx::test {

// Points TARVO_RUN_DIR at a run folder of the test's own (not created) and
// puts the previous value back afterwards.
class ScopedRunFolder {
 public:
  ScopedRunFolder() : path_(folder_.Path() / "run") {
    if (const char* old = std::getenv("TARVO_RUN_DIR")) previous_ = old;
    setenv("TARVO_RUN_DIR", path_.c_str(), 1);
  }
  ~ScopedRunFolder() {
    if (previous_) {
      setenv("TARVO_RUN_DIR", previous_->c_str(), 1);
    } else {
      unsetenv("TARVO_RUN_DIR");
    }
  }
  ScopedRunFolder(const ScopedRunFolder&) = delete;
  ScopedRunFolder& operator=(const ScopedRunFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  TempFolder folder_;
  std::filesystem::path path_;
  std::optional<std::string> previous_;
};

}  // namespace qmx::test
