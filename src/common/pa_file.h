// Component files: one object with its streamed properties, saved as a
// component stream compressed into a zlib stream (deflate at level 9 with
// the zlib header). `TpaFile` loads and saves such a file; derived classes
// name their class and stream their own properties.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/component_stream.h"

namespace qmx {

// A component file that cannot be read, inflated or written.
struct ComponentFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Neither a compressed file nor its inflated stream may be larger than this,
// so that a damaged or hostile file cannot exhaust memory. Real lists are a
// few kilobytes.
inline constexpr std::size_t kMaxComponentStreamSize = std::size_t{64} << 20;

std::string DeflateComponentStream(std::string_view stream);
// Needs one complete zlib stream with a correct checksum; bytes after its end
// are ignored. Throws ComponentFileError.
std::string InflateComponentStream(std::string_view compressed);

// The local time of a save, which makes up the object name in the stream.
struct SaveTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

SaveTime LocalSaveTime();
// "S" and the fields in order, each in decimal without leading zeros and
// without separators (the year has four digits by itself).
std::string SaveObjectName(const SaveTime& time);

class TpaFile {
 public:
  virtual ~TpaFile() = default;

  // The path that LoadFromFile and SaveToFile use. It is a file-system path
  // in the system's own encoding (UTF-8), not a code page 949 text, and goes
  // into the stream as UTF-8 text. A load leaves it as it is.
  std::string FileName;

  // Writes the object, named by the current local time, to FileName,
  // replacing the file. Errors are swallowed: the file is then not written.
  void SaveToFile();
  void SaveToFile(const SaveTime& time);

  // Does nothing when FileName does not exist. Errors are swallowed; the
  // object then keeps what was read before the error (see
  // ReadComponentStream).
  void LoadFromFile();
  // The same from the compressed bytes held in memory; no bytes, nothing.
  void LoadFromStream(std::optional<std::string_view> compressed);
  // For tools that must say why a file could not be read: like LoadFromFile,
  // but a missing file and every error raise an exception.
  void LoadFromFileChecked();

  // The uncompressed component stream with the given object name.
  std::string WriteComponentStream(std::string_view object_name) const;
  // Reads an uncompressed component stream into this object, property by
  // property as they come, so that an exception leaves the object with what
  // was read before it. The class and object names are not checked.
  void ReadComponentStream(std::string_view stream);

 protected:
  virtual std::string_view ClassName() const = 0;
  // Derived classes write their properties after the inherited ones and
  // hand names they do not know to the inherited ReadProperty.
  virtual void WriteProperties(ComponentWriter& writer) const;
  // Throws ComponentFormatError for a property that no class knows.
  virtual void ReadProperty(std::string_view name, ComponentReader& reader);
};

}  // namespace qmx
