// Values of a component stream: the binary form in which a component and its
// streamed properties are saved (signature "TPF0", class and object names,
// then property names each followed by one typed value). This layer knows
// the value encodings only; which properties a class has is up to the class.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/byte_io.h"

namespace qmx {

// Anything a component stream reader does not expect: a wrong signature, an
// unknown value type, a negative or oversized length, an unknown property.
// A stream that ends too early raises TruncatedData instead.
struct ComponentFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The type byte in front of every value.
enum class ValueType : std::uint8_t {
  kEndOfList = 0,
  kItemStart = 1,
  kInt8 = 2,
  kInt16 = 3,
  kInt32 = 4,
  kFloat = 5,  // x87 80-bit extended
  kText = 6,   // 1-byte length
  kLongText = 12,
  kCollection = 14,
  kWideText = 18,  // Int32 count of UTF-16LE characters
  kUtf8Text = 20,  // Int32 byte count
};

inline constexpr std::string_view kComponentSignature = "TPF0";

class ComponentWriter {
 public:
  explicit ComponentWriter(std::string& out) : out_(out) {}

  void WriteSignature() { out_.PutBytes(kComponentSignature); }
  // Class, object and property names; longer than 255 bytes raises
  // ComponentFormatError.
  void WriteShortText(std::string_view text);
  void WritePropertyName(std::string_view name) { WriteShortText(name); }

  // A code page 949 text: type 6 or 12 when it is plain ASCII, else type 20
  // converted to UTF-8 (CodePageError when it is not valid code page 949).
  void WriteText(std::string_view cp949);
  // A text that is UTF-8 already, such as a file-system path.
  void WriteUtf8Text(std::string_view utf8);
  void WriteFloat(double value);

  // A collection value: BeginCollection, then per item BeginItem, the item's
  // properties and WriteEndOfList, and finally WriteEndOfList.
  void BeginCollection() { PutType(ValueType::kCollection); }
  void BeginItem() { PutType(ValueType::kItemStart); }
  // Also ends a property list and the list of contained objects.
  void WriteEndOfList() { PutType(ValueType::kEndOfList); }

 private:
  void PutType(ValueType type) { out_.Put(static_cast<std::uint8_t>(type)); }
  void PutInt32Length(std::size_t size);

  ByteWriter out_;
};

class ComponentReader {
 public:
  explicit ComponentReader(std::string_view data) : in_(data) {}

  void ReadSignature();
  std::string ReadShortText();
  // The next property name, or nothing when the property list ends here
  // (the end marker is consumed).
  std::optional<std::string> NextProperty();
  // Consumes an end-of-list marker when one comes next.
  bool ReadEndOfList();

  // A text of type 6, 12, 18 or 20, as code page 949 (CodePageError when a
  // Unicode text has no code page 949 form).
  std::string ReadText();
  // Passes over a text value of any text type without converting it.
  void SkipText();
  // A float of type 5, or an integer of type 2, 3 or 4.
  double ReadFloat();

  void ReadCollectionStart();
  // Starts the next item of a collection: an optional integer (read and
  // ignored), then the item marker. Call after ReadEndOfList returned false.
  void ReadItemStart();

 private:
  ValueType ReadType();
  ValueType PeekType();
  // The Int32 length of a long value, checked against the bytes that remain
  // given `unit` bytes per counted element.
  std::size_t ReadInt32Length(std::size_t unit);
  std::string_view ReadTextBytes(ValueType type);

  ByteReader in_;
};

}  // namespace qmx
