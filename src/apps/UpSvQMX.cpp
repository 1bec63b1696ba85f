// The server updater: started by the message server as
// "UpSvQMX <SvQMX's handle> <DsQMX's handle> <hand-over file>", or by the
// administrator for a file check or a rollback (see --help); ends once the
// servers run again, on SIGTERM or SIGINT.
#include <string>
#include <vector>

#include "updater/updater_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  qmx::up::UpSvQmxApp app;
  return app.Run(args);
}
