/*
 * Checks the packing of several text lines into one string, joined by the code 4 separator, and
 * the way back. PackLines and PackLineList quote a line where it would otherwise be misread, and
 * UnpackLineList and UnpackLines undo that, so packing an unpacked text gives the same string
 * again.
 */
#include "common/packed_lines.h"

#include <gtest/gtest.h>

#include "common/field_list.h"

namespace qmx {
namespace {

// Packed texts in the tables are written with "|" for the code 4 separator.
std::string Packed(std::string text) {
  for (char& c : text) {
    if (c == '|') c = kPackedLineSeparator;
  }
  return text;
}

TEST(PackedLines, PackingJoinsLinesAndQuotesWhereNeeded) {
  struct Case {
    std::string text;
    std::string packed;
  };
  // A closing line break ends the last line and adds none, so two lines with a final break pack
  // like two without. One empty line becomes a quoted empty string, since an empty packed text
  // stands for no lines at all.
  const Case cases[] = {
      {"a\r\nb", "a|b"},           {"a\rb\nc", "a|b|c"}, {"a\r\nb\r\n", "a|b"},
      {"a\r\n\r\nb", "a||b"},      {"a\r\n\r\n", "a|"},  {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},          {"\r\n", "\"\""},     {"", ""},
      {" x\t\r\n y ", " x\t| y "}, {"\r\nb", "|b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackLines(c.text), Packed(c.packed)) << "text: " << c.text;
  }
  // A line that holds the separator itself is quoted.
  EXPECT_EQ(PackLineList({Packed("a|b"), "c"}), Packed("\"a|b\"|c"));
}

TEST(PackedLines, UnpackingSplitsOutsideQuotes) {
  struct Case {
    std::string packed;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\"\"", {""}},
      {"a|b", {"a", "b"}},
      {"a|", {"a", ""}},
      {"|", {"", ""}},
      {"\"a|b\"|c", {Packed("a|b"), "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {" a |\tb", {" a ", "\tb"}},
      {"a\"b", {"a\"b"}},            // a quote inside an unquoted element is plain
      {"\"open|end", {"open|end"}},  // an unclosed quote runs to the end
      {"\"a\"b|c", {"ab", "c"}},     // text after the closing quote is kept
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(Packed(line));
    EXPECT_EQ(UnpackLineList(Packed(c.packed)), expected) << "packed: " << c.packed;
  }
}

TEST(PackedLines, UnpackedTextEndsEveryLineWithCrLf) {
  EXPECT_EQ(UnpackLines(Packed("a|b")), "a\r\nb\r\n");
  EXPECT_EQ(UnpackLines("\"\""), "\r\n");
  EXPECT_EQ(UnpackLines(""), "");
}

TEST(PackedLines, RoundTripsRestoreTheLines) {
  const std::string texts[] = {
      "a\r\nb",     "say \"hi\"\r\n\"quoted\"", "\r\n", "", "a\r\n\r\n", "\r\n\r\n", "x\x04y\r\nz",
      "\"\"\r\n\"",
  };
  for (const std::string& text : texts) {
    const std::string packed = PackLines(text);
    EXPECT_EQ(packed.find_first_of("\r\n"), std::string::npos) << "text: " << text;
    EXPECT_EQ(UnpackLineList(packed), FieldList::FromText(text).Lines()) << "text: " << text;
    // Unpacking ends the last line with CR LF even if the text had no break there, so the packed
    // forms are compared and not the texts.
    EXPECT_EQ(PackLines(UnpackLines(packed)), packed) << "text: " << text;
  }
}

}  // namespace
}  // namespace qmx
