// The memory table: fields with a name, a type code and a size, and rows of
// nullable values, which a database query fills and a memory-table stream
// carries to the clients.
//
// Rows are held compactly, without a heap allocation per value: each row is
// one fixed-size block, the blocks side by side in chunks of about a
// megabyte (so that a table of many rows grows without copying what it
// holds), where a fixed-size value takes a
// presence byte and its stream bytes (so the stream codec copies it as is)
// and a text or blob takes a presence byte and the place and length of its
// bytes in one shared buffer. Replacing a text or blob with a longer one
// leaves the old bytes unused until the table is cleared; tables are filled
// once and then written, so this costs nothing in practice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// The type codes of the memory-table stream.
enum class FieldType : int16_t {
  kText = 1,             // code page 949 text of at most the declared characters
  kSmallInt = 2,         // Int16
  kInteger = 3,          // Int32
  kWord = 4,             // UInt16
  kBoolean = 5,          // 2 bytes, 0 false, anything else true
  kFloat = 6,            // double
  kCurrency = 7,         // double
  kBcd = 8,              // 34 bytes, see memory_table_packed.h
  kDate = 9,             // Int32 day number, see day_number.h
  kTime = 10,            // Int32 milliseconds since midnight
  kDateTime = 11,        // double: day number * 86 400 000 + milliseconds
  kAutoIncrement = 12,   // Int32
  kBlob = 13,            // bytes
  kMemo = 14,            // code page 949 text of any length
  kGraphic = 15,         // bytes
  kFormattedMemo = 16,   // bytes
  kOleObject = 17,       // bytes
  kDbaseOleObject = 18,  // bytes
  kTypedBinary = 19,     // bytes
  kWideText = 20,        // UTF-16 text of at most the declared length
  kLargeInt = 21,        // Int64
  kTimestamp = 22,       // 16 bytes, see memory_table_packed.h
  kFormattedBcd = 23,    // 34 bytes, see memory_table_packed.h
};

// How a value is held and streamed: texts with a presence byte and a
// character count, blobs with a byte count only, the rest as fixed bytes.
enum class ValueForm { kText, kWideText, kBlob, kFixed };

std::optional<FieldType> FieldTypeFromCode(int code);
ValueForm FormOf(FieldType type);
// Bytes of one value of a fixed-size type; 0 for texts and blobs.
int32_t FixedWidth(FieldType type);

struct MemoryField {
  std::string name;
  FieldType type = FieldType::kText;
  // Codes 1 and 20: the declared length in characters; otherwise FixedWidth.
  int32_t size = 0;
  bool operator==(const MemoryField&) const = default;
};

// Whether a code 1 text fits its field: the declared length counts code page
// 949 characters, so a VARCHAR(n) value of n Korean letters fits.
bool TextFitsField(const MemoryField& field, std::string_view cp949);

// A wrong row or field, a value of the wrong kind for its field, a text
// longer than its field's declared length, a number out of the field's range.
struct MemoryTableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class MemoryTable {
 public:
  // The stream gives a name at most 255 bytes including its terminator.
  static constexpr size_t kMaxNameBytes = 254;

  MemoryTable() = default;
  MemoryTable(const MemoryTable& other);
  MemoryTable& operator=(const MemoryTable& other);
  MemoryTable(MemoryTable&&) noexcept = default;
  MemoryTable& operator=(MemoryTable&&) noexcept = default;
  ~MemoryTable() = default;

  // Adds a field after the others; only a table without rows takes fields.
  // `size` counts for codes 1 and 20 only; other types have their own.
  void AddField(std::string name, FieldType type, int32_t size = 0);
  const std::vector<MemoryField>& Fields() const { return fields_; }
  size_t FieldCount() const { return fields_.size(); }
  // The first field of that name, compared without regard to ASCII case.
  std::optional<size_t> FieldIndex(std::string_view name) const;

  size_t RowCount() const { return row_count_; }
  // Appends a row in which every value is null and returns its index.
  size_t AppendRow();
  // Room for `rows` rows in all, with `variable_bytes` of text and blob bytes.
  void Reserve(size_t rows, size_t variable_bytes);
  // Drops the fields and the rows.
  void Clear();

  // Getters of a null value return 0, false or an empty text.
  bool IsNull(size_t row, size_t field) const;
  void SetNull(size_t row, size_t field);

