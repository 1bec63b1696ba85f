// qmxc: sends one request to the database server as a desktop client does
// and shows the reply: its status, its fields and the tables of its result
// file. Texts are UTF-8 on the terminal and code page 949 on the wire.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/db_client.h"
#include "common/field_list.h"
#include "common/memory_table.h"
#include "common/memory_table_stream.h"
#include "common/rec_class.h"

namespace qmx {
namespace {

constexpr int kReplyExit = 0;
constexpr int kNoReplyExit = 1;
constexpr int kUsageExit = 2;
constexpr int kConnectExit = 3;
constexpr int kFileExit = 4;

constexpr std::string_view kUsage =
    "usage: qmxc [--host H] [--port P] [--timeout S] CMD PROC [name=value ...]\n"
    "            [--fields-stdin] [--upload FILE] [--out FILE]\n"
    "Sends one request to the database server (DsQMX) and shows its reply.\n"
    "  CMD PROC       the request family (DBUse, DBCreate, DBTransfer, DBUseIsam) and\n"
    "                 the operation\n"
    "  name=value     the request's fields (UTF-8), sent in the order given; the value\n"
    "                 may hold \"=\" but no line break; \"name=\" sends nothing\n"
    "  --host H       the server's address (default 127.0.0.1)\n"
    "  --port P       its port (default: the setting DsPort, else 6719)\n"
    "  --timeout S    seconds for the whole exchange, fractions allowed (default 30)\n"
    "  --fields-stdin also read name=value lines from standard input, after those of\n"
    "                 the command line: the way to send a password, which a command\n"
    "                 line would show to every user of the machine\n"
    "  --upload FILE  send the file's bytes as the request's upload block\n"
    "  --out FILE     save the raw result file to FILE instead of showing it\n"
    "Prints the reply's status, its fields and every table of its result file. A\n"
    "result file that holds no tables (a stored file) is only saved, with --out.\n"
    "Exit status:\n"
    "  0  a reply arrived, whatever its status\n"
    "  1  no whole reply: the time limit passed, the connection closed, the answer\n"
    "     was no reply line, or its result file was too large to accept\n"
    "  2  bad arguments\n"
    "  3  no connection to the server\n"
    "  4  a file could not be read or written (--upload, --out, the settings file)\n";

constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;
constexpr std::string_view kStreamSignature = "Ver";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  bool help = false;
  std::string host = "127.0.0.1";
  std::optional<int> port;
  double timeout_seconds = 30;
  std::string cmd;
  std::string proc;
  FieldList fields;
  bool fields_from_stdin = false;
  std::optional<std::string> upload_path;
  std::optional<std::string> out_path;
};

// ---- arguments -------------------------------------------------------------

std::string ToCp949(std::string_view utf8, std::string_view what) {
  try {
    return Utf8ToCp949(utf8);
  } catch (const CodePageError&) {
    throw UsageError(std::string(what) + " is not UTF-8 or has no code page 949 form");
  }
}

// Cmd and Proc travel unescaped, so they cannot hold the line's own marks.
std::string WireWord(std::string_view utf8, std::string_view what) {
  if (utf8.find_first_of("#?\r\n") != std::string_view::npos) {
    throw UsageError(std::string(what) + " must not hold \"#\", \"?\" or a line break");
  }
  return ToCp949(utf8, what);
}

void AddField(FieldList& fields, std::string_view argument) {
  const size_t equals = argument.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    throw UsageError("\"" + std::string(argument) + "\" is not name=value");
  }
  if (argument.find_first_of("\r\n") != std::string_view::npos) {
    throw UsageError("field " + std::string(argument.substr(0, equals)) +
                     ": a value with a line break cannot be sent in a field list");
  }
  const std::string what = "field " + std::string(argument.substr(0, equals));
  fields.Set(ToCp949(argument.substr(0, equals), what), ToCp949(argument.substr(equals + 1), what));
}

int ParsePort(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
    throw UsageError("--port wants a number from 1 to 65535, not \"" + std::string(text) + "\"");
  }
  return port;
}

