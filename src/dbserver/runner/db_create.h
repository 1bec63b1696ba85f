// TDBCreate: the handler class of the DBCreate family, which creates office
// databases. Its session opens without a database selected, except on the
// central server, and is never a kept one: it switches accounts and
// databases on its way.
#pragma once

#include <span>
#include <string_view>

#include "dbserver/runner/mysql_handler.h"

namespace qmx {

class TDBCreate : public TMySqlHandler {
 public:
  explicit TDBCreate(const DbServerContext& context)
      : TMySqlHandler(context, DatabaseChoice::kNone, nullptr) {}

  static constexpr std::string_view kFamily = "DBCreate";

  static std::span<const OperationEntry<TDBCreate>> Operations();
};

}  // namespace qmx
