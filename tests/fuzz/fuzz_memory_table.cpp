// Random bytes as a memory-table stream, and as a reply text and result file
// to cut into sections. A stream that reads must write back to a stream that
// reads as the same table, and reading its values must end in a value or a
// documented error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/byte_io.h"
#include "common/codepage.h"
#include "common/day_number.h"
#include "common/memory_table_packed.h"
#include "common/memory_table_stream.h"
#include "common/result_sections.h"

namespace {

using qmx::FieldType;
using qmx::MemoryTable;

void ReadEveryValue(const MemoryTable& table) {
  for (size_t row = 0; row < table.RowCount(); ++row) {
    for (size_t field = 0; field < table.FieldCount(); ++field) {
      try {
        switch (table.Fields()[field].type) {
          case FieldType::kWideText:
            table.GetText(row, field);
            break;
          case FieldType::kBcd:
          case FieldType::kFormattedBcd:
            table.GetDecimal(row, field);
            break;
          case FieldType::kTimestamp:
            table.GetDateTime(row, field);
            break;
          default:
            table.RawValue(row, field);
        }
      } catch (const qmx::CodePageError&) {
      } catch (const qmx::PackedValueError&) {
      } catch (const qmx::DateError&) {
      }
    }
  }
}

void CheckStream(std::string_view bytes) {
  MemoryTable table;
  try {
    table = qmx::ReadMemoryTableStream(bytes);
  } catch (const qmx::IncorrectData&) {
    return;
  } catch (const qmx::TruncatedData&) {
    return;
  }
  ReadEveryValue(table);
  const std::string written = qmx::WriteMemoryTableStream(table);
  const MemoryTable again = qmx::ReadMemoryTableStream(written);
  if (!(again == table) || qmx::WriteMemoryTableStream(again) != written) std::abort();
}

// Input: a reply text, a 0 byte, then the result file.
void CheckSections(std::string_view input) {
  const size_t split = input.find('\0');
  if (split == std::string_view::npos) return;
  const qmx::FieldList reply = qmx::FieldList::FromText(input.substr(0, split));
  const std::string_view result = input.substr(split + 1);
  static constexpr std::string_view kNames[] = {"A", "B", "C"};
  try {
    for (const qmx::ResultSection& section :
         qmx::CutResultSections(result, qmx::SectionSizesInReply(reply, kNames))) {
      CheckStream(section.bytes);
    }
  } catch (const qmx::ResultSectionError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckStream(input);
  CheckSections(input);
  return 0;
}