double ParseTimeout(std::string_view text) {
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0) ||
      seconds > kMaxTimeoutSeconds) {
    throw UsageError("--timeout wants seconds above 0 and at most a day, not \"" +
                     std::string(text) + "\"");
  }
  return seconds;
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  std::vector<std::string_view> words;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
    if (!argument.starts_with("--")) {
      words.push_back(argument);
      continue;
    }
    if (argument == "--fields-stdin") {
      options.fields_from_stdin = true;
      continue;
    }
    if (i + 1 == argc) throw UsageError(std::string(argument) + " wants a value");
    const std::string_view value = argv[++i];
    if (argument == "--host") {
      options.host = value;
    } else if (argument == "--port") {
      options.port = ParsePort(value);
    } else if (argument == "--timeout") {
      options.timeout_seconds = ParseTimeout(value);
    } else if (argument == "--upload") {
      options.upload_path = value;
    } else if (argument == "--out") {
      options.out_path = value;
    } else {
      throw UsageError("unknown option " + std::string(argument));
    }
  }
  if (words.size() < 2) throw UsageError("CMD and PROC are needed");
  options.cmd = WireWord(words[0], "CMD");
  options.proc = WireWord(words[1], "PROC");
  for (size_t i = 2; i < words.size(); ++i) AddField(options.fields, words[i]);
  if (options.fields_from_stdin) {
    for (std::string line; std::getline(std::cin, line);) {
      if (line.ends_with('\r')) line.pop_back();
      if (!line.empty()) AddField(options.fields, line);
    }
  }
  return options;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.is_open() || in.bad()) throw FileError("cannot read " + path);
  return content;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw FileError("cannot write " + path);
}

// ---- texts for the terminal ------------------------------------------------

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string HexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}

// A damaged text still shows: each character that has no UTF-8 form is
// written as its bytes in hex.
std::string Cp949ToUtf8Tolerant(std::string_view cp949) {
  try {
    return Cp949ToUtf8(cp949);
  } catch (const CodePageError&) {
  }
  std::string out;
  for (size_t i = 0; i < cp949.size();) {
    const size_t length =
        static_cast<unsigned char>(cp949[i]) >= 0x81 && i + 1 < cp949.size() ? 2 : 1;
    const std::string_view character = cp949.substr(i, length);
    i += length;
    try {
      out += Cp949ToUtf8(character);
    } catch (const CodePageError&) {
      for (char byte : character) out += HexByte(static_cast<unsigned char>(byte));
    }
  }
  return out;
}

enum class LineBreaks { kKeep, kEscape };

// Control characters shown as escapes, so that one value stays on its line.
std::string EscapeControls(std::string_view utf8, LineBreaks breaks) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (breaks == LineBreaks::kKeep && c == '\n') {
      out += c;
    } else if (breaks == LineBreaks::kKeep && c == '\r') {
      // CR LF and a lone CR both end a line on the terminal.
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += HexByte(byte);
    }
  }
  return out;
}

std::string Readable(std::string_view cp949, LineBreaks breaks) {
  std::string text(cp949);
  if (breaks == LineBreaks::kKeep) {
    // A lone CR is a line break of its own.
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
      if (at + 1 == text.size() || text[at + 1] != '\n') text[at] = '\n';
    }
  }
  return EscapeControls(Cp949ToUtf8Tolerant(text), breaks);
}

// Terminal columns: Hangul, CJK and full-width forms take two.
bool IsWide(char32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

size_t DisplayWidth(std::string_view utf8) {
  size_t width = 0;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    width += IsWide(code) ? 2 : 1;
  }
  return width;
}

// ---- values ----------------------------------------------------------------

std::string ShortestNumber(double value) {
  char text[64];
  const auto result = std::to_chars(std::begin(text), std::end(text), value);
  return std::string(text, result.ptr);
}

std::string TimeText(int32_t ms_of_day) {
  char text[32];
  const int seconds = ms_of_day / 1000;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  std::string out = text;
  if (ms_of_day % 1000 != 0) {
    std::snprintf(text, sizeof text, ".%03d", ms_of_day % 1000);
    out += text;
  }
  return out;
}

std::string WideTextToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    const bool pair = code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    // A lone surrogate has no UTF-8 form.
    AppendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? U'\uFFFD' : code);
  }
  return out;
}

std::string HexBytes(std::string_view bytes) {
  std::string out = "0x";
  for (char byte : bytes) out += HexByte(static_cast<unsigned char>(byte)).substr(2);
  return out;
}

std::string FormatValue(const MemoryTable& table, size_t row, size_t field) {
  if (table.IsNull(row, field)) return "NULL";
  switch (table.Fields()[field].type) {
    case FieldType::kText:
    case FieldType::kMemo:
      return Readable(table.GetText(row, field), LineBreaks::kEscape);
    case FieldType::kWideText:
      return EscapeControls(WideTextToUtf8(table.GetWideText(row, field)), LineBreaks::kEscape);
    case FieldType::kSmallInt:
    case FieldType::kInteger:
    case FieldType::kWord:
    case FieldType::kAutoIncrement:
    case FieldType::kLargeInt:
      return std::to_string(table.GetInt(row, field));
    case FieldType::kBoolean:
      return table.GetBool(row, field) ? "True" : "False";
    case FieldType::kFloat:
    case FieldType::kCurrency:
      return ShortestNumber(table.GetDouble(row, field));
    case FieldType::kBcd:
    case FieldType::kFormattedBcd:
      return table.GetDecimal(row, field);
    case FieldType::kDate:
      return FormatDateText(table.GetDate(row, field));
    case FieldType::kTime:
      return TimeText(table.GetTime(row, field));
    case FieldType::kDateTime:
    case FieldType::kTimestamp:
      return FormatDateTimeText(table.GetDateTime(row, field), true);
    case FieldType::kBlob:
    case FieldType::kGraphic:
    case FieldType::kFormattedMemo:
    case FieldType::kOleObject:
    case FieldType::kDbaseOleObject:
    case FieldType::kTypedBinary:
      return "(" + std::to_string(table.GetBlob(row, field).size()) + " bytes)";
  }
  return HexBytes(table.RawValue(row, field));
}

