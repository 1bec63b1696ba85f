// The setting most database-server tests share: the private MariaDB, a
// private installation whose settings may name that server, and DsQMX run
// from the installation once the test has prepared what the program meets at
// its start. A program still running when the object goes is killed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "dsqmx_process.h"
#include "private_mariadb.h"

namespace qmx::testing {

class DsQmxUnderTest {
 public:
  explicit DsQmxUnderTest(const DsQmxSettings& settings = {});
  // Settings that depend on the private server (its port, its root password).
  explicit DsQmxUnderTest(const std::function<DsQmxSettings(const PrivateMariaDb&)>& settings);

  const PrivateMariaDb& Server() const { return server_; }
  const DsQmxInstallation& Installation() const { return installation_; }
  uint16_t Port() const { return installation_.Port(); }
  // The program started last; only after Start.
  DsQmxProcess& Program() { return *program_; }

  // Starts DsQMX and waits until it listens; a failure carries what the
  // program wrote.
  ::testing::AssertionResult Start();
  // Kills the program if it still runs.
  void Stop() { program_.reset(); }

 private:
  PrivateMariaDb server_;
  DsQmxInstallation installation_;
  std::unique_ptr<DsQmxProcess> program_;
};

}  // namespace qmx::testing
