#include "sql/sql_text.h"

#include "common/wire_codec.h"

namespace qmx {

std::string QuoteIdentifier(std::string_view name) {
  return "`" + ReplaceAll(name, "`", "``") + "`";
}

}  // namespace qmx
