// The database server: no arguments; ends on the close command, SIGTERM or
// SIGINT.
#include "dbserver/dsqmx_app.h"

int main() {
  qmx::DsQmxApp app;
  return app.Run();
}
