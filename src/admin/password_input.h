// Passwords for the administration tool: never from the command line, where
// every user of the machine could read them.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <string_view>

namespace qmx {

// Asked only once the command's other checks have passed.
using PasswordSource = std::function<std::string()>;

// From a terminal: asked twice with echo off, the two must agree. Otherwise
// the first line of `input` (a CR before its LF dropped). The text is UTF-8
// and comes back in code page 949; AdminError (usage) when it is empty, too
// long for the scrambler, not convertible, or missing.
std::string ReadPassword(std::string_view whose, std::istream& input, bool from_terminal);

// The source for the standard input of the process.
PasswordSource StandardInputPassword(std::string whose);

}  // namespace qmx
