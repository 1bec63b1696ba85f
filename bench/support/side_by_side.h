// Timing a DsQMX request beside the same work done with SQL on one kept
// session, in turns so that both see the same state of the machine, and
// printing the medians and their ratio as one line each.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "sql/mysql_session.h"

namespace qmx::bench {

struct SideBySide {
  std::string name;
  std::function<size_t()> dsqmx;  // a size of the reply (bytes, fields)
  std::function<size_t()> sql;    // the rows written or read
};

// Counts the rows of a result without keeping them; keeps the first column
// of the first row.
class RowCounter : public SqlRowSink {
 public:
  void Columns(const std::vector<SqlColumn>&) override {}
  void Row(SqlRow row) override {
    if (rows++ == 0 && !row.empty() && row[0]) first = std::string(*row[0]);
  }
  size_t rows = 0;
  std::string first;
};

// The reply of one DBUse request to DsQMX on this machine; throws when no
// reply with `status` arrives. `fields` counts its reply fields, `bytes`
// its result file.
struct DsQmxReply {
  size_t fields = 0;
  size_t bytes = 0;
};
DsQmxReply DsQmxCall(int port, std::string_view proc, std::string_view status,
                     const FieldList& fields);

// Runs each measurement `requests` times and prints, under a heading, its
// median in ms through DsQMX, the size, the SQL median, the rows and the
// ratio. `size_heading` names the size column.
void PrintSideBySide(std::span<const SideBySide> measurements, int requests,
                     std::string_view size_heading);

}  // namespace qmx::bench
