/*
 * Turns a fixed table of case kinds into lists that can be searched, and answers lookups on them.
 * The constructor walks the rows once, passes the Korean texts through Ko and cuts each symbol
 * text at "%". After that the entries don't change, and the const lookups scan them from the
 * front, so table order decides which kind wins when several match. Lookups compare whole strings
 * with the converted texts, so callers must pass theirs in the same encoding.
 */
#include "office/suit_code.h"

#include <algorithm>

#include "common/codepage.h"
#include "common/settings_store.h"

namespace qmx {
namespace {

// The views point at string literals, which live as long as the program. "차%재차%카공%차전" stands for
// four symbols.
struct KindRow {
  std::string_view category;
  std::string_view detail;
  std::string_view code;
  std::string_view symbols;  // "%" between the symbols
};

// In the order the lookup walks them: a symbol that stands in two lists is
// classified by the earlier one ("금" is family, not other; "재즈기" too).
// clang-format off
constexpr KindRow kKinds[] = {
    {"민사", "본안사건", "CI01",
     "가단%가소%가합%나%다%라%마%그%바%머%자%러%재가합%재가단%재가소%재나%재다%재라%재마%재그%재그%재머%재자%준재가합%준재가단%준재가소%준재나%준재다%준재라%준재마%준재머"},
    {"민사", "신청사건", "CI02",
     "카합%카단%카기%카담%카명%카확%카구%카기전%카조%카%재카합%재카단%재카기%재카구%재카담%준재카합%준재카단%준재카기%준재카담"},
    {"민사", "집행사건", "CI03",
     "타%타채%타기%타경%재타경%재타기%준재타경%본%가%징"},
    {"민사", "독촉/공시최고", "CI04",
     "차%재차%카공%차전"},
    {"형사", "법원사건", "CR01",
     "고합%고단%고정%고약%노%도%로%모%오%보%코%조%토%감고%감노%감도%감로%감모%감오%감토%재고합%재고단%재고정%재고약%재노%재도%재감고%재감노%재감도"},
    {"형사", "검찰사건", "CR02",
     "고제%형제%불항%불재항%재정"},
    {"형사", "경찰사건", "CR03",
     "영장"},
    {"형사", "신청사건", "CR04",
     "초%초보%초기%감초%초적"},
    {"형사", "보호사건", "CR05",
     "푸%푸초%보호%버%저%어%서%성%트%크%성로%성모%성초"},
    {"가사", "본안사건", "FA01",
     "드단%드합%느단%느합%드%너%느%르%므%브%스%으%츠%재너%재느단%재느합%재드%재드단%재드합%재르%재므%재브%재스%준재너단%준재너합%준재느단%준재느합%준재드%준재드단%준재드합%준재르%준재므%준재브%준재스"},
    {"가사", "신청사건", "FA02",
     "즈%즈기%즈단%즈합%재즈기%재즈단%재즈합"},
    {"가사", "가족관계비송사건", "FA03",
     "호%호파%금%물%증"},
    {"행정", "본안사건", "GT01",
     "구%구단%구합%누%두%루%무%부%사%재구%재구단%재구합%재누%재두%재루%재무%준재구%준재구단%준재구합%준재누%준재두%준재루"},
    {"행정", "신청사건", "GT02",
     "아%재아%준재아"},
    {"행정", "심판절차", "GT03",
     ""},
    {"기타", "회생/파산", "ET01",
     "개기%개보%개확%개회%재하%준재하%하%하기%하단%하면%하보%하합%하확"},
    {"기타", "비송사건", "ET02",
     "비단%비합%거%국승%국지%선%유%재과%준재과%재비단%재비합%책%파%파단%파합%화%화보%회%회기%회단%회보%회합%회확"},
    {"기타", "특허사건", "ET03",
     "허%후%흐%히%재허%재후%재흐%카허"},
    {"기타", "헌법/선거", "ET04",
     "헌가%헌나%헌다%헌라%헌마%헌바%헌사%헌아%수%우%재수%재우%재추%주%추%쿠"},
    {"기타", "공탁/기타", "ET05",
     "금%물%증"},
    {"기타", "감치사건", "ET06",
     "정%정가%정고%정드%정라%정로%정마%정명%정브%정스%재즈기%재즈단%재즈합%재정가%재정고%재정기%재정드%재정라%재정마%재정명%재정브%재정스"},};
// clang-format on

}  // namespace

TSuitCode::TSuitCode() {
  for (const KindRow& row : kKinds) {
    Entry entry{{Ko(row.category), Ko(row.detail), std::string(row.code)}, {}};
    // A row without symbols keeps an empty list, so FindBySymbol can't match it, not even with an
    // empty symbol.
    if (!row.symbols.empty()) entry.symbols = SplitList(Ko(row.symbols), '%');
    entries_.push_back(std::move(entry));
  }
}

std::vector<std::string> TSuitCode::KindCodes() const {
  std::vector<std::string> codes;
  codes.reserve(entries_.size());
  for (const Entry& entry : entries_) codes.push_back(entry.kind.code);
  return codes;
}

std::vector<std::string> TSuitCode::GetKindDetails(std::string_view category) const {
  std::vector<std::string> details;
  for (const Entry& entry : entries_)
    if (entry.kind.category == category) details.push_back(entry.kind.detail);
  return details;
}

// Both parts must match, since a detail alone is ambiguous: "신청사건" gives CI02 under "민사" but FA02
// under "가사".
std::string TSuitCode::GetKindCode(std::string_view category, std::string_view detail) const {
  for (const Entry& entry : entries_)
    if (entry.kind.category == category && entry.kind.detail == detail) return entry.kind.code;
  return {};
}

std::vector<std::string> TSuitCode::GetSymbols(std::string_view code) const {
  for (const Entry& entry : entries_)
    if (entry.kind.code == code) return entry.symbols;
  return {};
}

// Scans the lists in table order and stops at the first hit. "재즈기" stands under FA02 and ET06 and
// yields FA02, so moving rows changes the classification.
SuitKind TSuitCode::FindBySymbol(std::string_view symbol) const {
  for (const Entry& entry : entries_)
    if (std::ranges::find(entry.symbols, symbol) != entry.symbols.end()) return entry.kind;
  return {};
}

const TSuitCode& SuitCodes() {
  // The language builds a local static once, even when several threads make the first call
  // together.
  static const TSuitCode codes;
  return codes;
}

}  // namespace qmx
