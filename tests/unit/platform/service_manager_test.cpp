/*
 * Checks that NotifyServiceManager sends its text unchanged to the socket named by NOTIFY_SOCKET,
 * and that it returns false, without blocking, when it cannot. ServiceManagerSocket plays the
 * manager at the receiving end.
 */
#include "platform/service_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "service_manager_socket.h"

namespace qmx {
namespace {

using namespace std::chrono_literals;
using test::ServiceManagerSocket;

TEST(ServiceManagerTest, TheStateReachesTheSocketThatTheManagerNames) {
  for (ServiceManagerSocket::Kind kind :
       {ServiceManagerSocket::Kind::kPath, ServiceManagerSocket::Kind::kAbstract}) {
    ServiceManagerSocket manager(kind);
    EXPECT_TRUE(platform::NotifyServiceManager("READY=1\nMAINPID=42"));
    EXPECT_EQ(manager.Receive(1s), "READY=1\nMAINPID=42");
  }
}

TEST(ServiceManagerTest, WithoutAManagerNothingIsSent) {
  for (const char* name : {"", "relative/notify", "@", "/no/such/folder/notify"}) {
    ServiceManagerSocket manager;
    // Replaces the helper's own socket name with one that leads nowhere, so that false is the
    // right answer.
    setenv("NOTIFY_SOCKET", name, 1);
    EXPECT_FALSE(platform::NotifyServiceManager("READY=1")) << name;
  }
  unsetenv("NOTIFY_SOCKET");
  EXPECT_FALSE(platform::NotifyServiceManager("READY=1"));
}

// A manager that takes no message (its queue full) must not hold the
// program up: the message is dropped instead.
TEST(ServiceManagerTest, AManagerThatTakesNothingDoesNotHoldTheProgramUp) {
  ServiceManagerSocket manager;
  const std::string state = "STATUS=" + std::string(2000, 'x');
  // The limit ends the loop below if no message is ever refused, and the test then fails instead
  // of running on.
  int sent = 0;
  while (sent < 100'000 && platform::NotifyServiceManager(state)) ++sent;
  EXPECT_LT(sent, 100'000);
  // Messages already queued stay whole when later ones are dropped.
  EXPECT_EQ(manager.Receive(1s), state);
}

}  // namespace
}  // namespace qmx
