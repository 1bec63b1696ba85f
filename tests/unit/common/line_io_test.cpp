/*
 * Checks how lines and raw blocks are written to and read from a byte stream. Input goes through a
 * MemoryStream, which can limit the bytes given per read, into a LineReader; ReadDatabaseLine
 * joins continued pieces on top of it, ReadMessageLine does not join, and ReadBlock takes raw
 * bytes from the same reader. The reader may already hold bytes beyond the line it returned, so a
 * line and the block after it must be read through one reader. Length bounds, the shared memory
 * budget and the read deadline are tested on the same path.
 */
#include "common/line_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/wire_codec.h"

namespace qmx {
namespace {

using namespace std::chrono_literals;

const std::string kMark(1, kContinuationMark);

using Outcomes = std::vector<std::pair<LineOutcome, std::string>>;

// Defaults give the reader's own bounds, unlimited read sizes and no memory budget, so a test
// names just the limit it is about.
struct ReadLimits {
  size_t max_read = SIZE_MAX;
  size_t max_line = LineReader::kDefaultMaxLineLength;
  size_t max_logical = kDefaultMaxLogicalLineLength;
  LineMemoryBudget* memory = nullptr;
};

// Every result of `read` up to and including the end.
Outcomes ReadAll(LineReader& reader, const std::function<LineResult(LineReader&)>& read) {
  Outcomes outcomes;
  for (;;) {
    LineResult result = read(reader);
    outcomes.emplace_back(result.outcome, result.line);
    // Dropped and refused lines are recorded and reading goes on; the loop relies on the reader
    // reporting the end at some point.
    if (result.outcome == LineOutcome::kEnd) return outcomes;
  }
}

// Runs a whole input through a fresh stream and reader. A small max_read makes line ends and marks
// fall across separate reads, which must not change the outcomes.
Outcomes ReadAllDatabaseLines(const std::string& input, ReadLimits limits = {}) {
  MemoryStream stream(input, limits.max_read);
  LineReader reader(stream, limits.max_line);
  return ReadAll(reader, [&](LineReader& r) {
    return ReadDatabaseLine(r, {.max_length = limits.max_logical, .memory = limits.memory});
  });
}

std::pair<LineOutcome, std::string> Complete(std::string line) {
  return {LineOutcome::kComplete, std::move(line)};
}
// Both carry an empty text, so comparing with them also checks that no part of a dropped line is
// handed out.
const std::pair<LineOutcome, std::string> kDropped{LineOutcome::kDropped, ""};
const std::pair<LineOutcome, std::string> kEnded{LineOutcome::kEnd, ""};

// "?" + filler + "?" of exactly `length` bytes.
std::string RequestOfLength(size_t length, char filler = 'x') {
  // The length must be at least 2; below that the unsigned subtraction would wrap around to a huge
  // count.
  return "?" + std::string(length - 2, filler) + "?";
}

TEST(LineIoLongLine, CutLengths) {
  struct Case {
    size_t length;
    std::vector<size_t> piece_lengths;  // each without the mark and CR LF
  };
  // A piece holds at most 6711 bytes. With 6712 the second piece is the closing "?" alone, and
  // 13422, exactly twice the limit, must not leave an empty third piece.
  const Case cases[] = {
      {2, {2}}, {6711, {6711}}, {6712, {6711, 1}}, {13422, {6711, 6711}}, {13423, {6711, 6711, 1}},
  };
  for (const Case& c : cases) {
    const std::string line = RequestOfLength(c.length);
    MemoryStream out("");
    WriteLongLine(out, line);

    std::string expected;
    size_t offset = 0;
    for (size_t i = 0; i < c.piece_lengths.size(); ++i) {
      expected += line.substr(offset, c.piece_lengths[i]);
      offset += c.piece_lengths[i];
      // Only a piece with another one after it gets the mark, so the last line ends the whole.
      if (i + 1 < c.piece_lengths.size()) expected += kMark;
      expected += "\r\n";
    }
    // Checks the table: the piece lengths of a case must add up to its line length.
    EXPECT_EQ(offset, c.length);
    EXPECT_EQ(out.Output(), expected) << "length " << c.length;
    EXPECT_EQ(ReadAllDatabaseLines(out.Output(), {.max_read = 1000}),
              Outcomes({Complete(line), kEnded}))
        << "length " << c.length;
  }
}

// Cuts count bytes, not characters. The second one comes after 13422 bytes, which are the "?" and
// 13421 bytes of two-byte characters, an odd number, so it splits a character. Joining must put
// the bytes back together without looking at them as text.
TEST(LineIoLongLine, CutInsideKoreanCharacterJoinsBack) {
  // Two-byte characters after the single "?" put every cut between a lead and a trail byte.
  std::string line = "?";
  while (line.size() < 3 * kLongLinePieceLength) line += Ko("가");
  line += "?";
  MemoryStream out("");
  WriteLongLine(out, line);
  EXPECT_EQ(ReadAllDatabaseLines(out.Output()), Outcomes({Complete(line), kEnded}));
}

TEST(LineIoLongLine, PhysicalLineIsNeverCut) {
  // 7000 bytes are more than one piece of 6711, so WriteLongLine would have cut this line.
  const std::string line = RequestOfLength(7000);
  MemoryStream out("");
  WritePhysicalLine(out, line);
  EXPECT_EQ(out.Output(), line + "\r\n");
}

TEST(LineIoDatabasePort, ReadingRules) {
  struct Case {
    std::string input;
    Outcomes outcomes;
  };
  // A whole line begins and ends with "?", and a lone "?" does both. A single CR before the LF
  // belongs to the line end, so with "\r\r\n" the line keeps one CR as its last byte and is
  // dropped.
  const Case cases[] = {
      {"?a?\r\n", {Complete("?a?"), kEnded}},
      {"?a?\n?b?\r\n", {Complete("?a?"), Complete("?b?"), kEnded}},
      {"?\r\n", {Complete("?"), kEnded}},
      {"?a\r\n?b?\r\n", {kDropped, Complete("?b?"), kEnded}},
      {"x?\r\n\r\n?b?\r\n", {kDropped, kDropped, Complete("?b?"), kEnded}},
      {"?a?\r\r\n", {kDropped, kEnded}},
      {"?a" + kMark + "\r\nb?\r\n", {Complete("?ab?"), kEnded}},
      {"?a" + kMark + "\r\nb" + kMark + "\r\nc?\r\n", {Complete("?abc?"), kEnded}},
      // The marks inside a piece are data; only the last one is the continuation.
      {"?a" + kMark + kMark + "\r\nb?\r\n", {Complete("?a" + kMark + "b?"), kEnded}},
      // A continued line ending in neither "?" nor the mark: the next line starts anew.
      {"?a" + kMark + "\r\nbc\r\n?n?\r\n", {kDropped, Complete("?n?"), kEnded}},
      {"?a" + kMark + "\r\n?b\r\n?n?\r\n", {kDropped, Complete("?n?"), kEnded}},
      // The joined text decides: an empty piece leaves the previous end in place.
      {"?a" + kMark + "\r\n\r\n?n?\r\n", {kDropped, Complete("?n?"), kEnded}},
      {"?a?" + kMark + "\r\n\r\n", {Complete("?a?"), kEnded}},
      // Bytes after the last LF are not a line.
      {"?a?", {kEnded}},
      {"?a" + kMark + "\r\nb?", {kEnded}},
      {"", {kEnded}},
  };
  for (const Case& c : cases) {
    // With one byte per read, CR and LF arrive apart; with three, the breaks fall at changing
    // places inside a piece.
    for (size_t max_read : {size_t{1}, size_t{3}, SIZE_MAX}) {
      EXPECT_EQ(ReadAllDatabaseLines(c.input, {.max_read = max_read}), c.outcomes)
          << "input: " << c.input << " read size " << max_read;
    }
  }
}

TEST(LineIoDatabasePort, LoneLfInsideFieldValueInvalidatesTheLine) {
  MemoryStream out("");
  // The LF splits the line in two: the first part ends in "a" and the second begins with "b", so
  // neither is whole and both are dropped. The request after them is read as usual.
  WritePhysicalLine(out, EncodeRequestLine("DBUse", "p", "", "a\nb"));
  WritePhysicalLine(out, EncodeRequestLine("DBUse", "next", "", ""));
  EXPECT_EQ(ReadAllDatabaseLines(out.Output()),
            Outcomes({kDropped, kDropped, Complete("?&Cmd=#DBUse#&Proc=#next#?"), kEnded}));
}

TEST(LineIoReader, PhysicalLineBound) {
  using S = LineReader::Status;
  struct Case {
    std::string input;
    std::vector<std::pair<S, std::string>> lines;
  };
  const std::string at_bound(10, 'x');
  // The bound counts the text without its line end, so ten bytes pass with LF or CR LF. With
  // "\r\r\n" one CR counts as text and makes eleven. An over-long line that never gets its LF is
  // reported as the end, not as too long.
  const Case cases[] = {
      {at_bound + "\n", {{S::kLine, at_bound}, {S::kEnd, ""}}},
      {at_bound + "\r\n", {{S::kLine, at_bound}, {S::kEnd, ""}}},
      {at_bound + "\r\r\n", {{S::kTooLong, ""}, {S::kEnd, ""}}},
      {at_bound + "y\n", {{S::kTooLong, ""}, {S::kEnd, ""}}},
      {std::string(1000, 'z') + "\nok\r\n", {{S::kTooLong, ""}, {S::kLine, "ok"}, {S::kEnd, ""}}},
      {std::string(1000, 'z'), {{S::kEnd, ""}}},
  };
  for (const Case& c : cases) {
    for (size_t max_read : {size_t{1}, size_t{4}, SIZE_MAX}) {
      MemoryStream stream(c.input, max_read);
      LineReader reader(stream, 10);
      // The same string is used for all reads, so a status without a line must also empty it.
      std::string line;
      for (const auto& [status, text] : c.lines) {
        EXPECT_EQ(reader.ReadLine(line), status)
            << "input: " << c.input << " read size " << max_read;
        EXPECT_EQ(line, text);
      }
    }
  }
}

TEST(LineIoReader, OverLongLinesAreDroppedAndReadingGoesOn) {
  const std::string huge = RequestOfLength(LineReader::kDefaultMaxLineLength + 5);
  const std::string input =
      huge + "\r\n?ok?\r\n" + "?a" + std::string(200, 'p') + kMark + "\r\nb?\r\n?after?\r\n";
  EXPECT_EQ(ReadAllDatabaseLines(input),
            Outcomes({kDropped, Complete("?ok?"), Complete("?a" + std::string(200, 'p') + "b?"),
                      Complete("?after?"), kEnded}));
  // With a bound of 100 the middle line's first piece is itself over-long.
  EXPECT_EQ(
      ReadAllDatabaseLines(input, {.max_line = 100}),
      Outcomes({kDropped, Complete("?ok?"), kDropped, kDropped, Complete("?after?"), kEnded}));
}

TEST(LineIoReader, LogicalLineBoundDropsTheWholeLine) {
  const std::string continued = "?aaaaaaaa" + kMark + "\r\nbbbbbbbb" + kMark + "\r\ncc?\r\n";
  const std::string joined = "?aaaaaaaabbbbbbbbcc?";  // 20 bytes
  const std::string input = continued + "?next?\r\n";
  EXPECT_EQ(ReadAllDatabaseLines(input, {.max_logical = 20}),
            Outcomes({Complete(joined), Complete("?next?"), kEnded}));
  // The pieces have 9, 8 and 3 bytes, so 19 is passed at the third piece, 12 at the second and 5
  // at the first. In each case the remaining pieces must be skipped as part of the same line,
  // which shows as a single dropped result.
  for (size_t bound : {size_t{19}, size_t{12}, size_t{5}}) {
    EXPECT_EQ(ReadAllDatabaseLines(input, {.max_logical = bound}),
              Outcomes({kDropped, Complete("?next?"), kEnded}))
        << "bound " << bound;
  }
}

// What a line costs its connection's budget is the buffer it grows as its
// pieces arrive, given back when the line is done; a line that needs more
// than the budget has left is refused, one that is never joined needs none.
TEST(LineIoReader, JoinedLinesGrowOnlyWithinTheSharedBudget) {
  struct Case {
    const char* name;
    size_t budget;
    size_t held_by_others;
    size_t line_length;
    LineOutcome outcome;
  };
  // In the third case 112 KB are free for a line of 100 KB, yet it is refused, since the old and
  // the new buffer count together while it grows.
  const Case cases[] = {
      // Its last growth holds the old buffer and one of the largest length.
      {"a line of the largest length in twice its length", 2 * kDefaultMaxLogicalLineLength, 0,
       kDefaultMaxLogicalLineLength, LineOutcome::kComplete},
      {"beside other lines", 512 << 10, 200 << 10, 100 << 10, LineOutcome::kComplete},
      {"the others hold too much", 512 << 10, 400 << 10, 100 << 10, LineOutcome::kRefused},
      {"larger than the budget", 64 << 10, 0, 100 << 10, LineOutcome::kRefused},
      {"one physical line in a budget held whole", 1 << 10, 1 << 10, kLongLinePieceLength,
       LineOutcome::kComplete},
  };
  for (const Case& c : cases) {
    LineMemoryBudget budget(c.budget);
    // Plays the other lines of the connection and has to stay alive during the read, since its
    // share is what limits the line.
    LineMemoryShare others(&budget);
    ASSERT_TRUE(others.Resize(c.held_by_others));
    const std::string line = RequestOfLength(c.line_length);
    MemoryStream cut("");
    WriteLongLine(cut, line);
    MemoryStream stream(cut.Output());
    LineReader reader(stream);
    LineResult result = ReadDatabaseLine(reader, {.memory = &budget});
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_EQ(result.line == line, c.outcome == LineOutcome::kComplete) << c.name;
    // The line's share is back in the budget after success and refusal alike, even though the
    // result still holds the text.
    EXPECT_EQ(budget.InUse(), c.held_by_others) << c.name;
  }
}

// Keeps the read deadline that the reader sets and notes the one in force at
// each read.
class DeadlineRecordingStream : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  size_t ReadSome(std::span<char> buffer) override {
    // Noted before the read, so entry i is the deadline under which read i was made.
    deadlines.push_back(deadline_);
    return MemoryStream::ReadSome(buffer);
  }
  void SetReadDeadline(std::optional<Clock::time_point> deadline) override { deadline_ = deadline; }

