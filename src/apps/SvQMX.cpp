// The message server and control program: started by DsQMX as
// "SvQMX ShowSv <DsQMX's handle> <DbState>"; ends on the close command,
// "Close" from another program, SIGTERM or SIGINT.
#include <string>
#include <vector>

#include "msgserver/sv_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  qmx::sv::SvQmxApp app;
  return app.Run(args);
}
