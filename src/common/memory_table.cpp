/*
 * Stores rows of typed values in zeroed chunks. Each field has a slot at a fixed offset in the
 * row, whose first byte is zero for null; the rest holds the value itself or, for texts and blobs,
 * a reference into one shared byte buffer. Fields come before rows, because they determine the row
 * layout. Typed setters check the field's type, and its range where one applies, before they touch
 * the slot; getters check the type and read the bytes back. The totals of live variable bytes and
 * present texts are adjusted with each change.
 */
#include "common/memory_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/memory_table_packed.h"

namespace qmx {
namespace {

// The stream counts bytes and characters in an Int32.
constexpr size_t kMaxVariableBytes = std::numeric_limits<int32_t>::max();
// True as the usual wide boolean: all bits set.
constexpr int16_t kTrue = -1;

// The value sits one byte into the slot, behind the null mark, so it may be unaligned and has to
// be copied out. A null fixed slot is all zero bytes and therefore loads as 0.
template <typename T>
T LoadFixed(const char* slot) {
  T value;
  std::memcpy(&value, slot + 1, sizeof(T));
  return value;
}

[[noreturn]] void OutOfRange(const MemoryField& field, std::string_view what) {
  throw MemoryTableError("field \"" + field.name + "\" cannot hold " + std::string(what));
}

bool IsOneOf(FieldType type, std::initializer_list<FieldType> types) {
  for (FieldType t : types) {
    if (t == type) return true;
  }
  return false;
}

}  // namespace

// The range is checked before the cast, so codes 0 and 24 give nullopt.
std::optional<FieldType> FieldTypeFromCode(int code) {
  if (code < 1 || code > 23) return std::nullopt;
  return static_cast<FieldType>(code);
}

// A type without a case here counts as fixed and takes its width from FixedWidth. A new
// variable-length type therefore needs a case here, or its slot is laid out as a fixed one.
ValueForm FormOf(FieldType type) {
  switch (type) {
    case FieldType::kText:
      return ValueForm::kText;
    case FieldType::kWideText:
      return ValueForm::kWideText;
    case FieldType::kBlob:
    case FieldType::kMemo:
    case FieldType::kGraphic:
    case FieldType::kFormattedMemo:
    case FieldType::kOleObject:
    case FieldType::kDbaseOleObject:
    case FieldType::kTypedBinary:
      return ValueForm::kBlob;
    default:
      return ValueForm::kFixed;
  }
}

int32_t FixedWidth(FieldType type) {
  switch (type) {
    case FieldType::kSmallInt:
    case FieldType::kWord:
    case FieldType::kBoolean:
      return 2;
    case FieldType::kInteger:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kAutoIncrement:
      return 4;
    case FieldType::kFloat:
    case FieldType::kCurrency:
    case FieldType::kDateTime:
    case FieldType::kLargeInt:
      return 8;
    case FieldType::kTimestamp:
      return static_cast<int32_t>(kTimestampBytes);
    case FieldType::kBcd:
    case FieldType::kFormattedBcd:
      return static_cast<int32_t>(kBcdBytes);
    default:
      return 0;
  }
}

// A text never has more characters than bytes, so the characters are counted only when the byte
// length exceeds the declared length. With a declared length of 10, eight two-byte characters (16
// bytes) fit, while eleven single-byte ones do not.
bool TextFitsField(const MemoryField& field, std::string_view cp949) {
  const auto declared = static_cast<size_t>(field.size);
  return cp949.size() <= declared || Cp949CharacterCount(cp949) <= declared;
}

void MemoryTable::AddField(std::string name, FieldType type, int32_t size) {
  if (row_count_ > 0) throw MemoryTableError("fields can be added only to a table without rows");
  if (name.size() > kMaxNameBytes) {
    throw MemoryTableError("field name longer than 254 bytes: " + name);
  }
  const ValueForm form = FormOf(type);
  const bool is_text = form == ValueForm::kText || form == ValueForm::kWideText;
  if (is_text && size < 0) throw MemoryTableError("negative declared length for " + name);
  // The slot starts where the row has ended so far. An integer followed by a small integer gets
  // offsets 0 and 5, and the row becomes 5 + 3 = 8 bytes wide, null marks included.
  slot_offsets_.push_back(row_bytes_);
  row_bytes_ += form == ValueForm::kFixed ? 1 + FixedWidth(type) : kVariableSlotBytes;
  // At least one row goes into a chunk, even when a row is wider than kChunkBytes.
  rows_per_chunk_ = std::max<size_t>(1, kChunkBytes / row_bytes_);
  // For types other than text the caller's size is replaced by the byte width (0 for blobs).
  // RawValue, SetRawValue and SetNull rely on this width for fixed fields.
  fields_.push_back({std::move(name), type, is_text ? size : FixedWidth(type)});
}

std::optional<size_t> MemoryTable::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (EqualsIgnoreAsciiCase(fields_[i].name, name)) return i;
  }
  return std::nullopt;
}

