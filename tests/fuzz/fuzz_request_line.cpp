// Feeds arbitrary bytes to the database port as a peer would send them, and
// checks the invariants of the request-line codec on arbitrary values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/line_io.h"
#include "common/packed_lines.h"
#include "common/wire_codec.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool HasByte(std::string_view text, char byte) {
  return text.find(byte) != std::string_view::npos;
}

bool IsTrimmed(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// The read loop of a database connection, with small bounds so that the
// over-long paths are reached.
void ReadConnection(std::string_view bytes, size_t max_read) {
  qmx::MemoryStream stream{std::string(bytes), max_read};
  qmx::LineReader reader(stream, 64);
  for (;;) {
    qmx::LineResult result = qmx::ReadDatabaseLine(reader, {.max_length = 256});
    if (result.outcome == qmx::LineOutcome::kEnd) return;
    if (result.outcome == qmx::LineOutcome::kDropped) continue;
    Require(result.line.size() <= 256 && result.line.front() == '?' && result.line.back() == '?');
    const qmx::FieldList fields = qmx::DecodeRequestLine(result.line);
    qmx::UnpackLines(fields.Get("FieldValue"));
    const std::uint64_t size = qmx::FileSizeOf(fields);
    std::uint64_t received = 0;
    const bool whole = reader.ReadBlock(size, [&](std::string_view piece) {
      Require(!piece.empty() && piece.size() <= qmx::LineReader::kBufferSize);
      received += piece.size();
    });
    Require(whole ? received == size : received < size);
    if (!whole) return;
  }
}

// Encoding then decoding keeps every value that escaping can carry.
void CheckRoundTrips(std::string_view bytes) {
  const std::string value(bytes);
  const std::string escaped = qmx::EscapeValue(value);
  Require(!HasByte(escaped, '#') && !HasByte(escaped, '?') &&
          escaped.find("\r\n") == std::string::npos);
  const bool has_escape_codes =
      HasByte(value, '\x01') || HasByte(value, '\x02') || HasByte(value, '\x03');
  if (!has_escape_codes) Require(qmx::UnescapeValue(escaped) == value);

  const std::string line = qmx::EncodeRequestLine("DBUse", "op", "12", value);
  const qmx::FieldList fields = qmx::DecodeRequestLine(line);
  Require(fields.Get("Cmd") == "DBUse" && fields.Get("Proc") == "op" &&
          qmx::FileSizeOf(fields) == 12);
  const bool survives_trim =
      escaped.empty() || (!IsTrimmed(escaped.front()) && !IsTrimmed(escaped.back()));
  if (!has_escape_codes && survives_trim) Require(fields.Get("FieldValue") == value);

  // A line without LF comes back whole through the cutting and joining.
  if (!HasByte(line, '\n')) {
    qmx::MemoryStream stream{std::string()};
    qmx::WriteLongLine(stream, line);
    qmx::MemoryStream wire{stream.Output()};
    qmx::LineReader reader(wire);
    const qmx::LineResult result = qmx::ReadDatabaseLine(reader);
    Require(result.outcome == qmx::LineOutcome::kComplete && result.line == line);
  }

  // Packing keeps the lines of any text.
  const std::string packed = qmx::PackLines(value);
  Require(packed.find_first_of("\r\n") == std::string::npos);
  Require(qmx::UnpackLineList(packed) == qmx::FieldList::FromText(value).Lines());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first byte picks how the peer's bytes are split into reads.
  ReadConnection(bytes, 1 + data[0] % 16);
  CheckRoundTrips(bytes);
  return 0;
}
