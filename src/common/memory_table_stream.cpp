#include "common/memory_table_stream.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/codepage.h"

namespace qmx {
namespace {

constexpr std::string_view kSignature = "Ver";
constexpr double kVersion = 1.91;
constexpr int16_t kMaxNameLength = 255;  // name bytes + 1
// Size, type code, name length and terminator of a descriptor with no name.
constexpr size_t kMinDescriptorBytes = 4 + 2 + 2 + 1;

// What reading and writing a field's values needs, without a lookup per value.
struct FieldPlan {
  ValueForm form;
  size_t size;             // declared characters of a text, bytes of a fixed value
  size_t slot_offset;      // within the table's row block
  size_t character_shift;  // bytes of a counted character: 1 << character_shift
};

// A value as it stands in a record; `bytes` are those RawValue holds.
struct StreamValue {
  bool present;
  std::string_view bytes;
};

// A presence byte other than 0 counts as present.
StreamValue ReadValue(ByteReader& reader, const FieldPlan& plan) {
  if (plan.form == ValueForm::kFixed) {
    const bool present = reader.Get<uint8_t>() != 0;
    return {present, reader.GetBytes(plan.size)};
  }
  if (plan.form != ValueForm::kBlob && reader.Get<uint8_t>() == 0) return {false, {}};
  const int32_t count = reader.Get<int32_t>();
  if (count < 0) throw IncorrectData();
  if (plan.form == ValueForm::kWideText && static_cast<size_t>(count) > plan.size) {
    throw IncorrectData();
  }
  const std::string_view bytes =
      reader.GetBytes(static_cast<size_t>(count) << plan.character_shift);
  if (plan.form == ValueForm::kText && bytes.size() > plan.size &&
      Cp949CharacterCount(bytes) > plan.size) {
    throw IncorrectData();
  }
  return {plan.form != ValueForm::kBlob || count > 0, bytes};
}

void ReadDescriptor(ByteReader& reader, MemoryTable& table) {
  const int32_t size = reader.Get<int32_t>();
  const int16_t code = reader.Get<int16_t>();
  const int16_t name_length = reader.Get<int16_t>();
  if (name_length < 1 || name_length > kMaxNameLength) throw IncorrectData();
  std::string name(reader.GetBytes(name_length - 1));
  reader.Skip(1);  // the terminator
  const std::optional<FieldType> type = FieldTypeFromCode(code);
  if (!type) throw IncorrectData();
  switch (FormOf(*type)) {
    case ValueForm::kText:
    case ValueForm::kWideText:
      if (size < 0) throw IncorrectData();
      break;
    case ValueForm::kFixed:
      if (size != FixedWidth(*type)) throw IncorrectData();
      break;
    case ValueForm::kBlob:
      break;  // the values carry their own counts, so the size tells nothing
  }
  table.AddField(std::move(name), *type, size);
}

void WriteDescriptor(ByteWriter& writer, const MemoryField& field) {
  writer.Put<int32_t>(field.size);
  writer.Put<int16_t>(static_cast<int16_t>(field.type));
  writer.Put<int16_t>(static_cast<int16_t>(field.name.size() + 1));
  writer.PutBytes(field.name);
  writer.Put<char>(0);
}

template <typename T>
char* Put(char* out, T value) {
  std::memcpy(out, &value, sizeof value);
  return out + sizeof value;
}

// Fixed-size values are copied with their presence byte straight from the
// row block; the common widths get copies of a constant size.
char* PutFixed(char* out, const char* slot, size_t width) {
  switch (width) {
    case 2:
      std::memcpy(out, slot, 3);
      break;
    case 4:
      std::memcpy(out, slot, 5);
      break;
    case 8:
      std::memcpy(out, slot, 9);
      break;
    default:
      std::memcpy(out, slot, 1 + width);
  }
  return out + 1 + width;
}

// Texts are mostly short: copying them in a few word moves saves the call
// and size dispatch of memcpy, which would dominate writing and reading.
void CopyBytes(char* out, const char* from, size_t count) {
  if (count >= 8 && count <= 16) {
    char head[8];
    char tail[8];
    std::memcpy(head, from, 8);
    std::memcpy(tail, from + count - 8, 8);
    std::memcpy(out, head, 8);
    std::memcpy(out + count - 8, tail, 8);
  } else if (count < 8) {
    for (size_t i = 0; i < count; ++i) out[i] = from[i];
  } else {
    std::memcpy(out, from, count);
  }
}

}  // namespace

// The record loops, which work on the table's row blocks directly.
class MemoryTableCodec {
 public:
  static std::vector<FieldPlan> Plan(const MemoryTable& table) {
    std::vector<FieldPlan> plans;
    plans.reserve(table.FieldCount());
    for (size_t i = 0; i < table.FieldCount(); ++i) {
      const MemoryField& field = table.fields_[i];
      const ValueForm form = FormOf(field.type);
      plans.push_back({form, static_cast<size_t>(field.size), table.slot_offsets_[i],
                       form == ValueForm::kWideText ? 1u : 0u});
    }
    return plans;
  }