MemoryTable::MemoryTable(const MemoryTable& other)
    : fields_(other.fields_),
      slot_offsets_(other.slot_offsets_),
      row_bytes_(other.row_bytes_),
      row_count_(other.row_count_),
      rows_per_chunk_(other.rows_per_chunk_),
      variable_bytes_(other.variable_bytes_),
      value_bytes_(other.value_bytes_),
      present_texts_(other.present_texts_) {
  // Slots refer to variable values by offset, not by pointer, so a plain byte copy of the chunks
  // stays valid against the copied buffer. NewChunk needs the row width and rows per chunk that
  // the initializers above have set.
  for (const Chunk& chunk : other.chunks_) {
    Chunk& copy = chunks_.emplace_back(NewChunk());
    std::memcpy(copy.get(), chunk.get(), rows_per_chunk_ * row_bytes_);
  }
}

MemoryTable& MemoryTable::operator=(const MemoryTable& other) {
  if (this != &other) {
    // The copy is finished before this table changes, so a failed allocation leaves it as it was.
    // std::swap must find move operations here; falling back to this operator would recurse
    // without end.
    MemoryTable copy(other);
    std::swap(*this, copy);
  }
  return *this;
}

// The chunk owns the memory. The element size is raised to 1 for a table without fields, since
// calloc may return null for a size of zero and that would look like a failed allocation.
MemoryTable::Chunk MemoryTable::NewChunk() const {
  // calloc: fresh pages from the system are zero already and need no clearing.
  char* chunk = static_cast<char*>(std::calloc(rows_per_chunk_, std::max<size_t>(row_bytes_, 1)));
  if (chunk == nullptr) throw std::bad_alloc();
  return Chunk(chunk);
}

size_t MemoryTable::AppendRow() {
  AddRows(1);
  return row_count_ - 1;
}

// New rows start with every field null, because chunks come zeroed. With 100 rows per chunk,
// growing from 0 to 250 rows allocates three chunks. Existing chunks are not moved, so slots of
// earlier rows keep their addresses.
void MemoryTable::AddRows(size_t count) {
  const size_t rows = row_count_ + count;
  while (chunks_.size() * rows_per_chunk_ < rows) chunks_.push_back(NewChunk());
  // Set last, so that a failed allocation leaves the row count unchanged.
  row_count_ = rows;
}

void MemoryTable::Reserve(size_t rows, size_t variable_bytes) {
  // Only room for the chunk pointers is reserved; the chunks themselves are allocated by AddRows.
  // The + 1 covers a partly filled last chunk: 250 rows at 100 a chunk need 250 / 100 + 1 = 3.
  chunks_.reserve(rows / rows_per_chunk_ + 1);
  variable_bytes_.reserve(variable_bytes);
}

// Drops the fields along with the rows, so the layout has to be built again with AddField before
// values can be stored.
void MemoryTable::Clear() {
  // Swapped rather than assigned: a string assigned an empty one keeps its buffer.
  MemoryTable empty;
  std::swap(*this, empty);
}

char* MemoryTable::Slot(size_t row, size_t field) {
  return const_cast<char*>(std::as_const(*this).Slot(row, field));
}

// The value accessors reach their slots through this bounds check, so a bad row or field index
// throws before any memory is touched.
const char* MemoryTable::Slot(size_t row, size_t field) const {
  if (row >= row_count_ || field >= fields_.size()) {
    throw MemoryTableError("no value at row " + std::to_string(row) + ", field " +
                           std::to_string(field));
  }
  return RowBlock(row) + slot_offsets_[field];
}

char* MemoryTable::TypedSlot(size_t row, size_t field, std::initializer_list<FieldType> types) {
  return const_cast<char*>(std::as_const(*this).TypedSlot(row, field, types));
}

