/*
 * Checks the text lines that carry requests and messages, comparing encoded lines byte for byte
 * and then decoding them. A line is a row of tagged parts whose values stand between "#" marks,
 * inside a "?" at each end. Since "#", "?" and line breaks have a meaning on the wire, values are
 * escaped to the control codes 1 to 3 and restored after the parts are cut out. Request and
 * message lines share the escaping but differ in which parts may be left out.
 */
#include "common/wire_codec.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/codepage.h"

namespace qmx {
namespace {

// Code 1, 2 and 3 spelled out, so that a following letter cannot join a hex escape.
const std::string kCode1(1, '\x01');
const std::string kCode2(1, '\x02');
const std::string kCode3(1, '\x03');

// The parts as a list, so that a failure prints readable values.
std::vector<std::string> PartsOf(const MessageParts& p) {
  return {p.cmd, p.user_info, p.other_info, p.chat_id, p.data};
}

TEST(WireRequestLine, GetMyNoteRequestByteForByte) {
  FieldList sent;
  // The field list's text ends in a line break, which is why code 3 stands before the closing "#"
  // of FieldValue.
  sent.Set("UserId", Ko("김철수"));
  const std::string line = EncodeRequestLine("DBUse", "getMyNote", "", sent.Text());
  EXPECT_EQ(line,
            "?&Cmd=#DBUse#&Proc=#getMyNote#&FieldValue=#UserId=" + Ko("김철수") + kCode3 + "#?");

  // Decoding trims the line break at the end of the value. FromText does not need it, so the
  // decoded list still equals the one sent.
  const FieldList decoded = DecodeRequestLine(line);
  EXPECT_EQ(decoded.Text(),
            "Cmd=DBUse\r\nProc=getMyNote\r\nFieldValue=UserId=" + Ko("김철수") + "\r\n");
  EXPECT_EQ(FieldList::FromText(decoded.Get("FieldValue")), sent);
}

TEST(WireRequestLine, EmptyCmdAndProcKeepTheirPartsAndDecodeToNothing) {
  // Cmd and Proc are written even when empty, while FileSize and FieldValue are left out. A
  // decoded empty part counts as absent, so no field remains.
  const std::string line = EncodeRequestLine("", "", "", "");
  EXPECT_EQ(line, "?&Cmd=##&Proc=##?");
  EXPECT_TRUE(DecodeRequestLine(line).Empty());
}

TEST(WireRequestLine, FileSizePartStandsBeforeFieldValue) {
  EXPECT_EQ(EncodeRequestLine("End", "findSuits", "120", "A=1\r\n"),
            "?&Cmd=#End#&Proc=#findSuits#&FileSize=#120#&FieldValue=#A=1" + kCode3 + "#?");
}

TEST(WireRequestLine, FieldValueSurvivesExceptAtItsEnds) {
  struct Case {
    std::string sent;
    std::string arrived;
  };
  // Marks, blanks and line breaks are trimmed at the ends of the value but kept inside it. Raw
  // codes 1, 2 and 3 in the input cannot be told from escaped marks, so they arrive as "?", "#"
  // and a line break.
  const Case cases[] = {
      {"a#b?c\r\nd", "a#b?c\r\nd"},
      {"#start", "start"},
      {"end?", "end"},
      {"\r\nmid\r\n", "mid"},
      {"?#\r\n x \r\n#?", "x"},
      {" \tpadded\t ", "padded"},
      {"a" + kCode1 + "b" + kCode2 + "c" + kCode3 + "d", "a?b#c\r\nd"},
      {"lone\rCR", "lone\rCR"},
      {Ko("사건 메모"), Ko("사건 메모")},  // bytes above 127 are never trimmed
      {"\r\n", ""},
      {"#?", ""},
  };
  for (const Case& c : cases) {
    const FieldList decoded = DecodeRequestLine(EncodeRequestLine("DBUse", "p", "", c.sent));
    EXPECT_EQ(decoded.Get("FieldValue"), c.arrived) << "sent: " << c.sent;
    // A value trimmed down to nothing leaves no field at all, not an empty one.
    EXPECT_EQ(decoded.Has("FieldValue"), !c.arrived.empty()) << "sent: " << c.sent;
  }
}

TEST(WireRequestLine, DecoderTagRules) {
  struct Case {
    std::string line;
    std::string fields;  // the decoded field list's text
  };
  // The decoded order is fixed, whatever the order on the line; the first of two equal tags
  // counts, and tag names are case-sensitive. A part without its closing "#" is skipped, but parts
  // before it survive. Cmd and FileSize keep control codes inside them, unlike FieldValue, yet a
  // value made of code 1 alone is trimmed away.
  const Case cases[] = {
      {"?&FieldValue=#v#&Proc=#p#&Cmd=#c#?", "Cmd=c\r\nProc=p\r\nFieldValue=v\r\n"},
      {"?&Cmd=#first#&Cmd=#second#?", "Cmd=first\r\n"},
      {"?&Cmd=#open?", ""},
      {"?&Cmd=#x#&Proc=#unclosed?", "Cmd=x\r\n"},
      {"&Cmd=#no edges#", "Cmd=no edges\r\n"},
      {"?&Cmd=# DBUse\t#&Proc=#\x01#?", "Cmd=DBUse\r\n"},
      {"?&cmd=#lower#?", ""},
      {"?&Cmd=#a" + kCode1 + "b#&FileSize=#1" + kCode2 + "2#?",
       "Cmd=a" + kCode1 + "b\r\nFileSize=1" + kCode2 + "2\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeRequestLine(c.line).Text(), c.fields) << "line: " << c.line;
  }
}

TEST(WireRequestLine, FileSizeReadsAsByteCount) {
  struct Case {
    std::string file_size;
    std::uint64_t bytes;
  };
  // 9223372036854775807 is the greatest signed 64-bit number and still passes. Negative, mixed,
  // overlong or missing text counts as 0, so a caller cannot tell a bad size from an empty file.
  const Case cases[] = {
      {"12", 12},   {" 7 ", 7}, {"9223372036854775807", 9223372036854775807ULL},
      {"0", 0},     {"-5", 0},  {"abc", 0},
      {"12abc", 0}, {"1 2", 0}, {"99999999999999999999", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    const FieldList fields = DecodeRequestLine(EncodeRequestLine("DBUse", "p", c.file_size, ""));
    EXPECT_EQ(FileSizeOf(fields), c.bytes) << "FileSize: " << c.file_size;
  }
}

TEST(WireEscaping, SubstitutionsInBothDirections) {
  struct Case {
    std::string plain;
    std::string escaped;
  };
  // Only the pair of carriage return and line feed is replaced. In "\r\r\n\n" the middle two form
  // the pair, and the outer ones stay as they are.
  const Case cases[] = {
      {"a#b", "a" + kCode2 + "b"},
      {"a?b", "a" + kCode1 + "b"},
      {"a\r\nb", "a" + kCode3 + "b"},
      {"\r\r\n\n", "\r" + kCode3 + "\n"},
      {"lone\rand\nlone", "lone\rand\nlone"},
      {"#?\r\n", kCode2 + kCode1 + kCode3},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeValue(c.plain), c.escaped) << "plain: " << c.plain;
    EXPECT_EQ(UnescapeValue(c.escaped), c.plain) << "escaped: " << c.escaped;
  }
}

TEST(WireEscaping, ReplaceAllScansLeftToRightWithoutOverlap) {
  EXPECT_EQ(ReplaceAll("aaa", "a", "bb"), "bbbbbb");
  // Text that was put in is not scanned again: "aaaa" holds two pairs and gives "aa", not "a". An
  // empty search text matches nothing and leaves the input unchanged.
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceAll("abcabc", "bc", ""), "aa");
  EXPECT_EQ(ReplaceAll("abc", "x", "y"), "abc");
  EXPECT_EQ(ReplaceAll("abc", "", "y"), "abc");
}

TEST(WireMessageLine, EmptyValuesLeaveTheirPartsOut) {
  // An empty value drops its whole part, tag included, so the parts that remain close up in their
  // fixed order.
  EXPECT_EQ(EncodeMessageLine({.cmd = "GroupChat", .user_info = "kim", .data = "hello"}),
            "?&Cmd=#GroupChat#&UserInfo=#kim#&Data=#hello#?");
  EXPECT_EQ(EncodeMessageLine({.cmd = "LogOut"}), "?&Cmd=#LogOut#?");
  EXPECT_EQ(EncodeMessageLine({.cmd = "X", .other_info = "o", .chat_id = "c"}),
            "?&Cmd=#X#&OtherInfo=#o#&ChatId=#c#?");
}

TEST(WireMessageLine, ValuesRoundTripIncludingMarksInside) {
  const MessageParts parts{.cmd = "GroupChat",
                           .user_info = "kim\r\nlee",
                           .other_info = Ko("사무실"),
                           .chat_id = "room#1?b",
                           .data = "line one\r\nline #two? done"};
  const std::string line = EncodeMessageLine(parts);
  // The line breaks in user_info and data must be gone from the encoded line, or a receiver that
  // reads line by line would cut the message in two.
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(PartsOf(DecodeMessageLine(line)), PartsOf(parts));
}

TEST(WireMessageLine, FieldExtractionRules) {
  // The same bytes stand in Cmd and UserInfo, so that the two results show which of them is
  // un-escaped.
  const std::string line = "?&Cmd=#a" + kCode1 + "b#&UserInfo=#a" + kCode1 + "b#&ChatId=#open?";
  EXPECT_EQ(MessageLineField(line, kCmdTag), "a" + kCode1 + "b");  // Cmd is never un-escaped
  EXPECT_EQ(MessageLineField(line, kUserInfoTag), "a?b");
  EXPECT_EQ(MessageLineField(line, kChatIdTag), "");  // no closing "#"
  EXPECT_EQ(MessageLineField(line, kDataTag), "");    // absent
  // Blanks and tabs around the value are trimmed here too.
  EXPECT_EQ(MessageLineField("?&Cmd=#  Ping \t#?", kCmdTag), "Ping");
}

}  // namespace
}  // namespace qmx
