// The memory-table stream: the form in which a memory table travels as one
// section of a result file or of an upload. Little-endian throughout:
//   "Ver", the version as a double (1.91), the field count (Int32);
//   per field: size Int32, type code Int16, name length + 1 Int16, the name,
//   a 0 byte;
//   then records to the end of the stream, each value in its field's form:
//   texts a presence byte and, when present, a character count Int32 and the
//   characters (code 20: two bytes each); blobs a byte count Int32 and the
//   bytes; the rest a presence byte and the field's size of bytes (zeros when
//   null).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/byte_io.h"
#include "common/memory_table.h"

namespace qmx {

// A stream that breaks the layout: a name length above 255, an unknown type
// code, a size that does not fit its type, a negative count, a text longer
// than its field's declared length.
struct IncorrectData : std::runtime_error {
  IncorrectData() : std::runtime_error("The data is incorrect") {}
};

std::string WriteMemoryTableStream(const MemoryTable& table);
// The same stream appended to `out`, built in place; returns its size.
size_t AppendMemoryTableStream(const MemoryTable& table, std::string& out);

// Throws IncorrectData, or TruncatedData for a stream that ends inside a
// descriptor or a record. Every count is checked against the bytes that
// remain before anything is allocated for it.
MemoryTable ReadMemoryTableStream(std::string_view stream);

}  // namespace qmx
