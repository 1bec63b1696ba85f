/*
 * Saves and loads one object as a zlib-compressed component stream. Saving builds the stream in
 * memory, compresses it and then replaces the file; loading reads the file, inflates it and feeds
 * the properties one by one to the virtual ReadProperty. The plain load and save calls swallow
 * exceptions, while LoadFromFileChecked runs the same steps and lets them out. One size limit
 * applies to the file, the compressed bytes and the inflated stream.
 */
#include "common/pa_file.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "common/field_list.h"
#include "platform/durable_file.h"

namespace qmx {
namespace {

constexpr int kCompressionLevel = 9;
constexpr std::size_t kInflateChunk = std::size_t{64} << 10;

std::string ReadWholeFile(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw ComponentFileError("cannot read " + path + ": " + error.message());
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxComponentStreamSize) throw ComponentFileError(path + " is too large");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A file that shrank after its size was taken gives a short read, which fails here instead of
  // leaving zero bytes at the end.
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    throw ComponentFileError("cannot read " + path);
  }
  return bytes;
}

// Through a file beside it: a crash or a full disk mid-save must not leave
// the installation's update list half-written.
void WriteWholeFile(const std::string& path, std::string_view bytes) {
  platform::WriteFileDurably(path, bytes);
}

}  // namespace

std::string DeflateComponentStream(std::string_view stream) {
  // compressBound gives the worst-case size, so a single compress2 call has enough room. The call
  // then overwrites size with the length really used, to which the string is cut.
  uLongf size = compressBound(static_cast<uLong>(stream.size()));
  std::string compressed(size, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                           reinterpret_cast<const Bytef*>(stream.data()),
                           static_cast<uLong>(stream.size()), kCompressionLevel);
  if (rc != Z_OK) throw ComponentFileError("cannot compress the component stream");
  compressed.resize(size);
  return compressed;
}

std::string InflateComponentStream(std::string_view compressed) {
  // The limit also keeps the size within the 32-bit avail_in that zlib takes.
  if (compressed.size() > kMaxComponentStreamSize) {
    throw ComponentFileError("compressed component file is too large");
  }
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw ComponentFileError("cannot start inflating");
  // Created only after inflateInit has succeeded; from here on every exit, the throws below
  // included, releases zlib's state.
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(compressed.size());

  // Grows the output as needed, never beyond the cap.
  std::string out;
  std::size_t used = 0;
  while (true) {
    // Grows only when the buffer is full: 64 KiB first, then doubling to 128 KiB and so on up to
    // the 64 MiB limit.
    if (used == out.size()) {
      if (out.size() == kMaxComponentStreamSize) {
        throw ComponentFileError("inflated component stream is larger than the limit");
      }
      out.resize(std::min(kMaxComponentStreamSize, std::max(out.size() * 2, kInflateChunk)));
    }
    // Set again on each round because resize may have moved the buffer.
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    zs.avail_out = static_cast<uInt>(out.size() - used);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    used = out.size() - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_OK) continue;
    // Output room is always left at this point, so a call without progress means that the input
    // ran out before the end of the stream.
    if (rc == Z_BUF_ERROR) throw ComponentFileError("zlib stream ends too early");
    throw ComponentFileError(std::string("not a valid zlib stream: ") +
                             (zs.msg != nullptr ? zs.msg : "error " + std::to_string(rc)));
  }
  out.resize(used);
  return out;
}

SaveTime LocalSaveTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // floor rounds down, not toward zero, so the millisecond remainder below stays within 0 to 999.
  const auto seconds = floor<std::chrono::seconds>(now);
  const std::time_t time = system_clock::to_time_t(seconds);
  // std::localtime hands out one shared buffer; copy it under a lock.
  static std::mutex mutex;
  std::tm local{};
  {
    std::lock_guard lock(mutex);
    if (const std::tm* converted = std::localtime(&time)) local = *converted;
  }
  // std::tm counts years from 1900 and months from 0, hence the two corrections.
  return SaveTime{local.tm_year + 1900,
                  local.tm_mon + 1,
                  local.tm_mday,
                  local.tm_hour,
                  local.tm_min,
                  local.tm_sec,
                  static_cast<int>(duration_cast<milliseconds>(now - seconds).count())};
}

