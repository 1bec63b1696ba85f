// The result file of one request: "{GUID}.D$$" in the temporary folder,
// created on first use, filled with sections (memory-table streams), sent
// after the reply line and deleted when its owner is released; or a stored
// file sent as it is, which stays.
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
  ~ResultFile();  // deletes the file unless it is a stored one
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
  // Makes the existing file `path` the result, sent raw and left in place;
  // false when it is not a regular file. Only before anything was written.
  bool UseExisting(const std::filesystem::path& path);
  uint64_t Size() const { return size_; }
  const std::filesystem::path& Path() const { return path_; }
  // Flushes what was written so that the file can be sent from disk.
  void Flush();

 private:
  std::filesystem::path temp_folder_;
  std::filesystem::path path_;
  std::ofstream stream_;
  uint64_t size_ = 0;
  bool keep_ = false;  // a stored file, not ours to delete
};

}  // namespace qmx
