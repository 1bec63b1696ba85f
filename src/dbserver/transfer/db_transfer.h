// TDBTransfer: the handler class of the DBTransfer family, which copies an
// office's earlier ISAM case data into its office database. Not a TDataBase:
// its operations open their own connections, and its run routine opens no
// session.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dbserver/runner/data_base.h"
#include "dbserver/runner/server_context.h"

namespace qmx {

class TDBTransfer : public OperationReply {
 public:
  explicit TDBTransfer(const DbServerContext& context) : context_(context) {}

  static constexpr std::string_view kFamily = "DBTransfer";

  // Runs the operation "_" + `proc` with the whole FieldValue text as one
  // counted call (see CallOperation). The status stays "ErrorDb" for an
  // unknown operation; after an error the reply keeps the fields as they
  // are. Never raises.
  void Run(std::string_view proc, const std::string& field_value);

  const DbServerContext& Context() const { return context_; }

  // Every registered operation of the family.
  static std::span<const OperationEntry<TDBTransfer>> Operations();

 private:
  const DbServerContext& context_;
};

}  // namespace qmx