// For example, 5 March 2024, 07:08:09.045 becomes "S20243578945".
std::string SaveObjectName(const SaveTime& time) {
  std::string name = "S";
  for (int field :
       {time.year, time.month, time.day, time.hour, time.minute, time.second, time.millisecond}) {
    name += std::to_string(field);
  }
  return name;
}

void TpaFile::SaveToFile() {
  SaveToFile(LocalSaveTime());
}

void TpaFile::SaveToFile(const SaveTime& time) {
  try {
    // Stream and compression are finished before the file is touched, so an error in either leaves
    // the old file as it was.
    WriteWholeFile(FileName, DeflateComponentStream(WriteComponentStream(SaveObjectName(time))));
  } catch (const std::exception&) {
    // Callers learn of a failed save only by its absence, as with loads.
  }
}

void TpaFile::LoadFromFile() {
  try {
    // With an error code, exists does not throw; a path that cannot be examined counts as missing.
    std::error_code error;
    if (!std::filesystem::exists(FileName, error)) return;
    LoadFromFileChecked();
  } catch (const std::exception&) {
    // Swallowed: callers judge a load by what the object holds afterwards.
  }
}

void TpaFile::LoadFromStream(std::optional<std::string_view> compressed) {
  // Only an absent value stops here; an empty but present text goes on to the inflater and fails
  // there, which is swallowed.
  if (!compressed) return;
  try {
    ReadComponentStream(InflateComponentStream(*compressed));
  } catch (const std::exception&) {
    // Swallowed as in LoadFromFile.
  }
}

void TpaFile::LoadFromFileChecked() {
  std::error_code error;
  if (!std::filesystem::exists(FileName, error)) {
    throw ComponentFileError(FileName + " does not exist");
  }
  ReadComponentStream(InflateComponentStream(ReadWholeFile(FileName)));
}

// The order must match ReadComponentStream: signature, class name, object name, properties, then
// two end marks.
std::string TpaFile::WriteComponentStream(std::string_view object_name) const {
  std::string stream;
  ComponentWriter writer(stream);
  writer.WriteSignature();
  writer.WriteShortText(ClassName());
  writer.WriteShortText(object_name);
  WriteProperties(writer);
  writer.WriteEndOfList();  // properties
  writer.WriteEndOfList();  // contained objects: none
  return stream;
}

// Each ReadProperty call must consume exactly its property's value, because the next name is read
// from where it stops. The loop ends with the property list, and the second end mark must then
// follow at once.
void TpaFile::ReadComponentStream(std::string_view stream) {
  ComponentReader reader(stream);
  reader.ReadSignature();
  reader.ReadShortText();  // class name
  reader.ReadShortText();  // object name
  while (std::optional<std::string> name = reader.NextProperty()) ReadProperty(*name, reader);
  if (!reader.ReadEndOfList()) {
    throw ComponentFormatError("component stream: contained objects are not expected");
  }
}

void TpaFile::WriteProperties(ComponentWriter& writer) const {
  // An empty path is left out altogether, so the stream then has no FileName property.
  if (FileName.empty()) return;
  writer.WritePropertyName("FileName");
  writer.WriteUtf8Text(FileName);
}

void TpaFile::ReadProperty(std::string_view name, ComponentReader& reader) {
  if (EqualsIgnoreAsciiCase(name, "FileName")) {
    // The stored path is where the file was once saved; the object keeps the
    // path it was loaded from.
    reader.SkipText();
    return;
  }
  throw ComponentFormatError("component stream: unknown property " + std::string(name));
}

}  // namespace qmx
