/*
 * Reads an upload file into memory and removes it from disk, whether or not the reading succeeds.
 */
#include "dbserver/isam/isam_upload.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "dbserver/runner/data_base.h"

namespace qmx {
namespace {

std::optional<std::string> ReadWhole(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened counts as no block, while an existing empty file gives an empty
  // text.
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("the upload block could not be read");
  return bytes;
}

}  // namespace

std::optional<std::string> TakeIsamUpload(const std::string& path) {
  std::optional<std::string> bytes;
  try {
    bytes = ReadWhole(path);
  } catch (...) {
    DeleteUploadFile(path);
    throw;
  }
  // ReadWhole has closed its stream by now.
  DeleteUploadFile(path);
  return bytes;
}

}  // namespace qmx
