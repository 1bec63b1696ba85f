/*
 * Scans a process list for an executable name and writes what it finds into a field list; the
 * shorter overload scans a list fetched from the platform on each call.
 */
#include "common/process_lookup.h"

#include <string>

namespace qmx {

void FindProcessByExeName(FieldList& result, std::string_view exe_name,
                          const std::vector<platform::ProcessEntry>& processes) {
  for (const platform::ProcessEntry& process : processes) {
    if (!EqualsIgnoreAsciiCase(process.exe_name, exe_name)) continue;
    // No early exit, so a later match overwrites this one.
    result.Set("ProcessID", std::to_string(process.pid));
    result.Set("Path", process.exe_path);  // empty: removes an earlier match's path
  }
}

void FindProcessByExeName(FieldList& result, std::string_view exe_name) {
  FindProcessByExeName(result, exe_name, platform::ListProcesses());
}

}  // namespace qmx
