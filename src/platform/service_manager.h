// The service manager's notification protocol (systemd's sd_notify): a
// supervised program says when it serves, which process is the service's
// main one and when it stops. Outside a service nothing is sent.
#pragma once

#include <string_view>

namespace qmx::platform {

// Sends `state` ("READY=1", "STOPPING=1", ... one assignment a line) to the
// socket that $NOTIFY_SOCKET names: a path, or an abstract name written with
// a leading "@". False when no manager listens or the message was not taken.
bool NotifyServiceManager(std::string_view state);

}  // namespace qmx::platform
