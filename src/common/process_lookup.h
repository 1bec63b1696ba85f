// Finding a running program by the name of its executable file.
#pragma once

#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "platform/process.h"

namespace qmx {

// Sets `ProcessID` (decimal) and `Path` (left out when unreadable) in `result`
// for the process of `processes` whose executable file name equals
// `exe_name`, ignoring ASCII case; when several match, the last one wins.
// `result` is left untouched when none matches.
void FindProcessByExeName(FieldList& result, std::string_view exe_name,
                          const std::vector<platform::ProcessEntry>& processes);

// The same over every running process of the machine.
void FindProcessByExeName(FieldList& result, std::string_view exe_name);

}  // namespace qmx
