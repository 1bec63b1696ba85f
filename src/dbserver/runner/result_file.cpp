#include "dbserver/runner/result_file.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include "common/guid.h"
#include "common/memory_table.h"
#include "common/memory_table_stream.h"

namespace qmx {

ResultFile::~ResultFile() {
  if (stream_.is_open()) stream_.close();
  if (!path_.empty() && !keep_) {
    std::error_code ignored;  // a file that is already gone is fine
    std::filesystem::remove(path_, ignored);
  }
}

void ResultFile::Open() {
  if (stream_.is_open()) return;
  if (keep_) throw std::logic_error("a stored result file takes nothing more");
  path_ = temp_folder_ / (NewGuidText() + ".D$$");
  stream_.open(path_, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!stream_) throw std::runtime_error("cannot create the result file " + path_.string());
}

bool ResultFile::UseExisting(const std::filesystem::path& path) {
  if (!path_.empty()) throw std::logic_error("the result file is already in use");
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const uint64_t size = std::filesystem::file_size(path, error);
  if (error) return false;
  path_ = path;
  size_ = size;
  keep_ = true;
  return true;
}

void ResultFile::Append(std::string_view bytes) {
  Open();
  stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!stream_) throw std::runtime_error("cannot write the result file " + path_.string());
  size_ += bytes.size();
}

uint64_t ResultFile::AppendSection(MemoryTable& table) {
  if (table.FieldCount() == 0) return 0;
  const std::string section = WriteMemoryTableStream(table);
  Append(section);
  table.Clear();
  return section.size();
}

void ResultFile::Flush() {
  if (!stream_.is_open()) return;
  stream_.flush();
  if (!stream_) throw std::runtime_error("cannot write the result file " + path_.string());
}

}  // namespace qmx
