// The office database's creation and the warnings that clients raise on the
// server's screen (DbCreate, UnSaved, ErrorDb, getFullMessage). The notice
// port never waits for the person at the server when headless, so these hold
// the connection only briefly.
#pragma once

#include <memory>
#include <string_view>

#include "msgserver/port/request_context.h"

namespace qmx::sv {

// A warning box titled with the main window's caption; `text` in UTF-8.
void ShowServerWarning(std::string_view text);

class WarningCommands {
 public:
  explicit WarningCommands(RequestContext& context) : context_(context) {}

  void rq_DbCreate(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_UnSaved(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_ErrorDb(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_getFullMessage(std::string_view line, const std::shared_ptr<TClient>& client);

 private:
  RequestContext& context_;
};

}  // namespace qmx::sv
