// The request as an operation gets it: the FieldValue parsed once by the
// runner, with the bounded readings of counts and lists that drive loops and
// placeholder lists.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/field_list.h"

namespace qmx {

class OperationRequest : public FieldList {
 public:
  explicit OperationRequest(FieldList fields) : FieldList(std::move(fields)) {}

  // The entries of the "%"-separated list in field `name`, empty ones left
  // out. Throws RequestLimitError above kMaxRequestItems entries.
  std::vector<std::string> ListEntries(std::string_view name) const;
  // Every line taken whole as a key, for operations whose request is a list
  // of keys, one per line; the runner's session lines (Host, DbName,
  // $mySQL$, Password, UserId) are left out. Throws RequestLimitError above
  // kMaxRequestItems lines.
  std::vector<std::string> KeyLines() const;

  // Before the operation runs: every count field (a name ending in "cnt", in
  // any letter case) and, for an operation that takes key lines, their
  // number. Throws RequestLimitError past the limit.
  void CheckLimits(bool key_lines) const;

 private:
  // Throws RequestLimitError when the count field `name` holds a whole
  // number above kMaxRequestItems; any other value counts as none.
  void CheckCountField(std::string_view name) const;
};

}  // namespace qmx
