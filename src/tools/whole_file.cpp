/*
 * Reads or writes a whole file in one call, in binary mode so that line ends pass unchanged, and
 * reports failure as FileError.
 */
#include "tools/whole_file.h"

#include <fstream>
#include <iterator>

namespace qmx {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.is_open() || in.bad()) throw FileError("cannot read " + path);
  return content;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a write that fails only then is seen by the check
  // below.
  out.close();
  if (!out) throw FileError("cannot write " + path);
}

}  // namespace qmx
