// qmxc's command line: the request to send (Cmd, Proc and fields, already in
// code page 949) and how to send it.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "tools/tool_arguments.h"

namespace qmx {

// A command-line text (UTF-8) as code page 949; UsageError naming `what`
// when it has no such form.
std::string ArgumentToCp949(std::string_view utf8, std::string_view what);
// The value of --port: 1 to 65535; UsageError otherwise.
int PortArgument(std::string_view text);

struct QmxcOptions {
  bool help = false;
  std::string host = "127.0.0.1";
  std::optional<int> port;  // none: the setting DsPort
  double timeout_seconds = 30;
  std::string cmd;
  std::string proc;
  FieldList fields;
  bool fields_from_stdin = false;
  std::optional<std::string> upload_path;
  // A tab-separated text to send as an uploaded memory table instead.
  std::optional<std::string> upload_table_path;
  std::optional<std::string> out_path;
};

// `arguments` come without the program's name. With --fields-stdin the
// name=value lines of `field_lines` follow those of the command line. Stops
// at --help with only `help` set. Throws UsageError.
QmxcOptions ParseQmxcArguments(std::span<const std::string_view> arguments,
                               std::istream& field_lines);

}  // namespace qmx
