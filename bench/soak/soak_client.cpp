#include "soak_client.h"

#include <chrono>
#include <utility>

namespace qmx::soak {
namespace {

using Clock = std::chrono::steady_clock;

// Longer than any answer of a loaded server should take; a request that
// does not finish within it counts as an error of its operation.
constexpr std::chrono::seconds kTimeLimit{30};

std::string Fault(const DbReply& reply, const SoakRequest& request, const ReplyCheck& check) {
  if (reply.outcome != DbOutcome::kReply) return reply.error;
  if (reply.status != request.answer) return "reply status " + reply.status;
  return check ? check(reply) : std::string();
}

}  // namespace

SoakClient::SoakClient(std::string host, int port)
    : client_(std::move(host), port, {.time_limit = kTimeLimit}) {}

std::optional<DbReply> SoakClient::Call(const SoakRequest& request, const ReplyCheck& check) {
  const Clock::time_point start = Clock::now();
  DbReply reply =
      client_.Exchange({"DBUse", std::string(request.proc), request.fields.Text(), request.upload});
  const std::chrono::duration<double, std::milli> took = Clock::now() - start;
  std::string fault = Fault(reply, request, check);
  if (!fault.empty()) {
    last_error_ = fault;
    tally_.Failed(request.proc, std::move(fault));
    return std::nullopt;
  }
  tally_.Answered(request.proc, took.count());
  return reply;
}

FieldList ReplyFields(const DbReply& reply) {
  return FieldList::FromText(reply.text);
}

}  // namespace qmx::soak