  static size_t RecordBytes(const MemoryTable& table, const std::vector<FieldPlan>& plans) {
    size_t per_row = 0;
    for (const FieldPlan& plan : plans) {
      per_row += plan.form == ValueForm::kFixed  ? 1 + plan.size
                 : plan.form == ValueForm::kBlob ? sizeof(int32_t)
                                                 : 1;
    }
    return per_row * table.row_count_ + table.value_bytes_ + sizeof(int32_t) * table.present_texts_;
  }

  // `out` has exactly RecordBytes of room.
  static void WriteRecords(const MemoryTable& table, const std::vector<FieldPlan>& plans,
                           char* out) {
    const char* variable = table.variable_bytes_.data();
    for (size_t row = 0; row < table.row_count_; ++row) {
      const char* block = table.RowBlock(row);
      for (const FieldPlan& plan : plans) {
        const char* slot = block + plan.slot_offset;
        if (plan.form == ValueForm::kFixed) {
          out = PutFixed(out, slot, plan.size);
          continue;
        }
        const MemoryTable::VariableRef ref = MemoryTable::LoadRef(slot);  // 0 when null
        if (plan.form != ValueForm::kBlob) {
          *out++ = slot[0];
          if (slot[0] == 0) continue;
        }
        out = Put<int32_t>(out, static_cast<int32_t>(ref.length >> plan.character_shift));
        CopyBytes(out, variable + ref.offset, ref.length);
        out += ref.length;
      }
    }
  }

  // Checks every record first and counts what the table must hold, so that
  // it is allocated once and only after the stream proved whole.
  static void ReadRecords(ByteReader& reader, MemoryTable& table) {
    const std::vector<FieldPlan> plans = Plan(table);
    const size_t records_start = reader.Position();
    size_t row_count = 0;
    size_t variable_bytes = 0;
    size_t present_texts = 0;
    while (!reader.AtEnd()) {
      for (const FieldPlan& plan : plans) {
        const StreamValue value = ReadValue(reader, plan);
        if (plan.form == ValueForm::kFixed) continue;
        variable_bytes += value.bytes.size();
        if (value.present && plan.form != ValueForm::kBlob) ++present_texts;
      }
      ++row_count;
    }
    table.AddRows(row_count);
    table.variable_bytes_.resize(variable_bytes);
    table.value_bytes_ = variable_bytes;
    table.present_texts_ = present_texts;
    reader.Seek(records_start);
    uint64_t variable_end = 0;
    for (size_t row = 0; row < row_count; ++row) {
      char* block = table.RowBlock(row);
      for (const FieldPlan& plan : plans) {
        const StreamValue value = ReadValue(reader, plan);
        if (!value.present) continue;  // the block is all zeros: null
        char* slot = block + plan.slot_offset;
        if (plan.form == ValueForm::kFixed) {
          slot[0] = 1;
          std::memcpy(slot + 1, value.bytes.data(), plan.size);
          continue;
        }
        CopyBytes(table.variable_bytes_.data() + variable_end, value.bytes.data(),
                  value.bytes.size());
        MemoryTable::SaveRef(slot, {variable_end, static_cast<uint32_t>(value.bytes.size())});
        variable_end += value.bytes.size();
      }
    }
  }
};

size_t AppendMemoryTableStream(const MemoryTable& table, std::string& out) {
  const std::vector<FieldPlan> plans = MemoryTableCodec::Plan(table);
  size_t header_bytes = kSignature.size() + sizeof kVersion + sizeof(int32_t);
  for (const MemoryField& field : table.Fields()) {
    header_bytes += kMinDescriptorBytes + field.name.size();
  }
  const size_t stream_bytes = header_bytes + MemoryTableCodec::RecordBytes(table, plans);
  const size_t start = out.size();
  out.reserve(start + stream_bytes);
  ByteWriter writer(out);
  writer.PutBytes(kSignature);
  writer.Put(kVersion);
  writer.Put<int32_t>(static_cast<int32_t>(table.FieldCount()));
  for (const MemoryField& field : table.Fields()) WriteDescriptor(writer, field);
  // The records are copied into place rather than appended piece by piece.
  out.resize(start + stream_bytes);
  MemoryTableCodec::WriteRecords(table, plans, out.data() + start + header_bytes);
  return stream_bytes;
}

std::string WriteMemoryTableStream(const MemoryTable& table) {
  std::string stream;
  AppendMemoryTableStream(table, stream);
  return stream;
}

MemoryTable ReadMemoryTableStream(std::string_view stream) {
  ByteReader reader(stream);
  // Streams without the signature are of version 0, which this system never
  // writes. We take it to be the same layout without signature and version:
  // the field count comes first.
  if (stream.starts_with(kSignature)) {
    reader.Skip(kSignature.size());
    reader.Get<double>();  // one layout is known, whatever the version says
  }
  const int32_t field_count = reader.Get<int32_t>();
  if (field_count < 0) throw IncorrectData();
  if (static_cast<size_t>(field_count) > reader.Remaining() / kMinDescriptorBytes) {
    throw TruncatedData();
  }
  MemoryTable table;
  for (int32_t i = 0; i < field_count; ++i) ReadDescriptor(reader, table);
  if (field_count == 0) {
    // Records of no values take no bytes: whatever follows cannot be records.
    if (!reader.AtEnd()) throw IncorrectData();
    return table;
  }
  MemoryTableCodec::ReadRecords(reader, table);
  return table;
}

}  // namespace qmx
