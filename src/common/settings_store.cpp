/*
 * Reads and rewrites an INI file of named sections, and holds the text parsers that turn its
 * values into numbers, flags and lists. A read loads the whole file, splits it into lines and
 * collects the entries of one section. A write checks its arguments, takes a process-wide lock,
 * loads the file, changes or adds one line in memory and swaps the new file in by a rename.
 * Readers take no lock: the rename lets them open either the old file or the new one. No content
 * is kept between calls, so each read sees the file as it is then.
 */
#include "common/settings_store.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>

#include "common/guid.h"

namespace qmx {
namespace fs = std::filesystem;
namespace {

constexpr char kDefaultStorePath[] = "/etc/tarvo/registry.ini";
// Far above any real settings file; keeps a damaged or hostile file from
// taking unbounded memory.
constexpr size_t kMaxStoreBytes = 1 << 20;

// Changes only the bytes 'A' to 'Z', whatever the locale, so the duplicate check in
// ReadSettingsSection does not depend on the machine's language.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  // Text of blanks alone ends here; otherwise `substr` would be called with npos and throw.
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Turns "\QMB" into "QMB"; a name without the backslash passes unchanged, and only one backslash
// is removed.
std::string_view SectionOfSubkey(std::string_view subkey) {
  return subkey.starts_with('\\') ? subkey.substr(1) : subkey;
}

bool IsRefused(const std::error_code& ec) {
  return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

void ThrowIfRefused(const std::error_code& ec) {
  if (IsRefused(ec))
    throw SettingsError("access to the settings store is refused: " + ec.message());
}

// The file's bytes; nullopt when it does not exist.
std::optional<std::string> LoadStore(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  // Tested before `ec`, because a missing file can set `ec` too, and that case is a normal empty
  // store, not an error.
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (ec) throw SettingsError("the settings store cannot be reached: " + ec.message());
  if (!fs::is_regular_file(status)) throw SettingsError("the settings store is not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SettingsError("the settings store cannot be opened for reading");
  // Room for one byte over the limit: a file that fills it is known to be too large without
  // reading the rest. A shorter file ends the read with eof and fail but not bad, so the `bad()`
  // test below reports real read errors only.
  std::string content(kMaxStoreBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (in.bad()) throw SettingsError("the settings store cannot be read");
  content.resize(static_cast<size_t>(in.gcount()));
  if (content.size() > kMaxStoreBytes) throw SettingsError("the settings store is too large");
  return content;
}

std::vector<std::string> SplitLines(std::string_view content) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final line break adds no empty line, while empty lines in between are kept: "a\n\nb\n" gives
  // "a", "" and "b".
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    // Files with CR LF endings are read alike; WithSetting writes each line back with LF alone.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// The name inside "[name]"; nullopt for a line that is no section header.
std::optional<std::string_view> SectionHeader(std::string_view line) {
  line = TrimBlanks(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return TrimBlanks(line.substr(1, line.size() - 2));
}

// Both members are views into the line they were parsed from, so an Entry must not be used after
// that line changes.
struct Entry {
  std::string_view name;
  std::string_view value;
};

// "Name=Value"; the name is trimmed, the value kept byte for byte. Comments
// (";" or "#") and lines without "=" are no entries.
std::optional<Entry> EntryOf(std::string_view line) {
  size_t eq = line.find('=');
  // The first "=" divides the line, so "a=b=c" is the name "a" with the value "b=c".
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view name = TrimBlanks(line.substr(0, eq));
  if (name.empty() || name.front() == ';' || name.front() == '#') return std::nullopt;
  return Entry{name, line.substr(eq + 1)};
}

// Calls `visit(index, entry)` for every entry of the named section, in file
// order, including repeated blocks of the same section.
template <typename Visit>
void ForEachEntry(const std::vector<std::string>& lines, std::string_view section, Visit visit) {
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Headers are tested first, so "[x=y]" opens a section and is no entry. Any header ends the
    // section before it, and lines ahead of the first header belong to none.
    if (std::optional<std::string_view> header = SectionHeader(lines[i])) {
      inside = EqualsIgnoreAsciiCase(*header, section);
    } else if (inside) {
      if (std::optional<Entry> entry = EntryOf(lines[i])) visit(i, *entry);
    }
  }
}

// Where a new entry of `section` goes: after the last entry or comment of its
// first block; nullopt when the section is absent.
std::optional<size_t> InsertPosition(const std::vector<std::string>& lines,
                                     std::string_view section) {
  // For the lines "[A]", "x=1", "" and "[B]", the position goes from 1 to 2, the blank line leaves
  // it alone and "[B]" ends the search. The new entry lands below "x=1", and the blank line still
  // divides the sections.
  std::optional<size_t> position;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::optional<std::string_view> header = SectionHeader(lines[i])) {
      if (position) break;
      if (EqualsIgnoreAsciiCase(*header, section)) position = i + 1;
    } else if (position && !TrimBlanks(lines[i]).empty()) {
      position = i + 1;
    }
  }
  return position;
}

// Replaces the first entry of that name, else adds one to the section's first block, else appends
// a new section. Taking the first match agrees with ReadSettingsSection, where later duplicates
// are ignored; a changed later line would never be read.
std::string WithSetting(std::string_view content, std::string_view section, std::string_view name,
                        std::string_view text) {
  std::vector<std::string> lines = SplitLines(content);
  std::string line = std::string(name) + "=" + std::string(text);
  std::optional<size_t> existing;
  // Only the index is noted here; the line is changed after the walk, because the entries passed
  // to the callback are views into `lines`.
  ForEachEntry(lines, section, [&](size_t index, const Entry& entry) {
    if (!existing && EqualsIgnoreAsciiCase(entry.name, name)) existing = index;
  });
  if (existing) {
    lines[*existing] = std::move(line);
  } else if (std::optional<size_t> position = InsertPosition(lines, section)) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*position), std::move(line));
  } else {
    if (!lines.empty() && !TrimBlanks(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(std::move(line));
  }
  std::string result;
  for (const std::string& each : lines) result += each + "\n";
  return result;
}

bool HoldsLineBreak(std::string_view text) {
  // The length 3 is given because a view built from the literal alone would stop at the NUL and
  // leave it out of the search.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Refuses what the parser would read back differently: a "=" in a name would move the split, a
// leading ";" or "#" would make the line a comment, a leading "[" could make it a header, and
// outer blanks would be trimmed off. A value may hold anything but a line break or NUL, since it
// runs to the end of its line.
void CheckWritable(std::string_view section, std::string_view name, std::string_view text) {
  if (section.empty() || HoldsLineBreak(section) || section.find(']') != std::string_view::npos) {
    throw SettingsError("a settings subkey must be a plain name");
  }
  if (name.empty() || HoldsLineBreak(name) || name.find('=') != std::string_view::npos ||
      TrimBlanks(name) != name || name.front() == '[' || name.front() == ';' ||
      name.front() == '#') {
    throw SettingsError("a setting name must be a plain name");
  }
  if (HoldsLineBreak(text)) throw SettingsError("a setting value cannot hold a line break");
}

// Writes `content` to a fresh file beside `path`, restricted to its owner
// before any byte goes in, and renames it over `path`.
void ReplaceStore(const fs::path& path, const std::string& content) {
  std::string unique = NewGuidText();
  // The temporary file lies in the same folder so that the rename stays within one file system and
  // replaces the target in one step.
  fs::path temp = path;
  temp.replace_filename("." + path.filename().string() + "." + unique.substr(1, 36) + ".tmp");
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      ThrowIfRefused(std::error_code(errno, std::generic_category()));
      return;
    }
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (!ec) {
      out.write(content.data(), static_cast<std::streamsize>(content.size()));
      // Closed explicitly because buffered bytes may reach the disk only now; a full disk then
      // shows in the stream's state and stops the rename.
      out.close();
      if (!out) ec = std::make_error_code(std::errc::io_error);
    }
  }
  if (!ec) fs::rename(temp, path, ec);
  if (!ec) return;
  // A separate code keeps the first failure in `ec` for the message, whatever the removal reports.
  std::error_code ignored;
  fs::remove(temp, ignored);
  ThrowIfRefused(ec);
  throw SettingsError("the settings store could not be written: " + ec.message());
}

// Read-modify-write must not interleave between threads of one process.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

fs::path SettingsFilePath() {
  // A variable that is set but empty counts as unset. It is looked up on each call.
  const char* path = std::getenv("TARVO_REGISTRY");
  return path != nullptr && *path != '\0' ? fs::path(path) : fs::path(kDefaultStorePath);
}

FieldList ReadSettingsSection(std::string_view section) {
  FieldList values;
  std::optional<std::string> content = LoadStore(SettingsFilePath());
  if (!content) return values;
  std::set<std::string> seen;
  // The first line with a name counts, even when its value is empty.
  ForEachEntry(SplitLines(*content), section, [&](size_t, const Entry& entry) {
    // The insert must run before the test for an empty value: "Port=" followed by "port=3306" then
    // yields no value at all, and the caller's default applies.
    if (!seen.insert(LowerAscii(entry.name)).second || entry.value.empty()) return;
    values.AddLine(std::string(entry.name) + "=" + std::string(entry.value));
  });
  return values;
}

std::string ReadSetting(std::string_view name, std::string_view subkey) {
  return ReadSettingsSection(SectionOfSubkey(subkey)).Get(name);
}

void WriteSetting(std::string_view name, std::string_view text, std::string_view subkey) {
  std::string_view section = SectionOfSubkey(subkey);
  CheckWritable(section, name, text);
  // Taken before the load, not just before the write; otherwise two threads could start from the
  // same content and the later one would drop the other's change.
  std::lock_guard lock(WriteMutex());
  fs::path path = SettingsFilePath();
  std::optional<std::string> content = LoadStore(path);
  // Reached only when the file does not exist. create_directory reports no error for a folder that
  // is already there.
  if (!content && path.has_parent_path()) {
    std::error_code ec;
    fs::create_directory(path.parent_path(), ec);
    if (ec) {
      ThrowIfRefused(ec);
      return;  // no place for the store: skipped, as for a key that cannot be created
    }
  }
  ReplaceStore(path, WithSetting(content.value_or(""), section, name, text));
}

std::optional<int64_t> ParseIntegerText(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // The first test catches empty text and overflow, the second anything after the digits.
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" give nullopt.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The fallback is not held to the range, which lets OptionalWord pass -1 as a marker.
int64_t IntegerSetting(std::string_view text, int64_t fallback, int64_t low, int64_t high) {
  std::optional<int64_t> value = ParseIntegerText(text);
  return value && *value >= low && *value <= high ? *value : fallback;
}

int PortSetting(std::string_view text, int fallback) {
  return static_cast<int>(IntegerSetting(text, fallback, 1, 65535));
}

// The digits are inspected but never converted, so a number of any length works. "-1" is true,
// "000" is false, and "12x" is false because of its last character.
bool ParseBooleanText(std::string_view text) {
  if (EqualsIgnoreAsciiCase(text, "True")) return true;
  std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty()) return false;
  bool nonzero = false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    nonzero = nonzero || c != '0';
  }
  return nonzero;
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> items;
  // With "a,,b," the empty piece between the commas is skipped and the last comma leaves empty
  // text, so the result is "a" and "b".
  while (!text.empty()) {
    size_t end = text.find(separator);
    std::string_view item = text.substr(0, end);
    if (!item.empty()) items.emplace_back(item);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return items;
}

}  // namespace qmx