  std::vector<std::optional<Clock::time_point>> deadlines;

 private:
  std::optional<Clock::time_point> deadline_;
};

// The wait for a request is not the line's: its time starts with the first
// byte, and every piece must be in by then; an upload block after it is not
// bound by it.
TEST(LineIoReader, OneDeadlineForTheWholeLineFromItsFirstByte) {
  using Clock = ByteStream::Clock;
  // Three bytes a read split the ten line bytes and the block so that the fourth read ends the
  // line and also brings in "12". The block then needs just one more read, for "345".
  DeadlineRecordingStream stream("?a" + kMark + "\r\nbc?\r\n" + "12345", 3);
  LineReader reader(stream);
  const Clock::time_point before = Clock::now();
  LineResult line = ReadDatabaseLine(reader, {.time = 5s});
  const Clock::time_point after = Clock::now();
  ASSERT_EQ(line.outcome, LineOutcome::kComplete);
  ASSERT_EQ(stream.deadlines.size(), 4u);  // 3 bytes a read
  // No deadline is set for the first read, as a connection may stay idle between requests.
  EXPECT_EQ(stream.deadlines[0], std::nullopt);
  const std::optional<Clock::time_point> deadline = stream.deadlines[1];
  ASSERT_TRUE(deadline.has_value());
  // The start of the line's time cannot be seen from here, so the deadline is held between the
  // clock values taken before and after the read.
  EXPECT_GE(*deadline, before + 5s);
  EXPECT_LE(*deadline, after + 5s);
  // The same time point as before: a later piece does not extend the deadline, or a slow sender
  // could stretch a line without end.
  EXPECT_EQ(stream.deadlines[2], deadline);
  EXPECT_EQ(stream.deadlines[3], deadline);

  std::string block;
  EXPECT_TRUE(reader.ReadBlock(5, [&](std::string_view bytes) { block += bytes; }));
  EXPECT_EQ(block, "12345");
  ASSERT_EQ(stream.deadlines.size(), 5u);
  // The deadline has to be taken off once the line is done, or a long upload would be cut short by
  // it.
  EXPECT_EQ(stream.deadlines[4], std::nullopt);
}

TEST(LineIoBlock, RawBlockThenNextRequest) {
  const std::string block = "0\r\n?#\x07\n6789A";  // 12 raw bytes, line ends and marks included
  const std::string input = EncodeRequestLine("DBUse", "upload", "12", "") + "\r\n" + block +
                            EncodeRequestLine("DBUse", "next", "", "") + "\r\n";
  // With large reads the block and the next request are already in the reader's buffer when the
  // first line is returned, and ReadBlock must hand those bytes out first. With one byte at a time
  // they still have to come from the stream. No line end follows the block, so one byte too many
  // or too few would spoil the next request.
  for (size_t max_read : {size_t{1}, size_t{5}, SIZE_MAX}) {
    MemoryStream stream(input, max_read);
    LineReader reader(stream);
    LineResult first = ReadDatabaseLine(reader);
    ASSERT_EQ(first.outcome, LineOutcome::kComplete);
    const std::uint64_t size = FileSizeOf(DecodeRequestLine(first.line));
    ASSERT_EQ(size, 12u);
    std::string received;
    EXPECT_TRUE(reader.ReadBlock(size, [&](std::string_view bytes) { received += bytes; }));
    EXPECT_EQ(received, block);
    LineResult second = ReadDatabaseLine(reader);
    ASSERT_EQ(second.outcome, LineOutcome::kComplete);
    EXPECT_EQ(DecodeRequestLine(second.line).Get("Proc"), "next");
  }
}

TEST(LineIoBlock, StreamEndingMidBlock) {
  MemoryStream stream(EncodeRequestLine("DBUse", "upload", "10", "") + "\r\nabc", 2);
  LineReader reader(stream);
  LineResult line = ReadDatabaseLine(reader);
  ASSERT_EQ(line.outcome, LineOutcome::kComplete);
  std::string received;
  // The line announces 10 bytes and three arrive. The callback still gets those three, so a
  // receiver must look at the return value to know whether the block is whole.
  EXPECT_FALSE(reader.ReadBlock(FileSizeOf(DecodeRequestLine(line.line)),
                                [&](std::string_view bytes) { received += bytes; }));
  EXPECT_EQ(received, "abc");
  EXPECT_EQ(ReadDatabaseLine(reader).outcome, LineOutcome::kEnd);
}

TEST(LineIoBlock, LargeBlockArrivesInBoundedPieces) {
  // Three full buffers and a rest, so the block cannot be passed on in one piece. Bounded pieces
  // let a receiver store a large upload without holding it in memory.
  const size_t size = 3 * LineReader::kBufferSize + 17;
  std::string input(size, 'q');
  input += "?tail?\r\n";
  MemoryStream stream(input);
  LineReader reader(stream);
  size_t received = 0;
  size_t largest = 0;
  EXPECT_TRUE(reader.ReadBlock(size, [&](std::string_view bytes) {
    received += bytes.size();
    largest = std::max(largest, bytes.size());
  }));
  EXPECT_EQ(received, size);
  EXPECT_LE(largest, LineReader::kBufferSize);
  // The line after the block must be intact, which shows that the last piece stopped at the
  // block's end.
  EXPECT_EQ(ReadDatabaseLine(reader).line, "?tail?");
}

TEST(LineIoMessagePort, OnePhysicalLineStartingAndEndingWithQuestionMark) {
  // The mark has no special meaning here. The second line ends in the mark instead of "?" and the
  // third begins with "&", so both are dropped instead of being joined.
  const std::string input = EncodeMessageLine({.cmd = "Ping"}) + "\r\n" + "?&Cmd=#Chat#" + kMark +
                            "\r\n" + "&Cmd=#Chat#?\r\n" + "?\r\n";
  MemoryStream stream(input);
  LineReader reader(stream);
  EXPECT_EQ(ReadAll(reader, [](LineReader& r) { return ReadMessageLine(r); }),
            Outcomes({Complete("?&Cmd=#Ping#?"), kDropped, kDropped, Complete("?"), kEnded}));
}

}  // namespace
}  // namespace qmx
