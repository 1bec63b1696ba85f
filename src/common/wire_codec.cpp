/*
 * Writes and reads lines in which each value stands between its tag and a closing "#", with a "?"
 * at both ends of the line. The encoders append the parts in a fixed order and escape the free
 * values, so that no "#" or "?" inside them can pass for a mark of the line. The decoders look for
 * each tag on its own, so they do not depend on that order, and undo the escaping only after a
 * value is cut out.
 */
#include "common/wire_codec.h"

#include <charconv>
#include <optional>

namespace qmx {
namespace {

constexpr std::string_view kValueEnd = "#";
constexpr std::string_view kLineEdge = "?";

// The trimmed text between the first occurrence of `tag` and the next "#";
// nothing when the tag or its closing "#" is missing.
std::optional<std::string_view> TaggedValue(std::string_view line, std::string_view tag) {
  // In "?&Cmd=#Go#?" the tag is found at 1, its six characters move the start to 7 and the closing
  // "#" is at 9, which leaves "Go". The result is a view into `line`, which must outlive it.
  size_t start = line.find(tag);
  if (start == std::string_view::npos) return std::nullopt;
  start += tag.size();
  size_t end = line.find(kValueEnd, start);
  if (end == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(start, end - start));
}

void AppendPart(std::string& line, std::string_view tag, std::string_view value) {
  line += tag;
  line += value;
  line += kValueEnd;
}

void AppendOptionalPart(std::string& line, std::string_view tag, std::string_view value) {
  if (!value.empty()) AppendPart(line, tag, value);
}

}  // namespace

std::string_view Trim(std::string_view text) {
  // Without the cast, bytes from 128 up would be negative where char is signed and would be
  // trimmed like blanks.
  const auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  return text;
}

std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement) {
  // An empty pattern is found at every position without moving the search on, so the loop below
  // would not end.
  if (pattern.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  size_t start = 0;
  for (size_t hit = text.find(pattern); hit != std::string_view::npos;
       hit = text.find(pattern, start)) {
    result.append(text, start, hit - start);
    result += replacement;
    // The search goes on behind the hit, so a replacement is not scanned again: "aa" to "b" turns
    // "aaa" into "ba".
    start = hit + pattern.size();
  }
  result.append(text, start);
  return result;
}

std::string EscapeValue(std::string_view value) {
  return ReplaceAll(ReplaceAll(ReplaceAll(value, "#", "\x02"), "?", "\x01"), "\r\n", "\x03");
}

std::string UnescapeValue(std::string_view value) {
  return ReplaceAll(ReplaceAll(ReplaceAll(value, "\x02", "#"), "\x01", "?"), "\x03", "\r\n");
}

std::string EncodeRequestLine(std::string_view cmd, std::string_view proc,
                              std::string_view file_size, std::string_view field_value) {
  std::string line(kLineEdge);
  AppendPart(line, kCmdTag, cmd);
  AppendPart(line, kProcTag, proc);
  AppendOptionalPart(line, kFileSizeTag, file_size);
  AppendOptionalPart(line, kFieldValueTag, EscapeValue(field_value));
  line += kLineEdge;
  return line;
}

FieldList DecodeRequestLine(std::string_view line) {
  struct Entry {
    std::string_view name;
    std::string_view tag;
  };
  static constexpr Entry kPlainEntries[] = {
      {"Cmd", kCmdTag}, {"Proc", kProcTag}, {"FileSize", kFileSizeTag}};
  FieldList fields;
  for (const Entry& entry : kPlainEntries) {
    if (auto value = TaggedValue(line, entry.tag)) fields.Set(entry.name, *value);
  }
  if (auto value = TaggedValue(line, kFieldValueTag)) {
    fields.Set("FieldValue", UnescapeValue(*value));
  }
  return fields;
}

std::uint64_t FileSizeOf(const FieldList& fields) {
  const std::string text = fields.Get("FileSize");
  std::int64_t size = 0;
  // The number must fill the whole text: "12x" stops before the end and gives 0, as does an empty
  // text, which sets an error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size() || size < 0) return 0;
  return static_cast<std::uint64_t>(size);
}

std::string EncodeMessageLine(const MessageParts& parts) {
  std::string line(kLineEdge);
  AppendPart(line, kCmdTag, parts.cmd);
  AppendOptionalPart(line, kUserInfoTag, EscapeValue(parts.user_info));
  AppendOptionalPart(line, kOtherInfoTag, EscapeValue(parts.other_info));
  AppendOptionalPart(line, kChatIdTag, EscapeValue(parts.chat_id));
  AppendOptionalPart(line, kDataTag, EscapeValue(parts.data));
  line += kLineEdge;
  return line;
}

std::string MessageLineField(std::string_view line, std::string_view tag) {
  auto value = TaggedValue(line, tag);
  if (!value) return {};
  // EncodeMessageLine writes the command unescaped, so it is not un-escaped here either.
  return tag == kCmdTag ? std::string(*value) : UnescapeValue(*value);
}

MessageParts DecodeMessageLine(std::string_view line) {
  // These values fill MessageParts by position and must keep the order of its members.
  return {MessageLineField(line, kCmdTag), MessageLineField(line, kUserInfoTag),
          MessageLineField(line, kOtherInfoTag), MessageLineField(line, kChatIdTag),
          MessageLineField(line, kDataTag)};
}

}  // namespace qmx