const char* MemoryTable::TypedSlot(size_t row, size_t field,
                                   std::initializer_list<FieldType> types) const {
  const char* slot = Slot(row, field);
  if (!IsOneOf(fields_[field].type, types)) {
    throw MemoryTableError("field \"" + fields_[field].name + "\" (type code " +
                           std::to_string(static_cast<int>(fields_[field].type)) +
                           ") does not hold this kind of value");
  }
  return slot;
}

void MemoryTable::StoreFixed(char* slot, const void* value, size_t width) {
  slot[0] = 1;
  std::memcpy(slot + 1, value, width);
}

// Reuses the old place when the new bytes fit, otherwise appends and leaves the old bytes unused
// in the buffer. A 10-byte value replaced by 4 bytes stays in place; a following 8-byte value is
// appended, because only the current length of 4 is remembered. `value_bytes_` counts just the
// bytes still referred to, so it can be less than the buffer's size.
void MemoryTable::StoreVariable(char* slot, std::string_view bytes, bool is_text) {
  VariableRef ref = LoadRef(slot);  // all 0 when null
  value_bytes_ = value_bytes_ - ref.length + bytes.size();
  // Counted only on the change from null to present; SetNull undoes it. Blobs, memos among them,
  // are not counted.
  if (is_text && slot[0] == 0) ++present_texts_;
  if (slot[0] != 0 && bytes.size() <= ref.length) {
    // memmove: the bytes may come from this very buffer.
    if (!bytes.empty())
      std::memmove(variable_bytes_.data() + ref.offset, bytes.data(), bytes.size());
  } else {
    ref.offset = variable_bytes_.size();
    variable_bytes_.append(bytes);
  }
  ref.length = static_cast<uint32_t>(bytes.size());
  SaveRef(slot, ref);
}

bool MemoryTable::IsNull(size_t row, size_t field) const {
  return Slot(row, field)[0] == 0;
}

void MemoryTable::SetNull(size_t row, size_t field) {
  char* slot = Slot(row, field);
  const ValueForm form = FormOf(fields_[field].type);
  if (form == ValueForm::kFixed) {
    // The value is zeroed along with the mark, so that getters return 0 for null and two null
    // fields have equal raw bytes.
    std::memset(slot, 0, 1 + fields_[field].size);
    return;
  }
  if (slot[0] != 0) {
    // Only the count of live bytes shrinks; the bytes themselves stay in the shared buffer. This
    // must be read before the slot is cleared, which wipes the length.
    value_bytes_ -= LoadRef(slot).length;
    if (form != ValueForm::kBlob) --present_texts_;
  }
  std::memset(slot, 0, kVariableSlotBytes);
}

// The view points into the table. For a text or blob, a later store can overwrite the bytes or
// move the buffer, so use or copy the view before that. A null fixed field still gives its full
// width of zero bytes; a null variable one gives an empty view, so IsNull is needed to tell null
// from an empty text.
std::string_view MemoryTable::RawValue(size_t row, size_t field) const {
  const char* slot = Slot(row, field);
  if (FormOf(fields_[field].type) == ValueForm::kFixed) {
    return {slot + 1, static_cast<size_t>(fields_[field].size)};
  }
  if (slot[0] == 0) return {};
  const VariableRef ref = LoadRef(slot);
  return {variable_bytes_.data() + ref.offset, ref.length};
}

void MemoryTable::SetRawValue(size_t row, size_t field, std::string_view bytes) {
  char* slot = Slot(row, field);
  const MemoryField& f = fields_[field];
  switch (FormOf(f.type)) {
    case ValueForm::kFixed:
      if (bytes.size() != static_cast<size_t>(f.size)) OutOfRange(f, "a value of that width");
      StoreFixed(slot, bytes.data(), bytes.size());
      return;
    case ValueForm::kText:
      if (!TextFitsField(f, bytes)) OutOfRange(f, "a text that long");
      StoreVariable(slot, bytes, true);
      return;
    case ValueForm::kWideText:
      if (bytes.size() % 2 != 0) OutOfRange(f, "an odd number of UTF-16 bytes");
      // The declared length counts UTF-16 units: a size of 5 allows 10 bytes, and a surrogate pair
      // uses two of the five.
      if (bytes.size() / 2 > static_cast<size_t>(f.size)) OutOfRange(f, "a text that long");
      StoreVariable(slot, bytes, true);
      return;
    case ValueForm::kBlob:
      if (bytes.size() > kMaxVariableBytes) OutOfRange(f, "a value that long");
      // An empty blob is stored as null, whereas an empty text stays present with length 0.
      if (bytes.empty()) {
        SetNull(row, field);
      } else {
        StoreVariable(slot, bytes, false);
      }
      return;
  }
}

