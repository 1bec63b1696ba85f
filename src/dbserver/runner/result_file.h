// The result of one request: sections (memory-table streams) sent raw after
// the reply line. A small result stays in memory and is sent from there; one
// that grows past the memory limit goes to "{GUID}.D$$" in the temporary
// folder, created then and deleted when its owner is released. Or a stored
// file sent as it is, which stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qmx {

class ByteStream;
class MemoryTable;

class ResultFile {
 public:
  // `memory_limit`: the bytes a result may hold in memory; 0 writes every
  // result to its file.
  ResultFile(std::filesystem::path temp_folder, uint64_t memory_limit)
      : temp_folder_(std::move(temp_folder)), memory_limit_(memory_limit) {}
  ~ResultFile();  // deletes the file unless it is a stored one
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Appends bytes; throws when the file they spill to cannot be written.
  void Append(std::string_view bytes);
  // Writes `table` as a memory-table stream at the end, closes the table
  // (drops its fields and rows) and returns the stream's size. A closed
  // table (one without fields) appends nothing: 0.
  uint64_t AppendSection(MemoryTable& table);
  // Makes the existing file `path` the result, sent raw and left in place;
  // false when it is not a regular file. Only before anything was written.
  bool UseExisting(const std::filesystem::path& path);
  uint64_t Size() const { return size_; }
  // True once the result lives in a file (its own or a stored one).
  bool OnDisk() const { return !path_.empty(); }
  // Writes the whole result to `out`; throws when its file cannot be read
  // to its size.
  void SendTo(ByteStream& out);

 private:
  // Moves what is in memory to a new file, which takes the rest.
  void Spill();
  void WriteToFile(std::string_view bytes);

  std::filesystem::path temp_folder_;
  uint64_t memory_limit_;
  std::string memory_;
  std::filesystem::path path_;
  std::ofstream stream_;
  uint64_t size_ = 0;
  bool keep_ = false;  // a stored file, not ours to delete
};

}  // namespace qmx
