// The one call of every operation of the database server, which the run
// routines of all handler families go through: the call is timed and
// counted by its family, its registered name and the reply status it ends
// with, and an exception it raises is caught there and leaves one line on
// stderr naming the operation. The reply then keeps its fields as they
// stand: the failure status put in place before the operation answers.
#pragma once

#include <chrono>
#include <string_view>

#include "common/call_stats.h"
#include "common/error_line.h"
#include "dbserver/runner/operation_reply.h"

namespace qmx {

// `operation`: the registered name, or kUnknownCallName for a name that the
// family does not have.
template <typename Body>
void CallOperation(CallStats& stats, std::string_view family, std::string_view operation,
                   const OperationReply& reply, Body&& body) noexcept {
  const auto start = std::chrono::steady_clock::now();
  try {
    body();
  } catch (...) {
    WriteErrorLine(family, operation);
  }
  stats.Count(family, operation, reply.ReplyStatus, std::chrono::steady_clock::now() - start);
}

}  // namespace qmx
