// Amounts and counts as the printed lists show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qmx {

// Empty for 0, less, or not a finite number; below 1 the shortest form with
// up to 15 significant digits ("0.25"); from 1 on the integer part grouped by
// three with "," and, when there is one, a fraction of up to 7 digits without
// trailing zeros ("1,234.5").
std::string FormatAmount(double value);

// Grouped by three with ","; empty for 0; negative values start with "-".
std::string FormatCount(int64_t value);

// `text` as a whole number; nothing for any other text.
std::optional<int64_t> WholeNumber(std::string_view text);

// `text` as an amount: a 32-bit whole number; 0 for any other text, a number
// out of that range included.
int32_t AmountValue(std::string_view text);

}  // namespace qmx
