// The two line forms that cross every TCP connection of the system: the
// database request line (also used for replies) and the message line, with
// the escaping of their values. All functions are pure and work on code page
// 949 bytes without any conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/field_list.h"

namespace qmx {

// Tags of the database request line.
inline constexpr std::string_view kCmdTag = "&Cmd=#";
inline constexpr std::string_view kProcTag = "&Proc=#";
inline constexpr std::string_view kFileSizeTag = "&FileSize=#";
inline constexpr std::string_view kFieldValueTag = "&FieldValue=#";
// Further tags of the message line (which shares kCmdTag).
inline constexpr std::string_view kUserInfoTag = "&UserInfo=#";
inline constexpr std::string_view kOtherInfoTag = "&OtherInfo=#";
inline constexpr std::string_view kChatIdTag = "&ChatId=#";
inline constexpr std::string_view kDataTag = "&Data=#";

// The text without the characters of codes 0 to 32 at both ends: how line
// values and request fields are trimmed. Code page 949 bytes are never below 33.
std::string_view Trim(std::string_view text);

// Every occurrence of `pattern` replaced, scanning left to right; an empty
// pattern leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement);

// "#" -> code 2, "?" -> code 1, CR LF -> code 3; a lone CR or LF stays.
std::string EscapeValue(std::string_view value);
// Code 2 -> "#", code 1 -> "?", code 3 -> CR LF.
std::string UnescapeValue(std::string_view value);

// Builds "?&Cmd=#..#&Proc=#..#[&FileSize=#..#][&FieldValue=#..#]?". Only
// `field_value` is escaped; the optional parts are left out when empty.
std::string EncodeRequestLine(std::string_view cmd, std::string_view proc,
                              std::string_view file_size, std::string_view field_value);

// The entries Cmd, Proc, FileSize and FieldValue of a request or reply line,
// each taken from the first occurrence of its tag up to the next "#", trimmed
// of codes 0 to 32 at both ends (FieldValue then un-escaped). A tag without
// its closing "#" and an empty value leave the entry out.
FieldList DecodeRequestLine(std::string_view line);

// The FileSize entry of a decoded line as a byte count: 0 when it is absent,
// not a decimal number, negative or too large for a 63-bit count.
std::uint64_t FileSizeOf(const FieldList& fields);

// The initializers let callers name only the parts they set.
struct MessageParts {
  std::string cmd{};
  std::string user_info{};
  std::string other_info{};
  std::string chat_id{};
  std::string data{};

  bool operator==(const MessageParts&) const = default;
};

// Builds a message line; the four values after `cmd` are escaped and each is
// left out when empty.
std::string EncodeMessageLine(const MessageParts& parts);

// One value of a message line by the decoding rule above: "&Cmd=#" is only
// trimmed, every other tag is trimmed and un-escaped. An absent tag, or one
// without its closing "#", gives the empty text.
std::string MessageLineField(std::string_view line, std::string_view tag);

// All five values of a message line.
MessageParts DecodeMessageLine(std::string_view line);

}  // namespace qmx
