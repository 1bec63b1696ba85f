// Classifying cases by category, sub-kind, code and court case symbol.
#include "office/suit_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codepage.h"

namespace qmx {
namespace {

// Puts each literal through Ko, so the expected lists are in the same encoding as the texts
// SuitCodes returns.
std::vector<std::string> KoList(std::initializer_list<const char*> texts) {
  std::vector<std::string> list;
  for (const char* text : texts) list.push_back(Ko(text));
  return list;
}

TEST(SuitCode, FindBySymbolTakesTheFirstListHoldingTheWholeSymbol) {
  // The codes are compared as plain text, while symbol, category and detail go through Ko first.
  const struct {
    const char* symbol;
    const char* category;
    const char* detail;
    const char* code;
  } cases[] = {
      {"가합", "민사", "본안사건", "CI01"},
      {"고단", "형사", "법원사건", "CR01"},
      {"회단", "기타", "비송사건", "ET02"},
      {"가", "민사", "집행사건", "CI03"},  // a symbol of its own, not a prefix of 가합
      {"재그", "민사", "본안사건", "CI01"},
      {"금", "가사", "가족관계비송사건", "FA03"},  // also in ET05: the earlier list wins
      {"증", "가사", "가족관계비송사건", "FA03"},
      {"재즈기", "가사", "신청사건", "FA02"},  // also in ET06
      {"재정가", "기타", "감치사건", "ET06"},
      {"영장", "형사", "경찰사건", "CR03"},
      {"카허", "기타", "특허사건", "ET03"},
  };
  for (const auto& c : cases) {
    const SuitKind kind = SuitCodes().FindBySymbol(Ko(c.symbol));
    EXPECT_EQ(kind.code, c.code) << c.symbol;
    EXPECT_EQ(kind.category, Ko(c.category)) << c.symbol;
    EXPECT_EQ(kind.detail, Ko(c.detail)) << c.symbol;
  }
  // Neither a longer text that starts with a known symbol nor a part of one is found, and the
  // percent sign is no wildcard. An unknown symbol gives a kind with an empty code.
  for (const char* unknown : {"", "가합가", "합", "%"})
    EXPECT_EQ(SuitCodes().FindBySymbol(Ko(unknown)).code, "") << unknown;
}

TEST(SuitCode, KindCodesAreKeptPerCategory) {
  // The same detail has a different code in each category: 신청사건 is CR04, GT02 or CI02. Both parts
  // are needed for the lookup, and a detail that its category lacks gives an empty code.
  const struct {
    const char* category;
    const char* detail;
    const char* code;
  } cases[] = {
      {"형사", "신청사건", "CR04"}, {"행정", "신청사건", "GT02"},
      {"민사", "신청사건", "CI02"}, {"가사", "본안사건", "FA01"},
      {"기타", "감치사건", "ET06"}, {"행정", "심판절차", "GT03"},
      {"형사", "본안사건", ""},     {"", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SuitCodes().GetKindCode(Ko(c.category), Ko(c.detail)), c.code) << c.detail;
}

TEST(SuitCode, DetailsAndSymbolsKeepTheirOrder) {
  EXPECT_EQ(SuitCodes().GetKindDetails(Ko("민사")),
            KoList({"본안사건", "신청사건", "집행사건", "독촉/공시최고"}));
  EXPECT_EQ(SuitCodes().GetKindDetails(Ko("가사")),
            KoList({"본안사건", "신청사건", "가족관계비송사건"}));
  // An unknown category gives an empty list; 특허 occurs only within the detail 특허사건 under 기타.
  EXPECT_TRUE(SuitCodes().GetKindDetails(Ko("특허")).empty());

  EXPECT_EQ(SuitCodes().GetSymbols("CI04"), KoList({"차", "재차", "카공", "차전"}));
  EXPECT_EQ(SuitCodes().GetSymbols("ET05"), KoList({"금", "물", "증"}));
  // "재그" stands twice in its list.
  const std::vector<std::string> civil = SuitCodes().GetSymbols("CI01");
  EXPECT_EQ(std::count(civil.begin(), civil.end(), Ko("재그")), 2);
  // The total includes both copies of 재그, so removing the duplicate would change it to 30.
  EXPECT_EQ(civil.size(), 31u);
  // GT03 is a known code without symbols and XX01 is no code at all, yet both give an empty list,
  // so the result does not tell them apart.
  EXPECT_TRUE(SuitCodes().GetSymbols("GT03").empty());
  EXPECT_TRUE(SuitCodes().GetSymbols("XX01").empty());
}

}  // namespace
}  // namespace qmx
