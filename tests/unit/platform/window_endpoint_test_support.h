// For tests that open window endpoints: a run folder of the test's own, so
// that no socket lands in the machine's run folder.
#pragma once

#include <filesystem>

#include "test_support.h"

namespace qmx::test {

// Points TARVO_RUN_DIR at a run folder of the test's own (not created) while
// it lives.
class ScopedRunFolder {
 public:
  ScopedRunFolder() : path_(folder_.Path() / "run"), variable_("TARVO_RUN_DIR", path_.string()) {}
  const std::filesystem::path& Path() const { return path_; }

 private:
  TempFolder folder_;
  std::filesystem::path path_;
  ScopedEnvironmentVariable variable_;
};

}  // namespace qmx::test
