/*
 * Writes and reads the tagged values of a component stream: a type byte, then the value in the
 * form that type calls for. Texts are code page 949 on the program's side, and non-ASCII ones are
 * UTF-8 in what the writer produces. The reader accepts more forms than the writer makes, such as
 * wide texts and integers where a float is expected. Its methods move one shared position forward,
 * so they must be called in the order of the stream; a wrong type raises ComponentFormatError and
 * a short stream TruncatedData.
 */
#include "common/component_stream.h"

#include <algorithm>
#include <limits>

#include "common/codepage.h"
#include "common/extended_float.h"

namespace qmx {
namespace {

constexpr std::size_t kMaxShortText = 255;

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string TypeError(ValueType type, std::string_view expected) {
  return "component stream: unexpected value type " + std::to_string(static_cast<int>(type)) +
         ", expected " + std::string(expected);
}

}  // namespace

void ComponentWriter::WriteShortText(std::string_view text) {
  // The length is stored in one byte, so 255 is the longest name that fits.
  if (text.size() > kMaxShortText) {
    throw ComponentFormatError("component stream: name longer than 255 bytes");
  }
  out_.Put(static_cast<std::uint8_t>(text.size()));
  out_.PutBytes(text);
}

void ComponentWriter::PutInt32Length(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw ComponentFormatError("component stream: text too long");
  }
  out_.Put(static_cast<std::int32_t>(size));
}

void ComponentWriter::WriteText(std::string_view cp949) {
  // ASCII bytes are the same in both encodings, so the conversion is needed only for other text.
  if (IsAscii(cp949)) {
    WriteUtf8Text(cp949);
  } else {
    WriteUtf8Text(Cp949ToUtf8(cp949));
  }
}

void ComponentWriter::WriteUtf8Text(std::string_view utf8) {
  // The content picks the form: 255 ASCII bytes go out as kText with a one-byte length, 256 as
  // kLongText with a four-byte one, and a text with any non-ASCII byte as kUtf8Text, however
  // short. The length counts UTF-8 bytes, not characters.
  if (!IsAscii(utf8)) {
    PutType(ValueType::kUtf8Text);
    PutInt32Length(utf8.size());
  } else if (utf8.size() > kMaxShortText) {
    PutType(ValueType::kLongText);
    PutInt32Length(utf8.size());
  } else {
    PutType(ValueType::kText);
    out_.Put(static_cast<std::uint8_t>(utf8.size()));
  }
  out_.PutBytes(utf8);
}

void ComponentWriter::WriteFloat(double value) {
  PutType(ValueType::kFloat);
  const ExtendedBytes bytes = DoubleToExtended(value);
  out_.PutBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void ComponentReader::ReadSignature() {
  if (in_.GetBytes(kComponentSignature.size()) != kComponentSignature) {
    throw ComponentFormatError("component stream: no TPF0 signature");
  }
}

std::string ComponentReader::ReadShortText() {
  const std::uint8_t size = in_.Get<std::uint8_t>();
  return std::string(in_.GetBytes(size));
}

std::optional<std::string> ComponentReader::NextProperty() {
  // A property name has no type byte, so the byte looked at here is either the end marker or the
  // name's length.
  if (ReadEndOfList()) return std::nullopt;
  return ReadShortText();
}

bool ComponentReader::ReadEndOfList() {
  // The marker is consumed only when it is there; otherwise the position stays put for the next
  // read.
  if (PeekType() != ValueType::kEndOfList) return false;
  in_.Skip(1);
  return true;
}

ValueType ComponentReader::ReadType() {
  // Any byte is accepted here; unknown types are caught by the callers, in their default branches
  // or comparisons.
  return static_cast<ValueType>(in_.Get<std::uint8_t>());
}

ValueType ComponentReader::PeekType() {
  const ValueType type = ReadType();
  in_.Seek(in_.Position() - 1);
  return type;
}

std::size_t ComponentReader::ReadInt32Length(std::size_t unit) {
  const std::int32_t count = in_.Get<std::int32_t>();
  if (count < 0) throw ComponentFormatError("component stream: negative length");
  const std::size_t size = static_cast<std::size_t>(count);
  // Checks the declared length before anyone allocates or reads by it, dividing so that no product
  // can overflow. With 10 bytes left and a unit of 2, a count of 5 passes and 6 throws.
  if (size > in_.Remaining() / unit) throw TruncatedData();
  return size;
}

std::string_view ComponentReader::ReadTextBytes(ValueType type) {
  switch (type) {
    case ValueType::kText:
      return in_.GetBytes(in_.Get<std::uint8_t>());
    case ValueType::kLongText:
    case ValueType::kUtf8Text:
      return in_.GetBytes(ReadInt32Length(1));
    case ValueType::kWideText:
      // The stored length of a wide text counts 16-bit units, hence the doubling to bytes.
      return in_.GetBytes(ReadInt32Length(2) * 2);
    default:
      throw ComponentFormatError(TypeError(type, "a text"));
  }
}

std::string ComponentReader::ReadText() {
  const ValueType type = ReadType();
  const std::string_view bytes = ReadTextBytes(type);
  // Text that code page 949 cannot express raises CodePageError here, not ComponentFormatError.
  if (type == ValueType::kUtf8Text) return Utf8ToCp949(bytes);
  if (type == ValueType::kWideText) {
    std::u16string wide(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
      wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return Utf16ToCp949(wide);
  }
  return std::string(bytes);
}

void ComponentReader::SkipText() {
  // Passes over the bytes without converting them, so a text with no code page 949 form can still
  // be skipped.
  ReadTextBytes(ReadType());
}

double ComponentReader::ReadFloat() {
  const ValueType type = ReadType();
  switch (type) {
    // Whole numbers may be stored in a shorter integer form; a double holds each of these exactly.
    case ValueType::kInt8:
      return in_.Get<std::int8_t>();
    case ValueType::kInt16:
      return in_.Get<std::int16_t>();
    case ValueType::kInt32:
      return in_.Get<std::int32_t>();
    case ValueType::kFloat: {
      ExtendedBytes bytes;
      const std::string_view raw = in_.GetBytes(bytes.size());
      std::copy(raw.begin(), raw.end(), bytes.begin());
      return ExtendedToDouble(bytes);
    }
    default:
      throw ComponentFormatError(TypeError(type, "a number"));
  }
}

void ComponentReader::ReadCollectionStart() {
  const ValueType type = ReadType();
  if (type != ValueType::kCollection) throw ComponentFormatError(TypeError(type, "a collection"));
}

void ComponentReader::ReadItemStart() {
  // Some writers put the item's index in front of it; the order of the
  // items says the same, so it is skipped.
  switch (PeekType()) {
    case ValueType::kInt8:
    case ValueType::kInt16:
    case ValueType::kInt32:
      // Called only to move past the index, whichever of the three widths it has; the value is
      // dropped.
      ReadFloat();
      break;
    default:
      break;
  }
  const ValueType type = ReadType();
  if (type != ValueType::kItemStart) throw ComponentFormatError(TypeError(type, "an item"));
}

}  // namespace qmx
