#include "common/line_io.h"

#include <algorithm>

namespace qmx {
namespace {

constexpr char kLineEdge = '?';
constexpr std::string_view kLineEnd = "\r\n";

bool IsWholeLine(std::string_view line) {
  return line.starts_with(kLineEdge) && line.ends_with(kLineEdge);
}

LineResult Dropped() {
  return {LineOutcome::kDropped, {}};
}
LineResult Ended() {
  return {LineOutcome::kEnd, {}};
}
LineResult Refused() {
  return {LineOutcome::kRefused, {}};
}

// Hands the buffer back; assigning an empty string would keep it.
void Release(std::string& text) {
  std::string().swap(text);
}

// The reads of one logical line share one deadline, taken when its first
// byte is there; the reads after the line are not bound by it.
class LineDeadline {
 public:
  LineDeadline(ByteStream& stream, std::optional<std::chrono::milliseconds> time)
      : stream_(stream) {
    if (time) stream_.SetReadDeadline(ByteStream::Clock::now() + *time);
  }
  ~LineDeadline() { stream_.SetReadDeadline(std::nullopt); }
  LineDeadline(const LineDeadline&) = delete;
  LineDeadline& operator=(const LineDeadline&) = delete;

 private:
  ByteStream& stream_;
};

// Makes room in `joined` for `extra` more bytes (at most `max_length` in
// all) with a share of the budget as large as the buffer, and as large as
// both buffers while the text moves. The buffer grows by doubling, as a
// string would, but never past `max_length`, so that a line of the largest
// length holds no more than that. False when the budget has no room.
bool MakeRoom(std::string& joined, size_t extra, size_t max_length, LineMemoryShare& share) {
  const size_t needed = joined.size() + extra;
  if (needed <= joined.capacity()) return true;
  const size_t capacity = std::clamp(2 * joined.capacity(), needed, max_length);
  if (!share.Resize(joined.capacity() + capacity)) return false;
  std::string larger;
  larger.reserve(capacity);
  larger += joined;
  joined.swap(larger);
  Release(larger);
  share.Resize(capacity);
  return true;
}

// Joins the pieces that follow a first piece whose continuation mark has
// already been dropped (`joined`). Past the length bound nothing is stored;
// only the mark at a piece's end tells whether more pieces of the same line
// follow.
LineResult ReadLongLine(LineReader& reader, std::string joined, const LogicalLineLimits& limits) {
  LineMemoryShare share(limits.memory);
  bool keep = joined.size() <= limits.max_length;
  if (!keep) Release(joined);
  if (!share.Resize(joined.capacity())) return Refused();
  std::string piece;
  for (;;) {
    LineReader::Status status = reader.ReadLine(piece);
    if (status == LineReader::Status::kEnd) return Ended();
    if (status == LineReader::Status::kTooLong) return Dropped();
    if (keep && piece.size() > limits.max_length - joined.size()) {
      keep = false;
      Release(joined);
      share.Resize(0);
    }
    if (keep) {
      if (!MakeRoom(joined, piece.size(), limits.max_length, share)) return Refused();
      joined += piece;
    }
    std::string_view text = keep ? std::string_view(joined) : std::string_view(piece);
    if (text.ends_with(kContinuationMark)) {
      if (keep) joined.pop_back();
      continue;
    }
    if (keep && text.ends_with(kLineEdge)) return {LineOutcome::kComplete, std::move(joined)};
    return Dropped();
  }
}

}  // namespace

MemoryStream::MemoryStream(std::string input, size_t max_read)
    : input_(std::move(input)), max_read_(std::max<size_t>(max_read, 1)) {}

size_t MemoryStream::ReadSome(std::span<char> buffer) {
  size_t count = std::min({buffer.size(), max_read_, input_.size() - read_pos_});
  input_.copy(buffer.data(), count, read_pos_);
  read_pos_ += count;
  return count;
}

LineReader::LineReader(ByteStream& stream, size_t max_line_length)
    : stream_(stream), max_line_length_(max_line_length), buffer_(kBufferSize, '\0') {}

bool LineReader::Fill() {
  pos_ = 0;
  end_ = stream_.ReadSome(buffer_);
  return end_ > 0;
}

LineReader::Status LineReader::ReadLine(std::string& line) {
  line.clear();
  bool too_long = false;
  for (;;) {
    if (pos_ == end_ && !Fill()) return Status::kEnd;
    std::string_view available = std::string_view(buffer_).substr(pos_, end_ - pos_);
    size_t lf = available.find('\n');
    std::string_view part = available.substr(0, lf);
    pos_ += part.size();
    // One byte over the bound may still be the CR that the line end drops.
    if (!too_long && line.size() + part.size() > max_line_length_ + 1) {
      too_long = true;
      line.clear();
    }
    if (!too_long) line += part;
    if (lf == std::string_view::npos) continue;
    ++pos_;
    if (line.ends_with('\r')) line.pop_back();
    if (too_long || line.size() > max_line_length_) {
      line.clear();
      return Status::kTooLong;
    }
    return Status::kLine;
  }
}

bool LineReader::WaitForByte() {
  return pos_ < end_ || Fill();
}

bool LineReader::ReadBlock(std::uint64_t count, const std::function<void(std::string_view)>& sink) {
  while (count > 0) {
    if (pos_ == end_ && !Fill()) return false;
    size_t take = static_cast<size_t>(std::min<std::uint64_t>(count, end_ - pos_));
    sink(std::string_view(buffer_).substr(pos_, take));
    pos_ += take;
    count -= take;
  }
  return true;
}

void WritePhysicalLine(ByteStream& stream, std::string_view line) {
  std::string physical;
  physical.reserve(line.size() + kLineEnd.size());
  physical += line;
  physical += kLineEnd;
  stream.WriteAll(physical);
}

void WriteLongLine(ByteStream& stream, std::string_view line) {
  std::string physical;
  physical.reserve(line.size() + (line.size() / kLongLinePieceLength + 1) * 3);
  while (line.size() > kLongLinePieceLength) {
    physical += line.substr(0, kLongLinePieceLength);
    physical += kContinuationMark;
    physical += kLineEnd;
    line.remove_prefix(kLongLinePieceLength);
  }
  physical += line;
  physical += kLineEnd;
  stream.WriteAll(physical);
}

LineResult ReadDatabaseLine(LineReader& reader, const LogicalLineLimits& limits) {
  if (!reader.WaitForByte()) return Ended();
  LineDeadline deadline(reader.Stream(), limits.time);
  std::string line;
  LineReader::Status status = reader.ReadLine(line);
  if (status == LineReader::Status::kEnd) return Ended();
  if (status == LineReader::Status::kTooLong || !line.starts_with(kLineEdge)) return Dropped();
  if (line.ends_with(kLineEdge)) return {LineOutcome::kComplete, std::move(line)};
  if (!line.ends_with(kContinuationMark)) return Dropped();
  line.pop_back();
  return ReadLongLine(reader, std::move(line), limits);
}

LineResult ReadMessageLine(LineReader& reader, std::optional<std::chrono::milliseconds> time) {
  // Without a limit the caller's own deadline, if any, stays in force.
  std::optional<LineDeadline> deadline;
  if (time) {
    if (!reader.WaitForByte()) return Ended();
    deadline.emplace(reader.Stream(), time);
  }
  std::string line;
  LineReader::Status status = reader.ReadLine(line);
  if (status == LineReader::Status::kEnd) return Ended();
  if (status == LineReader::Status::kTooLong || !IsWholeLine(line)) return Dropped();
  return {LineOutcome::kComplete, std::move(line)};
}

}  // namespace qmx
