/*
 * Gathers a result in memory_ and moves it to a file once it outgrows the limit. A non-empty path_
 * is the switch: from then on appends go through WriteToFile and SendTo reads the file back. size_
 * counts the bytes in either place and tells SendTo how much to copy. UseExisting sets path_ to a
 * stored file and keep_ with it, which bars further writes and the deletion at the end.
 */
#include "dbserver/runner/result_file.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/guid.h"
#include "common/line_io.h"
#include "common/memory_table.h"
#include "common/memory_table_stream.h"

namespace qmx {
namespace {

// Copies in pieces of at most 64 KiB: 150,000 bytes go as 65,536, 65,536 and 18,928. Bytes past
// `size` are not sent; on a short file the earlier pieces have already gone out when this throws.
void CopyExactly(std::istream& file, uint64_t size, ByteStream& out) {
  std::array<char, 64 * 1024> buffer;
  while (size > 0) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(size, buffer.size()));
    if (!file.read(buffer.data(), static_cast<std::streamsize>(piece))) {
      throw std::runtime_error("the result file is shorter than its size");
    }
    out.WriteAll(std::string_view(buffer.data(), piece));
    size -= piece;
  }
}

}  // namespace

ResultFile::~ResultFile() {
  if (stream_.is_open()) stream_.close();
  if (!path_.empty() && !keep_) {
    std::error_code ignored;  // a file that is already gone is fine
    std::filesystem::remove(path_, ignored);
  }
}

bool ResultFile::UseExisting(const std::filesystem::path& path) {
  // Both tests are needed: a stored file of 0 bytes leaves size_ at 0 but sets path_.
  if (size_ > 0 || OnDisk()) throw std::logic_error("the result file is already in use");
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
  if (OnDisk()) {
    WriteToFile(bytes);
  } else {
    memory_ += bytes;
    // Exactly the limit still stays in memory; one byte more spills everything gathered so far.
    if (memory_.size() > memory_limit_) Spill();
  }
  size_ += bytes.size();
}

uint64_t ResultFile::AppendSection(MemoryTable& table) {
  if (table.FieldCount() == 0) return 0;
  uint64_t section_size = 0;
  if (OnDisk()) {
    const std::string section = WriteMemoryTableStream(table);
    WriteToFile(section);
    section_size = section.size();
  } else {
    // Built in place at the end of what the result holds: no copy.
    section_size = AppendMemoryTableStream(table, memory_);
    if (memory_.size() > memory_limit_) Spill();
  }
  size_ += section_size;
  // Reached only once the section is stored; a failed write throws before the table is cleared.
  table.Clear();
  return section_size;
}

void ResultFile::Spill() {
  if (keep_) throw std::logic_error("a stored result file takes nothing more");
  // path_ is set before the file is opened, so the destructor also removes a file whose first
  // write failed.
  path_ = temp_folder_ / (NewGuidText() + ".D$$");
  stream_.open(path_, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!stream_) throw std::runtime_error("cannot create the result file " + path_.string());
  WriteToFile(memory_);
  std::string().swap(memory_);  // the memory goes back now, not with the request
}

void ResultFile::WriteToFile(std::string_view bytes) {
  if (keep_) throw std::logic_error("a stored result file takes nothing more");
  stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!stream_) throw std::runtime_error("cannot write the result file " + path_.string());
}

void ResultFile::SendTo(ByteStream& out) {
  if (!OnDisk()) {
    out.WriteAll(memory_);
    return;
  }
  // The file is read through a second stream, which would miss bytes still buffered in this one.
  if (stream_.is_open()) {
    stream_.flush();
    if (!stream_) throw std::runtime_error("cannot write the result file " + path_.string());
  }
  std::ifstream file(path_, std::ios::binary);
  if (!file) throw std::runtime_error("the result file cannot be read");
  CopyExactly(file, size_, out);
}

}  // namespace qmx
