// TSuitCode: the fixed vocabulary that classifies cases — categories, their
// sub-kinds with a code each, and the court case symbols of every code — and
// the lookup from a case symbol to its classification. Texts are code page
// 949 bytes, as cases store them, and are compared byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qmx {

struct SuitKind {
  std::string category;  // "민사", "형사", "가사", "행정" or "기타"
  std::string detail;    // the sub-kind within the category
  std::string code;      // e.g. "CI01"; its first two letters name the category
};

class TSuitCode {
 public:
  // The category's sub-kinds in their fixed order; empty for an unknown category.
  std::vector<std::string> GetKindDetails(std::string_view category) const;
  // The code of the pair; empty when the pair is unknown (the same sub-kind
  // name has a code per category).
  std::string GetKindCode(std::string_view category, std::string_view detail) const;
  // Every sub-kind's code, in category order and then sub-kind order.
  std::vector<std::string> KindCodes() const;
  // The code's symbols in their fixed order; empty for a code without symbols
  // or an unknown one.
  std::vector<std::string> GetSymbols(std::string_view code) const;
  // The first sub-kind, in category order and then sub-kind order, whose
  // symbols hold `symbol` whole; a SuitKind with an empty code when none does.
  SuitKind FindBySymbol(std::string_view symbol) const;

 private:
  friend const TSuitCode& SuitCodes();
  TSuitCode();

  struct Entry {
    SuitKind kind;
    std::vector<std::string> symbols;
  };
  std::vector<Entry> entries_;  // category order, then sub-kind order
};

// The one shared instance, made on first use.
const TSuitCode& SuitCodes();

}  // namespace qmx
