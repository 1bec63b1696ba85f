// The values that cross a statement's boundary, whoever runs it (a MySQL
// session or the reference store): bound parameters going in, column
// descriptions and rows coming out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// A bound parameter: NULL, text bytes, an integer or a floating-point number.
class SqlParam {
 public:
  enum class Kind { kNull, kText, kBytes, kInteger, kDouble };

  static SqlParam Null() { return SqlParam(Kind::kNull); }
  static SqlParam Text(std::string_view bytes);
  // A binary value (a stored file, an option's bytes): never read as text.
  static SqlParam Bytes(std::string_view bytes);
  static SqlParam Integer(int64_t value);
  static SqlParam Double(double value);
  // Y/N columns: true binds 'Y', false 'N'.
  static SqlParam YesNo(bool flag) { return Text(flag ? "Y" : "N"); }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  int64_t integer() const { return integer_; }
  double real() const { return double_; }

 private:
  explicit SqlParam(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string text_;
  int64_t integer_ = 0;
  double double_ = 0;
};

// What the server says of one result column.
struct SqlColumn {
  std::string name;
  int mysql_type = 0;           // enum_field_types
  unsigned flags = 0;           // NOT_NULL_FLAG, ENUM_FLAG, BINARY_FLAG, ...
  uint64_t length = 0;          // declared length in bytes
  unsigned charset = 0;         // character set number; 63 is binary
  unsigned max_char_bytes = 1;  // bytes of the widest character of that set
  unsigned decimals = 0;
  // ENUM and SET columns of a table: the declared type as the server shows
  // it, "enum('Y','N')"; empty for other columns and computed ones.
  std::string column_type;
};

// One fetched row: each value in the server's text form (dates
// "YYYY-MM-DD", date-times "YYYY-MM-DD HH:MM:SS", numbers in decimal, blobs
// as their bytes), or nothing for NULL. Valid only during the call it is passed to.
using SqlRow = std::span<const std::optional<std::string_view>>;

// Receives a result as it is fetched, without holding it all twice.
class SqlRowSink {
 public:
  virtual ~SqlRowSink() = default;
  virtual void Columns(const std::vector<SqlColumn>& columns) = 0;
  virtual void Row(SqlRow row) = 0;
};

// A whole result, held in memory, for the small reads of operations.
struct SqlResult {
  std::vector<SqlColumn> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;

  // The index of a column by name, ignoring ASCII case.
  std::optional<size_t> ColumnIndex(std::string_view name) const;
};

// Collects what a query hands to it into a SqlResult.
class SqlResultCollector : public SqlRowSink {
 public:
  explicit SqlResultCollector(SqlResult& result) : result_(result) {}
  void Columns(const std::vector<SqlColumn>& columns) override;
  void Row(SqlRow row) override;

 private:
  SqlResult& result_;
};

}  // namespace qmx
