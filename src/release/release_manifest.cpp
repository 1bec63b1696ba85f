#include "release/release_manifest.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string>
#include <utility>

namespace qmx {
namespace {

// Longer paths and names than any file system of ours takes are refused
// before they reach one.
constexpr size_t kMaxPathBytes = 1024;
constexpr size_t kMaxNameBytes = 255;
// A text in an error message is cut here when it cannot be shown as it is.
constexpr size_t kShownTextBytes = 80;
constexpr size_t kSha256HexLength = 64;
// The most digits a uint64_t takes.
constexpr size_t kMaxSizeDigits = 20;

// A UTF-8 sequence's length, the value bits of its first byte and the
// least code point that needs that length (shorter forms are refused).
struct Utf8Lead {
  size_t length;
  char32_t value_bits;
  char32_t minimum;
};

bool ReadUtf8Lead(unsigned char byte, Utf8Lead& lead) {
  if (byte < 0x80)
    lead = {1, byte, 0};
  else if ((byte & 0xE0) == 0xC0)
    lead = {2, byte & 0x1Fu, 0x80};
  else if ((byte & 0xF0) == 0xE0)
    lead = {3, byte & 0x0Fu, 0x800};
  else if ((byte & 0xF8) == 0xF0)
    lead = {4, byte & 0x07u, 0x10000};
  else
    return false;
  return true;
}

bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// Well-formed UTF-8 without control characters (C0, DEL and C1), so that
// a path neither breaks a manifest line nor steers a terminal.
bool IsPrintableUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    Utf8Lead lead;
    if (!ReadUtf8Lead(static_cast<unsigned char>(text[at]), lead)) return false;
    if (text.size() - at < lead.length) return false;
    char32_t code_point = lead.value_bits;
    for (size_t i = 1; i < lead.length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (next & 0x3Fu);
    }
    if (code_point < lead.minimum || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF) || IsControl(code_point)) {
      return false;
    }
    at += lead.length;
  }
  return true;
}

// A text from a manifest as an error message may show it: unchanged when it
// is fit for a terminal, else its first bytes with everything but printable
// ASCII written as \xNN.
std::string Shown(std::string_view text) {
  if (text.size() <= kMaxPathBytes && IsPrintableUtf8(text)) return std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (char c : text.substr(0, kShownTextBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      shown += c;
    } else {
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0F]};
    }
  }
  return text.size() > kShownTextBytes ? shown + "..." : shown;
}

bool IsSha256Hex(std::string_view hex) {
  return hex.size() == kSha256HexLength &&
         hex.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

ManifestError NamedTwice(std::string_view path) {
  return ManifestError("the path \"" + Shown(path) + "\" is named twice");
}

// Everything Add() and Parse() both demand of an entry, so that Text()
// always reads back.
void CheckEntry(const ManifestEntry& entry) {
  CheckManifestPath(entry.path);
  if (!IsSha256Hex(entry.sha256_hex)) {
    throw ManifestError("the SHA-256 of \"" + Shown(entry.path) + "\" is not " +
                        std::to_string(kSha256HexLength) + " lower-case hex digits");
  }
}

// Cuts the text up to the next space off the front of `rest`.
std::string_view TakeField(std::string_view& rest, std::string_view following) {
  const size_t end = rest.find(' ');
  if (end == std::string_view::npos) {
    throw ManifestError("the line ends before its " + std::string(following) +
                        "; expected \"<sha256> <size> <x|-> <path>\"");
  }
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return field;
}

// Decimal digits in their shortest form, so that every size has one text.
uint64_t ReadSize(std::string_view text) {
  uint64_t size = 0;
  const bool shortest = text.size() <= kMaxSizeDigits && (text.size() == 1 || text[0] != '0');
  const std::from_chars_result result =
      std::from_chars(text.data(), text.data() + text.size(), size);
  if (text.empty() || !shortest || result.ec != std::errc() ||
      result.ptr != text.data() + text.size()) {
    throw ManifestError("the size \"" + Shown(text) + "\" is not a number of bytes");
  }
  return size;
}

ManifestEntry ReadEntry(std::string_view line) {
  ManifestEntry entry;
  std::string_view rest = line;
  entry.sha256_hex = TakeField(rest, "size");
  entry.size = ReadSize(TakeField(rest, "mark"));
  const std::string_view mark = TakeField(rest, "path");
  if (mark != "x" && mark != "-") {
    throw ManifestError("the mark \"" + Shown(mark) + "\" is neither \"x\" nor \"-\"");
  }
  entry.executable = mark == "x";
  entry.path = rest;
  CheckEntry(entry);
  return entry;
}

}  // namespace

void CheckManifestPath(std::string_view path) {
  const auto refuse = [&](const std::string& why) {
    throw ManifestError("the path \"" + Shown(path) + "\" " + why);
  };
  if (path.empty()) refuse("is empty");
  if (path.size() > kMaxPathBytes) {
    refuse("is longer than " + std::to_string(kMaxPathBytes) + " bytes");
  }
  if (!IsPrintableUtf8(path)) refuse("is not UTF-8 text without control characters");
  if (path.find('\\') != std::string_view::npos) refuse("holds \"\\\"");
  if (path.front() == '/') refuse("is not relative");
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    if (name.empty()) refuse("has an empty folder name");
    if (name == "." || name == "..") refuse("has a \".\" or \"..\" name");
    if (name.size() > kMaxNameBytes) {
      refuse("has a name longer than " + std::to_string(kMaxNameBytes) + " bytes");
    }
    start = end + 1;
  }
}

ReleaseManifest ReleaseManifest::Parse(std::string_view text) {
  // Text() ends every line with a line break; a text without one at its end
  // was cut short.
  if (text.empty()) throw ManifestError("the manifest is empty");
  if (text.back() != '\n') throw ManifestError("the manifest's last line has no line break");
  const size_t header_end = text.find('\n');
  if (text.substr(0, header_end) != kManifestHeader) {
    throw ManifestError("the first line is not \"" + std::string(kManifestHeader) + "\"");
  }

  ReleaseManifest manifest;
  std::set<std::string_view> paths;
  size_t line_number = 1;
  for (size_t start = header_end + 1; start < text.size();) {
    const size_t end = text.find('\n', start);
    ++line_number;
    try {
      ManifestEntry entry = ReadEntry(text.substr(start, end - start));
      // The views point into `text`, which outlives this loop.
      if (!paths.insert(text.substr(end - entry.path.size(), entry.path.size())).second) {
        throw NamedTwice(entry.path);
      }
      manifest.entries_.push_back(std::move(entry));
    } catch (const ManifestError& error) {
      throw ManifestError("line " + std::to_string(line_number) + ": " + error.what());
    }
    start = end + 1;
  }
  return manifest;
}

void ReleaseManifest::Add(ManifestEntry entry) {
  CheckEntry(entry);
  if (Find(entry.path)) {
    throw NamedTwice(entry.path);
  }
  entries_.push_back(std::move(entry));
}

const ManifestEntry* ReleaseManifest::Find(std::string_view path) const {
  for (const ManifestEntry& entry : entries_) {
    if (entry.path == path) return &entry;
  }
  return nullptr;
}

std::string ReleaseManifest::Text() const {
  std::string text = std::string(kManifestHeader) + '\n';
  for (const ManifestEntry& entry : entries_) {
    text += entry.sha256_hex + ' ' + std::to_string(entry.size) + ' ' +
            (entry.executable ? 'x' : '-') + ' ' + entry.path + '\n';
  }
  return text;
}

}  // namespace qmx
