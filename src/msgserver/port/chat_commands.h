// The message port's chats and note alerts: group, whisper and private
// chats and newNote, relayed to the connections that are open at the moment,
// never kept.
#pragma once

#include <memory>
#include <string_view>

#include "msgserver/port/request_context.h"

namespace qmx::sv {

class ChatCommands {
 public:
  explicit ChatCommands(RequestContext& context) : context_(context) {}

  void rq_GroupChat(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_WhisperChat(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_PrivateChat(std::string_view line, const std::shared_ptr<TClient>& client);
  void rq_newNote(std::string_view line, const std::shared_ptr<TClient>& client);

 private:
  RequestContext& context_;
};

}  // namespace qmx::sv
