#include "dbserver/runner/data_base.h"

#include <filesystem>
#include <system_error>

namespace qmx {

void DeleteUploadFile(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;  // already gone is as good as deleted
  std::filesystem::remove(path, ignored);
}

}  // namespace qmx
