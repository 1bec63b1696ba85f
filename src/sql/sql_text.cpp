#include "sql/sql_text.h"

#include "common/wire_codec.h"

namespace qmx {

SqlText QuoteIdentifier(std::string_view name) {
  return SqlText("`" + ReplaceAll(name, "`", "``") + "`");
}

}  // namespace qmx