  // Codes 1 and 14 hold the code page 949 bytes as given; code 20 holds
  // UTF-16 and converts (CodePageError for a text that has no such form).
  // Code 20 keeps the stream's own form so that a loaded table writes back
  // unchanged, characters without a code page 949 form included, and its
  // declared length counts the characters the stream counts.
  void SetText(size_t row, size_t field, std::string_view cp949);
  std::string GetText(size_t row, size_t field) const;
  // Code 20 only.
  void SetWideText(size_t row, size_t field, std::u16string_view text);
  std::u16string GetWideText(size_t row, size_t field) const;
  // Codes 13 to 19. No bytes and null are the same value: the stream cannot
  // tell them apart, so an empty blob is null.
  void SetBlob(size_t row, size_t field, std::string_view bytes);
  std::string_view GetBlob(size_t row, size_t field) const;
  // Codes 2, 3, 4, 12 and 21, within the range of the field's width.
  void SetInt(size_t row, size_t field, int64_t value);
  int64_t GetInt(size_t row, size_t field) const;
  // Code 5.
  void SetBool(size_t row, size_t field, bool value);
  bool GetBool(size_t row, size_t field) const;
  // Codes 6 and 7.
  void SetDouble(size_t row, size_t field, double value);
  double GetDouble(size_t row, size_t field) const;
  // Code 9: a day number of the years 1 to 9999.
  void SetDate(size_t row, size_t field, int32_t day_number);
  int32_t GetDate(size_t row, size_t field) const;
  // Code 10: 0 to 86 399 999.
  void SetTime(size_t row, size_t field, int32_t ms_of_day);
  int32_t GetTime(size_t row, size_t field) const;
  // Code 11, and code 22 converted to and from its timestamp bytes.
  void SetDateTime(size_t row, size_t field, double date_time);
  double GetDateTime(size_t row, size_t field) const;
  // Codes 8 and 23, as decimal text (see memory_table_packed.h).
  void SetDecimal(size_t row, size_t field, std::string_view decimal);
  std::string GetDecimal(size_t row, size_t field) const;

  // The value as held, in its stream form without presence byte or count:
  // the field's width of bytes (all 0 when null) for fixed-size types, the
  // code page 949 bytes of code 1, the UTF-16LE bytes of code 20, the bytes
  // of a blob. Valid until the table changes.
  std::string_view RawValue(size_t row, size_t field) const;
  // Sets a value from those bytes, checking the width, the declared length
  // and, for code 20, an even count.
  void SetRawValue(size_t row, size_t field, std::string_view bytes);

  // Same fields and, row by row, the same values.
  bool operator==(const MemoryTable& other) const;

 private:
  // Reads and writes row blocks directly, for speed.
  friend class MemoryTableCodec;

  // A text or blob slot: the presence byte, then where the value's bytes
  // start in variable_bytes_ (8 bytes) and how many there are (4 bytes).
  // A null text or blob slot is all zeros.
  static constexpr size_t kVariableSlotBytes = 1 + 8 + 4;
  struct VariableRef {
    uint64_t offset;
    uint32_t length;
  };
  static VariableRef LoadRef(const char* slot) {
    VariableRef ref;
    std::memcpy(&ref.offset, slot + 1, sizeof ref.offset);
    std::memcpy(&ref.length, slot + 9, sizeof ref.length);
    return ref;
  }
  static void SaveRef(char* slot, VariableRef ref) {
    slot[0] = 1;
    std::memcpy(slot + 1, &ref.offset, sizeof ref.offset);
    std::memcpy(slot + 9, &ref.length, sizeof ref.length);
  }

  // Bytes of one chunk of row blocks, zeroed when made: a null row.
  static constexpr size_t kChunkBytes = size_t{1} << 20;
  struct FreeChunk {
    void operator()(char* chunk) const { std::free(chunk); }
  };
  using Chunk = std::unique_ptr<char[], FreeChunk>;

  // The block of row `row`, which must exist.
  char* RowBlock(size_t row) const {
    return chunks_[row / rows_per_chunk_].get() + row % rows_per_chunk_ * row_bytes_;
  }
  // Makes room for `count` more null rows.
  void AddRows(size_t count);
  // A chunk of null rows.
  Chunk NewChunk() const;

  char* Slot(size_t row, size_t field);
  const char* Slot(size_t row, size_t field) const;
  // The slot of a field that must be of one of `types`.
  char* TypedSlot(size_t row, size_t field, std::initializer_list<FieldType> types);
  const char* TypedSlot(size_t row, size_t field, std::initializer_list<FieldType> types) const;
  void StoreFixed(char* slot, const void* value, size_t width);
  void StoreVariable(char* slot, std::string_view bytes, bool is_text);

  std::vector<MemoryField> fields_;
  std::vector<size_t> slot_offsets_;
  size_t row_bytes_ = 0;
  size_t row_count_ = 0;
  size_t rows_per_chunk_ = kChunkBytes;  // set by each field added
  std::vector<Chunk> chunks_;
  std::string variable_bytes_;
  // What the stream writer needs to size its output without a pass over the
  // rows: the bytes of all present texts and blobs, and the number of
  // present texts of codes 1 and 20 (each of which adds a count to the stream).
  uint64_t value_bytes_ = 0;
  size_t present_texts_ = 0;
};

}  // namespace qmx
