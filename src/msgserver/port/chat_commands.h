// The message port's chats and note alerts: group, whisper and private
// chats and newNote, relayed to the connections that are open at the moment,
// never kept. When only logged-in connections hear notices (Reach), a chat
// is relayed only in the name of the connection's own login.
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
  // Whether `client` may send a chat as `sender`.
  bool SpeaksAs(const std::shared_ptr<TClient>& client, std::string_view sender);

  RequestContext& context_;
};

}  // namespace qmx::sv
