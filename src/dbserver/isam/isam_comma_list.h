// The comma list in which _getbValue hands the clients its court or office
// names: the form their string lists read back with one assignment.
#pragma once

#include <span>
#include <string>

namespace qmx {

// `texts` joined with ","; a text holding a blank (any code below 33), a
// comma or a double quote goes in double quotes with its inner quotes
// doubled. A list of one empty text is two double quotes, so that it reads
// back as one entry rather than none.
std::string CommaList(std::span<const std::string> texts);

}  // namespace qmx
