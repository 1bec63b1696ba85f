/*
 * Collects latencies and errors under each operation's name, creating an entry at its first
 * mention. No locking is done here, so threads sharing a tally must take turns.
 */
#include "operation_tally.h"

#include <utility>

namespace qmx::soak {
namespace {

void Add(OperationFigures& into, const OperationFigures& from) {
  into.latencies_ms.insert(into.latencies_ms.end(), from.latencies_ms.begin(),
                           from.latencies_ms.end());
  into.errors += from.errors;
  // The first error kept is the first in joining order, not necessarily the earliest in time.
  if (into.first_error.empty()) into.first_error = from.first_error;
}

}  // namespace

OperationFigures& OperationTally::Of(std::string_view operation) {
  auto found = operations_.find(operation);
  // The lookup works on the view itself; a string is built only for a new name.
  if (found == operations_.end()) found = operations_.emplace(operation, OperationFigures()).first;
  return found->second;
}

void OperationTally::Answered(std::string_view operation, double milliseconds) {
  Of(operation).latencies_ms.push_back(milliseconds);
}

void OperationTally::Failed(std::string_view operation, std::string why) {
  OperationFigures& figures = Of(operation);
  // Tests the count before the increment, so only the first failure stores its reason.
  if (figures.errors++ == 0) figures.first_error = std::move(why);
}

void OperationTally::Join(const OperationTally& other) {
  for (const auto& [name, figures] : other.operations_) Add(Of(name), figures);
}

OperationFigures OperationTally::Overall() const {
  OperationFigures overall;
  for (const auto& [name, figures] : operations_) Add(overall, figures);
  return overall;
}

}  // namespace qmx::soak
