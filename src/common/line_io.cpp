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

LineResult ReadLongLine(LineReader& reader, std::string joined, size_t max_length) {
  // Past the bound nothing is stored; only the mark at a piece's end tells
  // whether more pieces of the same line follow.
  bool keep = joined.size() <= max_length;
  if (!keep) joined = std::string();
  std::string piece;
  for (;;) {
    LineReader::Status status = reader.ReadLine(piece);
    if (status == LineReader::Status::kEnd) return Ended();
    if (status == LineReader::Status::kTooLong) return Dropped();
    if (keep && piece.size() > max_length - joined.size()) {
      keep = false;
      joined = std::string();
    }
    if (keep) joined += piece;
    std::string_view text = keep ? std::string_view(joined) : std::string_view(piece);
    if (text.ends_with(kContinuationMark)) {
      if (keep) joined.pop_back();
      continue;
    }
    if (keep && text.ends_with(kLineEdge)) return {LineOutcome::kComplete, std::move(joined)};
    return Dropped();
  }
}

LineResult ReadDatabaseLine(LineReader& reader, size_t max_logical_length) {
  std::string line;
  LineReader::Status status = reader.ReadLine(line);
  if (status == LineReader::Status::kEnd) return Ended();
  if (status == LineReader::Status::kTooLong || !line.starts_with(kLineEdge)) return Dropped();
  if (line.ends_with(kLineEdge)) return {LineOutcome::kComplete, std::move(line)};
  if (!line.ends_with(kContinuationMark)) return Dropped();
  line.pop_back();
  return ReadLongLine(reader, std::move(line), max_logical_length);
}

LineResult ReadMessageLine(LineReader& reader) {
  std::string line;
  LineReader::Status status = reader.ReadLine(line);
  if (status == LineReader::Status::kEnd) return Ended();
  if (status == LineReader::Status::kTooLong || !IsWholeLine(line)) return Dropped();
  return {LineOutcome::kComplete, std::move(line)};
}

}  // namespace qmx
