// Whole files read and written at once, as the command-line programs take
// an upload and save a result file.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qmx {

struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Each throws FileError ("cannot read PATH", "cannot write PATH").
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace qmx