// A memo takes the blob path of SetRawValue, so it has no declared length to respect and an empty
// text makes it null.
void MemoryTable::SetText(size_t row, size_t field, std::string_view cp949) {
  TypedSlot(row, field, {FieldType::kText, FieldType::kMemo, FieldType::kWideText});
  if (fields_[field].type == FieldType::kWideText) {
    SetWideText(row, field, Cp949ToUtf16(cp949));
  } else {
    SetRawValue(row, field, cp949);
  }
}

std::string MemoryTable::GetText(size_t row, size_t field) const {
  TypedSlot(row, field, {FieldType::kText, FieldType::kMemo, FieldType::kWideText});
  if (fields_[field].type == FieldType::kWideText) return Utf16ToCp949(GetWideText(row, field));
  return std::string(RawValue(row, field));
}

void MemoryTable::SetWideText(size_t row, size_t field, std::u16string_view text) {
  TypedSlot(row, field, {FieldType::kWideText});
  // Held as UTF-16LE bytes, the host's own order (see byte_io.h).
  SetRawValue(row, field, {reinterpret_cast<const char*>(text.data()), text.size() * 2});
}

// Copied rather than viewed, because the bytes may lie at an odd address in the shared buffer.
std::u16string MemoryTable::GetWideText(size_t row, size_t field) const {
  TypedSlot(row, field, {FieldType::kWideText});
  const std::string_view bytes = RawValue(row, field);
  std::u16string text(bytes.size() / 2, u'\0');
  if (!bytes.empty()) std::memcpy(text.data(), bytes.data(), bytes.size());
  return text;
}

void MemoryTable::SetBlob(size_t row, size_t field, std::string_view bytes) {
  TypedSlot(row, field,
            {FieldType::kBlob, FieldType::kMemo, FieldType::kGraphic, FieldType::kFormattedMemo,
             FieldType::kOleObject, FieldType::kDbaseOleObject, FieldType::kTypedBinary});
  SetRawValue(row, field, bytes);
}

std::string_view MemoryTable::GetBlob(size_t row, size_t field) const {
  TypedSlot(row, field,
            {FieldType::kBlob, FieldType::kMemo, FieldType::kGraphic, FieldType::kFormattedMemo,
             FieldType::kOleObject, FieldType::kDbaseOleObject, FieldType::kTypedBinary});
  return RawValue(row, field);
}

void MemoryTable::SetInt(size_t row, size_t field, int64_t value) {
  char* slot = TypedSlot(row, field,
                         {FieldType::kSmallInt, FieldType::kInteger, FieldType::kWord,
                          FieldType::kAutoIncrement, FieldType::kLargeInt});
  // The argument only selects the stored type. The check comes before the store, so a rejected
  // value leaves the slot as it was: 40000 is refused for a small integer but fits a word, and -1
  // is refused for a word.
  const auto store = [&]<typename T>(T) {
    if (!std::in_range<T>(value)) OutOfRange(fields_[field], std::to_string(value));
    const T narrow = static_cast<T>(value);
    StoreFixed(slot, &narrow, sizeof narrow);
  };
  switch (fields_[field].type) {
    case FieldType::kSmallInt:
      return store(int16_t{});
    case FieldType::kWord:
      return store(uint16_t{});
    case FieldType::kLargeInt:
      return store(int64_t{});
    default:
      return store(int32_t{});
  }
}

int64_t MemoryTable::GetInt(size_t row, size_t field) const {
  const char* slot = TypedSlot(row, field,
                               {FieldType::kSmallInt, FieldType::kInteger, FieldType::kWord,
                                FieldType::kAutoIncrement, FieldType::kLargeInt});
  switch (fields_[field].type) {
    case FieldType::kSmallInt:
      return LoadFixed<int16_t>(slot);
    case FieldType::kWord:
      // Loaded as unsigned, so 65535 comes back as 65535 and not as -1.
      return LoadFixed<uint16_t>(slot);
    case FieldType::kLargeInt:
      return LoadFixed<int64_t>(slot);
    default:
      return LoadFixed<int32_t>(slot);
  }
}

