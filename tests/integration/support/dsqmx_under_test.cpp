/*
 * Loads the private server's data before the installation is built, because the settings function
 * reads it. Start then runs the program there and turns a failed wait into an assertion carrying
 * its output.
 */
#include "dsqmx_under_test.h"

namespace qmx::testing {

DsQmxUnderTest::DsQmxUnderTest(const DsQmxSettings& settings)
    : server_(LoadPrivateMariaDb()), installation_(settings) {}

DsQmxUnderTest::DsQmxUnderTest(const std::function<DsQmxSettings(const PrivateMariaDb&)>& settings)
    : server_(LoadPrivateMariaDb()), installation_(settings(server_)) {}

::testing::AssertionResult DsQmxUnderTest::Start() {
  // Call Stop before starting again: the new process is made before the assignment destroys the
  // old one, and both use the same port.
  program_ = std::make_unique<DsQmxProcess>(installation_);
  if (program_->WaitUntilListening()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << program_->Stderr();
}

}  // namespace qmx::testing
