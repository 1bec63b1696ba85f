// qmx-uplist: lets an administrator look at and write update lists (the
// local "Data/QMX.SV", a hand-over file, a list for the update site) as
// plain text, one item a line:
//   uType|uDir|uFileName|uFileVer|uFileSize|uFileKind
// Texts are UTF-8 on the terminal and code page 949 in the list.
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "release/up_file.h"
#include "tools/terminal_text.h"
#include "tools/tool_main.h"

namespace qmx {
namespace {

constexpr char kSeparator = '|';
constexpr int kFieldCount = 6;
constexpr int kUsageExit = 2;
constexpr int kErrorExit = 1;

// An error to report to the administrator, in words fit for the terminal.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int Usage() {
  std::cerr << "usage: qmx-uplist show FILE    print the items of an update list\n"
               "       qmx-uplist write FILE   write an update list from lines on standard input\n"
               "lines: uType|uDir|uFileName|uFileVer|uFileSize|uFileKind (UTF-8)\n";
  return kUsageExit;
}

// A whole number without fraction or exponent; anything else in the
// shortest form that reads back as the same double.
std::string FormatSize(double size) {
  char buffer[400];  // enough for the largest double written out in full
  const bool whole = std::isfinite(size) && size == std::trunc(size);
  const std::to_chars_result result =
      whole ? std::to_chars(std::begin(buffer), std::end(buffer), size, std::chars_format::fixed)
            : std::to_chars(std::begin(buffer), std::end(buffer), size);
  return std::string(buffer, result.ptr);
}

std::string ShowText(const std::string& cp949, std::string_view property, int item_number) {
  std::string utf8;
  try {
    utf8 = Cp949ToUtf8(cp949);
  } catch (const CodePageError&) {
    throw ToolError("item " + std::to_string(item_number) + ": " + std::string(property) +
                    " is not valid code page 949 text");
  }
  if (utf8.find_first_of("|\r\n") != std::string::npos) {
    throw ToolError("item " + std::to_string(item_number) + ": " + std::string(property) +
                    " holds \"|\" or a line break, which one line cannot show");
  }
  return utf8;
}

int Show(const std::string& path) {
  TUpFile list;
  list.FileName = path;
  try {
    list.LoadFromFileChecked();
  } catch (const std::exception& error) {
    throw ToolError("cannot read the update list: " + std::string(error.what()));
  }
  // Everything is converted before anything is printed, so that a list
  // that cannot be shown prints no half of itself.
  std::string out;
  int number = 0;
  for (const TUpFileItem& item : list.Items) {
    ++number;
    out += ShowText(item.uType, "uType", number) + kSeparator +
           ShowText(item.uDir, "uDir", number) + kSeparator +
           ShowText(item.uFileName, "uFileName", number) + kSeparator +
           ShowText(item.uFileVer, "uFileVer", number) + kSeparator + FormatSize(item.uFileSize) +
           kSeparator + ShowText(item.uFileKind, "uFileKind", number) + '\n';
  }
  std::cout << out << std::flush;
  return 0;
}

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(kSeparator, start);
    fields.emplace_back(line.substr(start, end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

std::string ReadText(const std::string& utf8, std::string_view property, int line_number) {
  return TerminalTextToCp949(utf8,
                             "line " + std::to_string(line_number) + ": " + std::string(property));
}

double ReadSize(const std::string& text, int line_number) {
  double size = 0;
  const std::from_chars_result result =
      std::from_chars(text.data(), text.data() + text.size(), size);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(size)) {
    throw ToolError("line " + std::to_string(line_number) + ": uFileSize \"" + text +
                    "\" is not a number");
  }
  return size;
}

TUpFileItems ReadItems(std::istream& in) {
  TUpFileItems items;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> fields = SplitFields(line);
    if (fields.size() != kFieldCount) {
      throw ToolError("line " + std::to_string(number) + ": " + std::to_string(fields.size()) +
                      " fields, expected " + std::to_string(kFieldCount) + " separated by \"|\"");
    }
    TUpFileItem& item = items.Add();
    item.uType = ReadText(fields[0], "uType", number);
    item.uDir = ReadText(fields[1], "uDir", number);
    item.uFileName = ReadText(fields[2], "uFileName", number);
    item.uFileVer = ReadText(fields[3], "uFileVer", number);
    item.uFileSize = ReadSize(fields[4], number);
    item.uFileKind = ReadText(fields[5], "uFileKind", number);
  }
  return items;
}

int Write(const std::string& path) {
  TUpFile list;
  list.Items = ReadItems(std::cin);
  // The programs save their lists under the full path they were given.
  list.FileName = std::filesystem::absolute(path).lexically_normal().string();
  list.SaveToFile();

  // A save reports nothing, so read the file back to know it was written.
  TUpFile check;
  check.FileName = list.FileName;
  try {
    check.LoadFromFileChecked();
  } catch (const std::exception&) {
    throw ToolError("could not write " + path);
  }
  if (check.Items != list.Items) throw ToolError("could not write " + path);
  return 0;
}

int Run(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string_view command = argv[1];
  if (command == "show") return Show(argv[2]);
  if (command == "write") return Write(argv[2]);
  return Usage();
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::RunToolMain("qmx-uplist", qmx::Run, argc, argv, qmx::kErrorExit);
}