// A value outside what its form allows (a date past 9999, a broken decimal)
// still shows, as its bytes.
std::string ShowValue(const MemoryTable& table, size_t row, size_t field) {
  try {
    return FormatValue(table, row, field);
  } catch (const std::exception&) {
    return HexBytes(table.RawValue(row, field));
  }
}

// ---- tables ----------------------------------------------------------------

std::string PadTo(const std::string& cell, size_t width) {
  return cell + std::string(width - DisplayWidth(cell), ' ');
}

std::string JoinRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths,
                    std::string_view separator) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += separator;
    line += i + 1 < cells.size() ? PadTo(cells[i], widths[i]) : cells[i];
  }
  return line + '\n';
}

std::string TableText(const MemoryTable& table) {
  std::vector<std::vector<std::string>> rows;
  rows.emplace_back();
  for (const MemoryField& field : table.Fields()) rows[0].push_back(field.name);
  for (size_t row = 0; row < table.RowCount(); ++row) {
    std::vector<std::string>& cells = rows.emplace_back();
    for (size_t field = 0; field < table.FieldCount(); ++field) {
      cells.push_back(ShowValue(table, row, field));
    }
  }
  std::vector<size_t> widths(table.FieldCount(), 0);
  for (const std::vector<std::string>& cells : rows) {
    for (size_t i = 0; i < cells.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
    }
  }
  std::vector<std::string> rule;
  for (size_t width : widths) rule.push_back(std::string(width, '-'));
  std::string text = JoinRow(rows[0], widths, " | ") + JoinRow(rule, widths, "-+-");
  for (size_t i = 1; i < rows.size(); ++i) text += JoinRow(rows[i], widths, " | ");
  return text;
}

// ---- result file -----------------------------------------------------------

struct Section {
  std::string name;
  size_t bytes = 0;
  MemoryTable table;
};

