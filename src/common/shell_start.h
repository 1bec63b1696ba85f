// Starting one of the system's programs: the program file in its folder,
// started directly with its arguments.
#pragma once

#include <string_view>

namespace qmx {

// Starts `file` (a bare name is looked up in `folder`) with `folder` as its
// working folder and `parameters` split at spaces into arguments. Does not
// wait; a failure is only shown as a notice, titled "Tarvo".
void ShellStart(std::string_view file, std::string_view folder, std::string_view parameters);

}  // namespace qmx
