// The national register of legal-dong codes as it is published: tab-separated
// lines "code<TAB>full name<TAB>존재|폐지" under the header
// "법정동코드<TAB>법정동명<TAB>폐지여부", in UTF-8 or code page 949. Each code
// in force becomes one address row of the reference store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// Texts in code page 949, as the store's callers speak.
struct AddressRow {
  std::string code;   // the ten digits
  std::string city;   // province or city of that rank ("서울특별시", "경기도")
  std::string gugun;  // district, possibly two words ("수원시 장안구"); empty where none
  std::string dong;   // neighbourhood: 읍, 면 or 동
  std::string lee;    // village: 리
  friend bool operator==(const AddressRow&, const AddressRow&) = default;
};

// The register's bytes as UTF-8: valid UTF-8 is taken as it is, anything else
// is read as code page 949. Throws IsamToolError (kBadInput) naming `source`
// when it is neither.
std::string RegisterTextAsUtf8(std::string_view bytes, const std::string& source);

// One name (code page 949, words parted by spaces) split by its code's
// levels: 2 digits province, 3 district, 3 neighbourhood, 2 village; a level
// of zeros is absent. The first word is the province, the last the deepest
// level present, the words between the district (none for a city without
// districts, such as 세종특별자치시). Throws std::invalid_argument saying what
// does not fit.
AddressRow SplitLegalDong(std::string_view code, std::string_view name);

// The rows of the codes in force, in the register's order; abolished codes
// are left out. Throws IsamToolError (kBadInput) naming `source` and the line
// of anything malformed: a wrong header, a code that is not ten digits or
// stands twice, a name that does not fit its code, an unknown status.
std::vector<AddressRow> ParseLegalDongRegister(std::string_view bytes, const std::string& source);

}  // namespace qmx
