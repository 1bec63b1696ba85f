// Lines on a connection: the byte-stream seam that sockets implement, a
// bounded line reader over it, the cutting of long lines into physical lines
// with the continuation mark, and the reading rules of the two ports.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/line_memory_budget.h"

namespace qmx {

// Ends every physical line but the last of a cut logical line.
inline constexpr char kContinuationMark = '\x07';
// A logical line longer than this is cut into pieces of this many bytes.
inline constexpr size_t kLongLinePieceLength = 6711;

struct StreamError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One connection as the line functions see it.
class ByteStream {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~ByteStream() = default;
  // Waits for at least one byte, copies what is available (at most
  // buffer.size(), which is never 0) and returns the count; 0 once the peer
  // has closed. Throws StreamError when the connection fails.
  virtual size_t ReadSome(std::span<char> buffer) = 0;
  // Bounds the reads that follow: one still without a byte at `deadline`
  // ends the stream instead (0 from then on), so that a peer too slow to
  // finish what it started loses its connection; nullopt lifts the bound.
  // A stream whose reads never wait, or that keeps a time limit of its own,
  // ignores it.
  virtual void SetReadDeadline(std::optional<Clock::time_point>) {}
  // Writes every byte or throws StreamError.
  virtual void WriteAll(std::string_view bytes) = 0;
};

// A connection whose peer sends `input` and then closes; written bytes are
// kept for inspection.
class MemoryStream : public ByteStream {
 public:
  // `max_read` caps each ReadSome, imitating data that arrives in pieces.
  explicit MemoryStream(std::string input, size_t max_read = SIZE_MAX);

  size_t ReadSome(std::span<char> buffer) override;
  void WriteAll(std::string_view bytes) override { output_ += bytes; }

  const std::string& Output() const { return output_; }

 private:
  std::string input_;
  size_t read_pos_ = 0;
  size_t max_read_;
  std::string output_;
};

// Buffered reading of physical lines and raw blocks from one stream. Memory
// stays bounded whatever the peer sends.
class LineReader {
 public:
  // Room for a full cut piece (6711 bytes and the mark) with ample margin
  // for the lines that are written without cutting.
  static constexpr size_t kDefaultMaxLineLength = 16 * 1024;
  static constexpr size_t kBufferSize = 64 * 1024;

  enum class Status { kLine, kTooLong, kEnd };

  explicit LineReader(ByteStream& stream, size_t max_line_length = kDefaultMaxLineLength);

  // Reads up to the next LF into `line`, without the LF and one CR right
  // before it. A line longer than the bound is consumed up to its LF without
  // being stored and gives kTooLong (`line` empty). kEnd when the stream
  // ends first; bytes after the last LF are not a line.
  Status ReadLine(std::string& line);

  // Passes the next `count` bytes to `sink` in pieces of at most kBufferSize
  // bytes. False when the stream ends first; what did arrive has been passed.
  bool ReadBlock(std::uint64_t count, const std::function<void(std::string_view)>& sink);

  // Waits until a byte is buffered; false when the stream ends first.
  bool WaitForByte();
  ByteStream& Stream() { return stream_; }

 private:
  bool Fill();

  ByteStream& stream_;
  size_t max_line_length_;
  std::string buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

// The text followed by CR LF, in one write.
void WritePhysicalLine(ByteStream& stream, std::string_view line);

// Writes a logical line cut into pieces of kLongLinePieceLength bytes, each
// but the last followed by the continuation mark; the cut may fall anywhere.
void WriteLongLine(ByteStream& stream, std::string_view line);

// What reading one logical line came to.
enum class LineOutcome {
  kComplete,  // `line` holds the logical line
  kDropped,   // not well formed or too long; ignore it and read on
  kEnd,       // the stream ended
  kRefused,   // the line budget had no room for it: end the connection
};

struct LineResult {
  LineOutcome outcome;
  std::string line;
};

// Bounds a joined logical line; the cut pieces of the largest request that a
// client sends stay far below it.
inline constexpr size_t kDefaultMaxLogicalLineLength = 16 * 1024 * 1024;

struct LogicalLineLimits {
  // A longer line is dropped; its further pieces are consumed as long as they
  // end with the mark.
  size_t max_length = kDefaultMaxLogicalLineLength;
  // Once the line's first byte has arrived, the rest of it, every piece,
  // must arrive within this; otherwise the stream ends (see
  // ByteStream::SetReadDeadline). Nullopt: no limit.
  std::optional<std::chrono::milliseconds> time = std::nullopt;
  // The buffer of a joined line grows only while this budget, which the
  // lines of other connections share, has room; otherwise the line is
  // refused. Null: only `max_length` bounds it.
  LineMemoryBudget* memory = nullptr;
};

// The database port: a physical line that starts and ends with "?" is a
// complete line. One that starts with "?" and ends with the mark is joined
// with the physical lines after it, each appended as it is: while the text
// then ends with the mark, the mark is dropped and reading goes on; ending
// with "?" completes it; anything else, an over-long piece or a line past
// `limits.max_length` drops it. Any other line is dropped.
LineResult ReadDatabaseLine(LineReader& reader, const LogicalLineLimits& limits = {});

// The message port: one physical line, complete only when it starts and ends
// with "?". With `time`, a line whose first byte has arrived must end within
// it; otherwise the stream ends (see ByteStream::SetReadDeadline).
LineResult ReadMessageLine(LineReader& reader,
                           std::optional<std::chrono::milliseconds> time = std::nullopt);

}  // namespace qmx