void MemoryTable::SetBool(size_t row, size_t field, bool value) {
  const int16_t stored = value ? kTrue : 0;
  StoreFixed(TypedSlot(row, field, {FieldType::kBoolean}), &stored, sizeof stored);
}

bool MemoryTable::GetBool(size_t row, size_t field) const {
  // Any non-zero value reads as true, since SetRawValue can store patterns other than `kTrue`.
  return LoadFixed<int16_t>(TypedSlot(row, field, {FieldType::kBoolean})) != 0;
}

void MemoryTable::SetDouble(size_t row, size_t field, double value) {
  StoreFixed(TypedSlot(row, field, {FieldType::kFloat, FieldType::kCurrency}), &value,
             sizeof value);
}

double MemoryTable::GetDouble(size_t row, size_t field) const {
  return LoadFixed<double>(TypedSlot(row, field, {FieldType::kFloat, FieldType::kCurrency}));
}

void MemoryTable::SetDate(size_t row, size_t field, int32_t day_number) {
  char* slot = TypedSlot(row, field, {FieldType::kDate});
  if (day_number < kFirstDayNumber || day_number > kLastDayNumber) {
    OutOfRange(fields_[field], "day number " + std::to_string(day_number));
  }
  StoreFixed(slot, &day_number, sizeof day_number);
}

int32_t MemoryTable::GetDate(size_t row, size_t field) const {
  return LoadFixed<int32_t>(TypedSlot(row, field, {FieldType::kDate}));
}

void MemoryTable::SetTime(size_t row, size_t field, int32_t ms_of_day) {
  char* slot = TypedSlot(row, field, {FieldType::kTime});
  // The end of the day is excluded: `kMsPerDay` itself would be midnight of the next day.
  if (ms_of_day < 0 || ms_of_day >= kMsPerDay) {
    OutOfRange(fields_[field], std::to_string(ms_of_day) + " ms since midnight");
  }
  StoreFixed(slot, &ms_of_day, sizeof ms_of_day);
}

int32_t MemoryTable::GetTime(size_t row, size_t field) const {
  return LoadFixed<int32_t>(TypedSlot(row, field, {FieldType::kTime}));
}

void MemoryTable::SetDateTime(size_t row, size_t field, double date_time) {
  char* slot = TypedSlot(row, field, {FieldType::kDateTime, FieldType::kTimestamp});
  if (fields_[field].type == FieldType::kTimestamp) {
    const TimestampBytes bytes = TimestampFromDateTime(date_time);
    StoreFixed(slot, bytes.data(), bytes.size());
  } else {
    SplitDateTime(date_time);  // throws outside the years 1 to 9999
    StoreFixed(slot, &date_time, sizeof date_time);
  }
}

double MemoryTable::GetDateTime(size_t row, size_t field) const {
  const char* slot = TypedSlot(row, field, {FieldType::kDateTime, FieldType::kTimestamp});
  // A null is answered here, so that its zero bytes are not decoded as a timestamp.
  if (slot[0] == 0) return 0;
  if (fields_[field].type == FieldType::kTimestamp) {
    return TimestampToDateTime(RawValue(row, field));
  }
  return LoadFixed<double>(slot);
}

void MemoryTable::SetDecimal(size_t row, size_t field, std::string_view decimal) {
  char* slot = TypedSlot(row, field, {FieldType::kBcd, FieldType::kFormattedBcd});
  // Converted before the store, so a text that makes the conversion throw leaves the old value in
  // place.
  const BcdBytes bytes = BcdFromText(decimal);
  StoreFixed(slot, bytes.data(), bytes.size());
}

std::string MemoryTable::GetDecimal(size_t row, size_t field) const {
  const char* slot = TypedSlot(row, field, {FieldType::kBcd, FieldType::kFormattedBcd});
  if (slot[0] == 0) return {};
  return BcdToText(RawValue(row, field));
}

// Compares contents, not storage: the same texts at different buffer offsets are equal. The null
// marks are compared too, because a null text and an empty one have the same raw value.
// Floating-point values compare by their bytes, so 0.0 and -0.0 differ while identical NaNs are
// equal.
bool MemoryTable::operator==(const MemoryTable& other) const {
  if (fields_ != other.fields_ || row_count_ != other.row_count_) return false;
  for (size_t row = 0; row < row_count_; ++row) {
    for (size_t field = 0; field < fields_.size(); ++field) {
      if (IsNull(row, field) != other.IsNull(row, field) ||
          RawValue(row, field) != other.RawValue(row, field)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace qmx
