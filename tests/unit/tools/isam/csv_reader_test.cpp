/*
 * Feeds short texts to CsvReader and checks the fields, the line numbers and the errors that come
 * back. A caller passes one CsvRecord to Next again and again until it returns false; broken
 * quoting ends the reading with a CsvFormatError that carries a line. IsValidUtf8, which tells
 * UTF-8 from code page 949 bytes, is tested on its own.
 */
#include "tools/isam/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmx {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Copies the fields out after each call, since the one record is filled anew by the next. A
// CsvFormatError passes through to the caller.
Records ReadAll(std::string_view text) {
  CsvReader reader(text);
  CsvRecord record;
  Records records;
  while (reader.Next(record)) records.push_back(record.fields);
  return records;
}

TEST(TransferCsvReaderTest, ReadsFieldsAsTheFormatQuotesThem) {
  const struct {
    std::string_view name;
    std::string_view text;
    Records records;
  } kCases[] = {
      {"empty text", "", {}},
      {"one field", "a", {{"a"}}},
      {"final line end makes no record", "a,b\r\n", {{"a", "b"}}},
      {"lone LF ends records too", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"empty fields", ",,\r\n", {{"", "", ""}}},
      {"blank line is a record of one empty field", "a\r\n\r\nb", {{"a"}, {""}, {"b"}}},
      {"quoted comma", "\"a,b\",c", {{"a,b", "c"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
      {"line break inside quotes", "\"one\r\ntwo\",3\r\n4,5", {{"one\r\ntwo", "3"}, {"4", "5"}}},
      {"quoted empty", "\"\",\"\"", {{"", ""}}},
      {"lone CR stays in a field", "a\rb,c", {{"a\rb", "c"}}},
      {"code page 949 second bytes", "\xB0\xA1,\xC7\xD5", {{"\xB0\xA1", "\xC7\xD5"}}},
  };
  for (const auto& c : kCases) EXPECT_EQ(ReadAll(c.text), c.records) << c.name;
}

TEST(TransferCsvReaderTest, RefusesBrokenQuotingNamingTheLine) {
  const struct {
    std::string_view text;
    size_t line;
  } kCases[] = {
      {"a,b\r\nc\"d,e", 2},        // a quote inside an unquoted field
      {"a\r\n\"b\"c,d", 2},        // text after the closing quote
      {"a\r\nb\r\n\"c,\r\nd", 3},  // a quoted field that never closes
      {"\"x\r\ny\"\"z\"q", 2},     // the line reached inside the field counts
  };
  for (const auto& c : kCases) {
    try {
      ReadAll(c.text);
      // Without this, a text that is wrongly accepted would pass unnoticed.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const CsvFormatError& error) {
      EXPECT_EQ(error.line, c.line) << c.text;
    }
  }
}

TEST(TransferCsvReaderTest, RecordsKnowTheLineTheyStartOn) {
  CsvReader reader("h1,h2\r\n\"a\r\nb\",c\r\nd,e\r\n");
  CsvRecord record;
  std::vector<size_t> lines;
  while (reader.Next(record)) lines.push_back(record.line);
  EXPECT_EQ(lines, (std::vector<size_t>{1, 2, 4}));
}

TEST(TransferCsvReaderTest, TellsUtf8FromOtherBytes) {
  // The refused sequences have the right shape but a forbidden value: C0 AF would be U+002F in two
  // bytes, ED A0 80 is U+D800 and F4 90 80 80 is U+110000. The exceptions are the code page 949
  // bytes, which begin with a continuation byte, and the one cut short.
  const struct {
    std::string_view bytes;
    bool utf8;
  } kCases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xEA\xB0\x80\xED\x95\xA9", true},  // 가합
      {"\xF0\x9F\x98\x80", true},          // four bytes
      {"\xB0\xA1\xC7\xD5", false},         // 가합 in code page 949
      {"\xC0\xAF", false},                 // overlong
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xEA\xB0", false},                 // cut short
      {"\xF4\x90\x80\x80", false},         // past U+10FFFF
  };
  for (const auto& c : kCases) EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
}  // namespace qmx
