// The database server: no arguments; ends on the close command, SIGTERM or
// SIGINT.
#include "dbserver/server/dsqmx_app.h"
#include "platform/memory.h"

int main() {
  qmx::platform::RetainFreedMemory();
  qmx::DsQmxApp app;
  return app.Run();
}
