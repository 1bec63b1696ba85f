/*
 * Checks how the register of legal districts becomes address rows. SplitLegalDong divides one full
 * name into city, gugun, dong and lee by the levels its ten-digit code fills;
 * ParseLegalDongRegister reads a whole tab-separated register into such rows, in code page 949
 * whatever the encoding of the input. RegisterTextAsUtf8 brings either encoding to UTF-8. A misfit
 * of code and name is a std::invalid_argument, a malformed register an IsamToolError that names
 * the line.
 */
#include "tools/isam/legal_dong.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "common/codepage.h"
#include "test_support.h"
#include "tools/isam/isam_tool_error.h"

namespace qmx {
namespace {

struct SplitCase {
  std::string_view code;
  std::string_view name;
  std::string_view city, gugun, dong, lee;
};

TEST(QmxIsamLegalDong, SplitsNamesByTheLevelsOfTheirCodes) {
  // A code reads as 2+3+3+2 digits for the four levels, and zeros mean the level is absent.
  // 4311125321 is 43, 111, 253, 21: the first word is the city, the last the lee, the one before
  // it the dong, and what remains, here two words, the gugun. The codes beginning with 3611 have
  // gugun digits but no such word in the name, so gugun stays empty. A double space counts as one.
  const SplitCase cases[] = {
      {"1100000000", "서울특별시", "서울특별시", "", "", ""},
      {"1111000000", "서울특별시 종로구", "서울특별시", "종로구", "", ""},
      {"1111010100", "서울특별시 종로구 청운동", "서울특별시", "종로구", "청운동", ""},
      {"4111100000", "경기도 수원시 장안구", "경기도", "수원시 장안구", "", ""},
      {"4111112900", "경기도 수원시 장안구 파장동", "경기도", "수원시 장안구", "파장동", ""},
      {"4182025021", "경기도 가평군 가평읍 읍내리", "경기도", "가평군", "가평읍", "읍내리"},
      {"4311125321", "충청북도 청주시 상당구 가덕면 계산리", "충청북도", "청주시 상당구", "가덕면",
       "계산리"},
      {"3611000000", "세종특별자치시", "세종특별자치시", "", "", ""},
      {"3611010100", "세종특별자치시 반곡동", "세종특별자치시", "", "반곡동", ""},
      {"3611031021", "세종특별자치시  연기면 세종리", "세종특별자치시", "", "연기면", "세종리"},
  };
  for (const SplitCase& c : cases) {
    const AddressRow expected{std::string(c.code), Ko(c.city), Ko(c.gugun), Ko(c.dong), Ko(c.lee)};
    EXPECT_EQ(SplitLegalDong(c.code, Ko(c.name)), expected) << c.name;
  }
}

TEST(QmxIsamLegalDong, RefusesCodesAndNamesThatDoNotFit) {
  // Code and name must agree in both directions: neither a word too many for the code's levels nor
  // a level without its word is accepted, and a lee needs a dong above it in the code.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"111101010", "서울특별시 종로구 청운동"},   // nine digits
      {"11110101OO", "서울특별시 종로구 청운동"},  // letters
      {"0011010100", "종로구 청운동"},             // no province
      {"1100000000", "서울특별시 종로구"},         // a province of two words
      {"1111010100", "서울특별시"},                // a neighbourhood without its name
      {"4182025021", "경기도 가평읍"},             // a village without its name
      {"4182000021", "경기도 가평군 읍내리"},      // a village without a neighbourhood
      {"1111010100", ""},
  };
  for (const auto& [code, name] : cases) {
    EXPECT_THROW(SplitLegalDong(code, Ko(name)), std::invalid_argument) << code << " " << name;
  }
}

// Finds the sample beside this source file. If the compiler was given a relative path, __FILE__ is
// relative too and the test depends on its working directory.
std::filesystem::path SamplePath() {
  return std::filesystem::path(__FILE__).parent_path() / "legal_dong_sample.tsv";
}

TEST(QmxIsamLegalDong, ReadsTheRegisterInEitherEncodingAndLeavesOutAbolishedCodes) {
  const std::string utf8 = test::ReadTextFile(SamplePath());
  const std::vector<AddressRow> rows = ParseLegalDongRegister(utf8, "sample");
  // Stops here on a wrong count, because front() and back() on an empty vector are undefined.
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows.front().code, "1100000000");
  EXPECT_EQ(rows.back(), (AddressRow{"4311125321", Ko("충청북도"), Ko("청주시 상당구"),
                                     Ko("가덕면"), Ko("계산리")}));
  for (const AddressRow& row : rows) EXPECT_NE(row.code, "4119200000");

  // The same register with CRLF line ends. Together with the code page 949 copy and the UTF-8 byte
  // order mark below, it must yield the very same rows as the plain file.
  std::string crlf;
  for (char c : utf8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ParseLegalDongRegister(Ko(utf8), "sample"), rows);
  EXPECT_EQ(ParseLegalDongRegister("\xEF\xBB\xBF" + crlf, "sample"), rows);
}

TEST(QmxIsamLegalDong, NamesTheLineOfAMalformedRegister) {
  const std::string header = "법정동코드\t법정동명\t폐지여부\n";
  const std::string good = "1100000000\t서울특별시\t존재\n";
  const std::pair<std::string, std::string> cases[] = {
      {"code\tname\tstatus\n" + good,
       "reg:1: the first line must name the columns: 법정동코드\\t법정동명"},
      {"", "reg:1: no header line"},
      {header + good + "1111000000\t서울특별시 종로구\n", "reg:3: 3 cells"},
      {header + "\n" + good + "1111000000\t서울특별시 종로구\t있음\n", "reg:4: the status"},
      {header + good + "1100000000\t서울특별시\t존재\n", "reg:3: the code 1100000000 stands twice"},
      {header + "11000000\t서울특별시\t존재\n", "reg:2: the code is not ten digits"},
      {header + good + "1111010100\t서울특별시 😀동\t존재\n", "reg:3: the name is not UTF-8"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ParseLegalDongRegister(text, "reg");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const IsamToolError& error) {
      EXPECT_EQ(error.kind, IsamFailure::kBadInput);
      // Compares only the beginning, so the wording after the given part may change freely.
      EXPECT_EQ(std::string(error.what()).substr(0, message.size()), message) << error.what();
    }
  }
}

TEST(QmxIsamLegalDong, RefusesBytesThatAreNeitherUtf8NorCodePage949) {
  EXPECT_THROW(RegisterTextAsUtf8("\xFF\xFF\xFF", "reg"), IsamToolError);
  EXPECT_EQ(RegisterTextAsUtf8(Ko("서울특별시"), "reg"), "서울특별시");
  EXPECT_EQ(RegisterTextAsUtf8("서울특별시", "reg"), "서울특별시");
}

}  // namespace
}  // namespace qmx
