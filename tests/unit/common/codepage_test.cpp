#include "common/codepage.h"

#include <gtest/gtest.h>

namespace qmx {
namespace {

TEST(CodePage, KoreanRoundTripsThroughEveryForm) {
  const std::string cp949 = Ko("사건 목록 ABC 123");
  // "사" is BB E7 in code page 949: two bytes, high bit set.
  EXPECT_EQ(cp949.substr(0, 2), "\xBB\xE7");
  EXPECT_EQ(Cp949ToUtf8(cp949), "사건 목록 ABC 123");
  EXPECT_EQ(Cp949ToUtf16(cp949), u"사건 목록 ABC 123");
  EXPECT_EQ(Utf16ToCp949(u"사건 목록 ABC 123"), cp949);
}

TEST(CodePage, EmptyAndAsciiPassUnchanged) {
  EXPECT_EQ(Utf8ToCp949(""), "");
  EXPECT_EQ(Cp949ToUtf8("plain ascii"), "plain ascii");
}

TEST(CodePage, InvalidInputRaises) {
  EXPECT_THROW(Cp949ToUtf8("\xFF\xFF"), CodePageError);
  EXPECT_THROW(Utf8ToCp949("\xC3"), CodePageError);
  // A character that code page 949 cannot hold.
  EXPECT_THROW(Utf8ToCp949("😀"), CodePageError);
}

}  // namespace
}  // namespace qmx
