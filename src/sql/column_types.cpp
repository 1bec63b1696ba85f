/*
 * Decides for each result column whether a memory table can carry it, and with which type and
 * size. MemoryFieldForColumn drops the excluded name, asks TypeOf for the type code, and then
 * takes the size from the column's declared length for text or from the type's fixed width
 * otherwise.
 */
#include "sql/column_types.h"

#include <mysql.h>

#include <algorithm>
#include <limits>

#include "common/field_list.h"

namespace qmx {
namespace {

// The declared length in characters of a text column: the server gives it
// in bytes of the result's character set.
int32_t DeclaredCharacters(const SqlColumn& column) {
  // A length of 150 bytes at 3 bytes per character gives 50. The lower bound of 1 prevents a
  // division by zero when the server reports no character width.
  const uint64_t characters = column.length / std::max(column.max_char_bytes, 1u);
  return static_cast<int32_t>(std::min<uint64_t>(characters, std::numeric_limits<int32_t>::max()));
}

bool IsYesNo(const SqlColumn& column) {
  // The flag is tested because the server may report an ENUM column as a plain string type; the
  // declared type then singles out the Y/N enum.
  return (column.flags & ENUM_FLAG) != 0 &&
         EqualsIgnoreAsciiCase(column.column_type, kYesNoColumnType);
}

std::optional<FieldType> TypeOf(const SqlColumn& column) {
  const bool is_unsigned = (column.flags & UNSIGNED_FLAG) != 0;
  const bool binary = column.charset == kBinaryCharset;
  switch (column.mysql_type) {
    case MYSQL_TYPE_TINY:
      // Needs no unsigned case: even 255 fits a small integer.
      return FieldType::kSmallInt;
    // The unsigned kinds take the next wider code, which holds all their values.
    case MYSQL_TYPE_SHORT:
      return is_unsigned ? FieldType::kInteger : FieldType::kSmallInt;
    case MYSQL_TYPE_INT24:
      return FieldType::kInteger;
    case MYSQL_TYPE_LONG:
      return is_unsigned ? FieldType::kLargeInt : FieldType::kInteger;
    case MYSQL_TYPE_LONGLONG:
      return FieldType::kLargeInt;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return FieldType::kFloat;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return FieldType::kDate;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
      return FieldType::kTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
      return FieldType::kDateTime;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
      // Must precede the binary test, so that a Y/N column with the binary character set is still
      // a boolean.
      if (IsYesNo(column)) return FieldType::kBoolean;
      if (binary) return std::nullopt;  // BINARY and VARBINARY: raw bytes
      return FieldType::kText;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
      // BLOB and TEXT columns share these type codes; the character set alone tells them apart.
      return binary ? FieldType::kBlob : FieldType::kMemo;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<MemoryField> MemoryFieldForColumn(const SqlColumn& column) {
  if (EqualsIgnoreAsciiCase(column.name, "RECID")) return std::nullopt;
  const std::optional<FieldType> type = TypeOf(column);
  if (!type) return std::nullopt;
  const int32_t size = *type == FieldType::kText ? DeclaredCharacters(column) : FixedWidth(*type);
  return MemoryField{column.name, *type, size};
}

}  // namespace qmx
