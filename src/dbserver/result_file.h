// The result file of one request: "{GUID}.D$$" in the temporary folder,
// created on first use, filled with sections (memory-table streams) or with
// one stored file's bytes, sent after the reply line and deleted when its
// owner is released.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace qmx {

class MemoryTable;

class ResultFile {
 public:
  explicit ResultFile(std::filesystem::path temp_folder) : temp_folder_(std::move(temp_folder)) {}
  ~ResultFile();  // deletes the file
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Creates the file under a new name unless it exists; throws when it cannot.
  void Open();
  bool IsOpen() const { return stream_.is_open(); }
  // Appends bytes (the file is opened first if needed); throws on failure.
  void Append(std::string_view bytes);
  // Writes `table` as a memory-table stream at the end, built whole in memory
  // first, closes the table (drops its fields and rows) and returns the
  // stream's size. A closed table (one without fields) appends nothing: 0.
  uint64_t AppendSection(MemoryTable& table);
  uint64_t Size() const { return size_; }
  const std::filesystem::path& Path() const { return path_; }
  // Flushes what was written so that the file can be sent from disk.
  void Flush();

 private:
  std::filesystem::path temp_folder_;
  std::filesystem::path path_;
  std::ofstream stream_;
  uint64_t size_ = 0;
};

}  // namespace qmx
