/*
 * Parses the client's command line into QmxcOptions, converting the command words and fields from
 * UTF-8 to code page 949. ForEachToolArgument hands options to a callback and collects the other
 * arguments in `words`: first CMD, then PROC, then name=value fields. Fields from the input stream
 * are added last, by the same AddField. Bad input found here ends in a UsageError, including text
 * that cannot be converted.
 */
#include "tools/qmxc_options.h"

#include <charconv>
#include <istream>
#include <vector>

#include "tools/terminal_text.h"

namespace qmx {
namespace {

constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;

// Cmd and Proc travel unescaped, so they cannot hold the line's own marks.
std::string WireWord(std::string_view utf8, std::string_view what) {
  // Tested on the UTF-8 text, before conversion; each of these marks is a single byte there and
  // cannot be part of a longer character.
  if (utf8.find_first_of("#?\r\n") != std::string_view::npos) {
    throw UsageError(std::string(what) + " must not hold \"#\", \"?\" or a line break");
  }
  return ArgumentToCp949(utf8, what);
}

void AddField(FieldList& fields, std::string_view argument) {
  // Only the first "=" divides, so "a=b=c" sets a to "b=c" and "a=" sets it to an empty value. An
  // empty name is refused.
  const size_t equals = argument.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    throw UsageError("\"" + std::string(argument) + "\" is not name=value");
  }
  // The whole argument is searched, so a line break in the name is refused as well.
  if (argument.find_first_of("\r\n") != std::string_view::npos) {
    throw UsageError("field " + std::string(argument.substr(0, equals)) +
                     ": a value with a line break cannot be sent in a field list");
  }
  const std::string what = "field " + std::string(argument.substr(0, equals));
  fields.Set(ArgumentToCp949(argument.substr(0, equals), what),
             ArgumentToCp949(argument.substr(equals + 1), what));
}

double ParseTimeout(std::string_view text) {
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The end check refuses trailing text such as "5s". Writing !(seconds > 0) instead of seconds <=
  // 0 also refuses NaN, for which every comparison is false; infinity fails the upper limit.
  if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0) ||
      seconds > kMaxTimeoutSeconds) {
    throw UsageError("--timeout wants seconds above 0 and at most a day, not \"" +
                     std::string(text) + "\"");
  }
  return seconds;
}

}  // namespace

int PortArgument(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // A number too large for int comes back as an error code and is refused like any other. Zero is
  // refused too, since a client needs a real port to connect to.
  if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
    throw UsageError("--port wants a number from 1 to 65535, not \"" + std::string(text) + "\"");
  }
  return port;
}

// Changes only the type of the error, so that callers have a single exception to handle for a bad
// command line; `what` names the argument in the message.
std::string ArgumentToCp949(std::string_view utf8, std::string_view what) {
  try {
    return TerminalTextToCp949(utf8, what);
  } catch (const TerminalTextError& error) {
    throw UsageError(error.what());
  }
}

QmxcOptions ParseQmxcArguments(std::span<const std::string_view> arguments,
                               std::istream& field_lines) {
  QmxcOptions options;
  std::vector<std::string_view> words;
  const bool run = ForEachToolArgument(arguments, words, {"--fields-stdin"},
                                       [&](std::string_view name, std::string_view value) {
                                         if (name == "--fields-stdin") {
                                           options.fields_from_stdin = true;
                                         } else if (name == "--host") {
                                           options.host = value;
                                         } else if (name == "--port") {
                                           options.port = PortArgument(value);
                                         } else if (name == "--timeout") {
                                           options.timeout_seconds = ParseTimeout(value);
                                         } else if (name == "--upload") {
                                           options.upload_path = value;
                                         } else if (name == "--upload-table") {
                                           options.upload_table_path = value;
                                         } else if (name == "--out") {
                                           options.out_path = value;
                                         } else {
                                           // False reports that the name is not one of this tool's
                                           // options.
                                           return false;
                                         }
                                         return true;
                                       });
  // Returns before the checks below, so that help needs neither CMD nor PROC and the input stream
  // is left unread.
  if (!run) {
    options.help = true;
    return options;
  }
  if (options.upload_path && options.upload_table_path) {
    throw UsageError("--upload and --upload-table cannot both give the upload");
  }
  // Checked before words[0] and words[1] are used.
  if (words.size() < 2) throw UsageError("CMD and PROC are needed");
  options.cmd = WireWord(words[0], "CMD");
  options.proc = WireWord(words[1], "PROC");
  for (size_t i = 2; i < words.size(); ++i) AddField(options.fields, words[i]);
  if (options.fields_from_stdin) {
    // The stream is read to its end, and only when --fields-stdin was given. The CR of a CR LF has
    // to go first, as AddField would refuse it; a line left empty is skipped.
    for (std::string line; std::getline(field_lines, line);) {
      if (line.ends_with('\r')) line.pop_back();
      if (!line.empty()) AddField(options.fields, line);
    }
  }
  return options;
}

}  // namespace qmx
