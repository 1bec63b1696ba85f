// The record of address publications the stand-in site received, so that a
// test or a person can see what SvQMX sent.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qmx::site {

// The form fields of one publication, in the order they are recorded.
inline constexpr const char* kPublicationFields[] = {"pk", "pc_name", "real_ip", "self_ip"};

// One line "pk=..&pc_name=..&real_ip=..&self_ip=.." with every value
// URL-encoded, so that any bytes (code page 949 too) stay on one line.
std::string PublicationLine(const std::vector<std::pair<std::string, std::string>>& fields);

// Appends `line` and a line break to `file`, created with mode 0600. Throws
// std::runtime_error when the file cannot be written.
void AppendRecord(const std::filesystem::path& file, const std::string& line);

}  // namespace qmx::site
