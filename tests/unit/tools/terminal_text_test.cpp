/*
 * Pins down how text is prepared for a terminal: column widths, tolerant decoding of code page
 * 949, control characters, UTF-16, and typed text going back to code page 949. On output, what
 * cannot be shown becomes a visible escape or a replacement character, while typed text that
 * cannot be converted raises an error.
 */
#include "tools/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/codepage.h"

namespace qmx {
namespace {

TEST(ToolsTerminalText, HangulAndFullWidthFormsTakeTwoColumns) {
  EXPECT_EQ(DisplayWidth(""), 0u);
  EXPECT_EQ(DisplayWidth("1980-01-02"), 10u);
  EXPECT_EQ(DisplayWidth("김민준"), 6u);
  EXPECT_EQ(DisplayWidth("송무팀 A"), 8u);
  EXPECT_EQ(DisplayWidth("ＡＢ"), 4u);
  EXPECT_EQ(DisplayWidth("漢字"), 4u);
  // The accented letter takes one column and the written-out escape four.
  EXPECT_EQ(DisplayWidth("é\\x04"), 5u);
}

TEST(ToolsTerminalText, DamagedCodePage949StillShows) {
  EXPECT_EQ(Cp949ToUtf8Tolerant(Ko("사건 2")), "사건 2");
  EXPECT_EQ(Cp949ToUtf8Tolerant("a\xFF"), "a\\xFF");
  EXPECT_EQ(Cp949ToUtf8Tolerant(Ko("가") + "\x81"), "가\\x81");
  // A space cannot be the second byte of a pair, so both bytes are escaped and decoding picks up
  // again after them.
  EXPECT_EQ(Cp949ToUtf8Tolerant(Ko("메모") + "\xC9\x20" + Ko("끝")), "메모\\xC9\\x20끝");
}

TEST(ToolsTerminalText, LineBreaksAreKeptOrEscaped) {
  const std::string text = Ko("첫째\r둘째\r\n셋째\t\x04");
  EXPECT_EQ(Readable(text, LineBreaks::kKeep), "첫째\n둘째\n셋째\\t\\x04");
  EXPECT_EQ(Readable(text, LineBreaks::kEscape), "첫째\\r둘째\\r\\n셋째\\t\\x04");
  EXPECT_EQ(EscapeControls("a\x7F", LineBreaks::kEscape), "a\\x7F");
}

TEST(ToolsTerminalText, WideTextKeepsPairsAndReplacesLoneSurrogates) {
  EXPECT_EQ(WideTextToUtf8(u"가A"), "가A");
  EXPECT_EQ(WideTextToUtf8(u"\U0001F600"), "\U0001F600");
  // 0xD800 is the first half of a pair, and the b after it is no second half.
  EXPECT_EQ(WideTextToUtf8(std::u16string{u'a', char16_t{0xD800}, u'b'}), "a\uFFFDb");
}

TEST(ToolsTerminalText, TypedTextThatCannotTravelIsNamed) {
  EXPECT_EQ(TerminalTextToCp949("이름", "field"), Ko("이름"));
  try {
    TerminalTextToCp949("\xFF", "line 3: uDir");
    FAIL() << "no error";
  } catch (const TerminalTextError& error) {
    EXPECT_STREQ(error.what(), "line 3: uDir is not UTF-8 or has no code page 949 form");
  }
}

}  // namespace
}  // namespace qmx