// A section as the server writes it: a memory-table stream with its
// signature, readable to its end.
std::optional<MemoryTable> TableOf(std::string_view bytes) {
  if (!bytes.starts_with(kStreamSignature)) return std::nullopt;
  try {
    return ReadMemoryTableStream(bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The reply names each section's size on a name=size line, in the order of
// the sections, among fields of its own that may be numbers too. The lines
// that name the sections are those whose sizes, in the reply's order, cut the
// whole result file into tables.
class SectionFinder {
 public:
  SectionFinder(const FieldList& reply, std::string_view file) : file_(file) {
    for (const std::string& line : reply.Lines()) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos || equals == 0) continue;
      const std::string_view value = std::string_view(line).substr(equals + 1);
      uint64_t size = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
      if (error == std::errc() && end == value.data() + value.size() && size > 0) {
        candidates_.push_back({line.substr(0, equals), size});
      }
    }
  }

  std::optional<std::vector<Section>> Find() {
    if (file_.empty() || !Search(0, 0)) return std::nullopt;
    return std::move(chosen_);
  }

 private:
  bool Search(size_t from, size_t position) {
    if (position == file_.size()) return true;
    if (dead_ends_.contains({from, position})) return false;
    for (size_t i = from; i < candidates_.size(); ++i) {
      const uint64_t size = candidates_[i].size;
      if (size > file_.size() - position || bad_pieces_.contains({position, size})) continue;
      std::optional<MemoryTable> table = TableOf(file_.substr(position, size));
      if (!table) {
        bad_pieces_.insert({position, size});
        continue;
      }
      chosen_.push_back({candidates_[i].name, size, std::move(*table)});
      if (Search(i + 1, position + size)) return true;
      chosen_.pop_back();
    }
    dead_ends_.insert({from, position});
    return false;
  }

  struct Candidate {
    std::string name;
    uint64_t size;
  };

  std::string_view file_;
  std::vector<Candidate> candidates_;
  std::vector<Section> chosen_;
  std::set<std::pair<size_t, size_t>> dead_ends_;     // (candidate, position)
  std::set<std::pair<size_t, uint64_t>> bad_pieces_;  // (position, size)
};

// The named sections; else the whole file as one table; else nothing, for
// a stored file.
std::optional<std::vector<Section>> SectionsOf(const FieldList& reply, std::string_view file) {
  if (std::optional<std::vector<Section>> named = SectionFinder(reply, file).Find()) return named;
  std::optional<MemoryTable> whole = TableOf(file);
  if (!whole) return std::nullopt;
  std::vector<Section> sections;
  sections.push_back({"", file.size(), std::move(*whole)});
  return sections;
}

std::string Plural(size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string ResultText(const DbReply& reply, const Options& options) {
  const std::string& file = reply.result_file;
  if (options.out_path) {
    WriteWholeFile(*options.out_path, file);
    return "result file: " + Plural(file.size(), "byte") + ", saved to " + *options.out_path + "\n";
  }
  if (file.empty()) return "result file: none\n";
  const std::optional<std::vector<Section>> sections =
      SectionsOf(FieldList::FromText(reply.text), file);
  if (!sections) {
    return "result file: " + Plural(file.size(), "byte") +
           ", not tables (a stored file); save it with --out FILE\n";
  }
  std::string text = "result file: " + Plural(file.size(), "byte") + " in " +
                     Plural(sections->size(), "table") + "\n";
  for (size_t i = 0; i < sections->size(); ++i) {
    const Section& section = (*sections)[i];
    const std::string name =
        section.name.empty() ? std::to_string(i + 1) : Readable(section.name, LineBreaks::kEscape);
    text += "\ntable " + name + ": " + Plural(section.table.RowCount(), "row") + ", " +
            Plural(section.bytes, "byte") + "\n" + TableText(section.table);
  }
  return text;
}

// A field list holds name=value lines; a reply that holds other lines (a
// plain list, a message) is shown as it is.
bool IsFieldList(const FieldList& list) {
  for (const std::string& line : list.Lines()) {
    if (line.find('=') == std::string::npos || line.starts_with('=')) return false;
  }
  return true;
}

std::string ReplyText(const DbReply& reply) {
  std::string text = "status: " + Readable(reply.status, LineBreaks::kEscape) + "\n";
  const FieldList fields = FieldList::FromText(reply.text);
  if (fields.Empty()) return text + "fields: none\n";
  if (!IsFieldList(fields)) {
    return text + "text:\n" + Readable(reply.text, LineBreaks::kKeep) + "\n";
  }
  text += "fields:\n";
  for (const std::string& line : fields.Lines()) {
    text += "  " + Readable(line, LineBreaks::kEscape) + "\n";
  }
  return text;
}

// ---- the exchange ----------------------------------------------------------

int Exchange(const Options& options) {
  DbRequest request{options.cmd, options.proc, options.fields.Text(), ""};
  if (options.upload_path) request.upload = ReadWholeFile(*options.upload_path);
  int port = 0;
  try {
    port = options.port ? *options.port : RecClass().DbServerPort();
  } catch (const std::exception& error) {
    throw FileError(std::string("cannot read the settings: ") + error.what());
  }
  const auto time_limit = std::chrono::round<std::chrono::milliseconds>(
      std::chrono::duration<double>(options.timeout_seconds));
  DbClient client(options.host, port, {.time_limit = time_limit});
  const DbReply reply = client.Exchange(request);

  switch (reply.outcome) {
    case DbOutcome::kReply:
      std::cout << ReplyText(reply) << ResultText(reply, options) << std::flush;
      return kReplyExit;
    case DbOutcome::kResultTooLarge:
      std::cout << ReplyText(reply) << std::flush;
      std::cerr << "qmxc: " << reply.error << '\n';
      return kNoReplyExit;
    case DbOutcome::kConnectFailed:
      std::cerr << "qmxc: " << reply.error << '\n';
      return kConnectExit;
    case DbOutcome::kTimedOut:
    case DbOutcome::kClosed:
    case DbOutcome::kNotAReply:
      break;
  }
  std::cerr << "qmxc: " << reply.error << '\n';
  return kNoReplyExit;
}

int Run(int argc, char** argv) {
  try {
    const Options options = ParseArguments(argc, argv);
    if (options.help) {
      std::cout << kUsage;
      return kReplyExit;
    }
    return Exchange(options);
  } catch (const UsageError& error) {
    std::cerr << "qmxc: " << error.what() << '\n' << kUsage;
    return kUsageExit;
  } catch (const FileError& error) {
    std::cerr << "qmxc: " << error.what() << '\n';
    return kFileExit;
  }
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  try {
    return qmx::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "qmxc: " << error.what() << '\n';
    return qmx::kNoReplyExit;
  }
}
