// What the clients saw of each operation: the times of the requests that
// were answered as expected, and the errors. Each client thread keeps a
// tally of its own; they are joined when the run ends.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qmx::soak {

struct OperationFigures {
  std::vector<double> latencies_ms;  // of the requests answered as expected
  std::uint64_t errors = 0;
  std::string first_error;

  std::uint64_t Requests() const { return latencies_ms.size() + errors; }
};

class OperationTally {
 public:
  void Answered(std::string_view operation, double milliseconds);
  void Failed(std::string_view operation, std::string why);
  // Adds the figures of `other` to these.
  void Join(const OperationTally& other);

  // By operation name.
  const std::map<std::string, OperationFigures, std::less<>>& Operations() const {
    return operations_;
  }
  // The figures of every operation together.
  OperationFigures Overall() const;

 private:
  OperationFigures& Of(std::string_view operation);

  std::map<std::string, OperationFigures, std::less<>> operations_;
};

}  // namespace qmx::soak
