// Amounts and counts as the printed lists show them.
#pragma once

#include <cstdint>
#include <string>

namespace qmx {

// Empty for 0, less, or not a finite number; below 1 the shortest form with
// up to 15 significant digits ("0.25"); from 1 on the integer part grouped by
// three with "," and, when there is one, a fraction of up to 7 digits without
// trailing zeros ("1,234.5").
std::string FormatAmount(double value);

// Grouped by three with ","; empty for 0; negative values start with "-".
std::string FormatCount(int64_t value);

}  // namespace qmx
