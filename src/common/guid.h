// New GUID texts for record keys and temporary file names.
#pragma once

#include <string>

namespace qmx {

// A random (version 4) GUID in registry form: 38 characters, "{", 32
// upper-case hexadecimal digits grouped 8-4-4-4-12 with "-", "}".
// Safe to call from any thread.
std::string NewGuidText();

}  // namespace qmx
