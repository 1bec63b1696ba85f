/*
 * Routes requests to their handlers and sends the results out to the connected clients. A client's
 * line is checked for its framing and matched by command name, while database replies go through a
 * separate table. Handlers then send through the helpers at the end, which hold the client list's
 * lock while they pick connections and write to them.
 */
#include "msgserver/t_request.h"

#include <array>
#include <span>

namespace qmx::sv {
namespace {

// An empty line fails; a lone "?" passes, since the same character may serve as both ends.
bool IsMessageLine(std::string_view line) {
  return line.starts_with('?') && line.ends_with('?');
}

// The name of a field-list line: up to its first "=".
std::string_view LineName(std::string_view line) {
  // "scTime=0900" gives "scTime"; without "=" the find yields npos and the whole line is the name.
  return line.substr(0, line.find('='));
}

}  // namespace

// Client commands; database replies have a table of their own, so that no
// client can invoke one.
const TRequest::CommandEntry TRequest::kCommands[] = {
    {"LogIn", &TRequest::rq_LogIn},
    {"adLogIn", &TRequest::rq_adLogIn},
    {"LogOut", &TRequest::rq_LogOut},
    {"LogClosed", &TRequest::rq_LogClosed},
    {"GroupChat", &TRequest::rq_GroupChat},
    {"WhisperChat", &TRequest::rq_WhisperChat},
    {"PrivateChat", &TRequest::rq_PrivateChat},
    {"newNote", &TRequest::rq_newNote},
    {"DbCreate", &TRequest::rq_DbCreate},
    {"UnSaved", &TRequest::rq_UnSaved},
    {"ErrorDb", &TRequest::rq_ErrorDbCommand},
    {"Error", &TRequest::rq_ErrorCommand},
    {"getFullMessage", &TRequest::rq_getFullMessage},
};

TRequest::TRequest(RequestContext context) : context_(std::move(context)) {}

void TRequest::HandleLine(std::string_view line, const std::shared_ptr<TClient>& client) {
  if (!IsMessageLine(line)) return;
  const std::string command = MessageLineField(line, kCmdTag);
  for (const CommandEntry& entry : kCommands) {
    // The handler gets the whole line, not just the command, because each one cuts its own fields
    // from it.
    if (EqualsIgnoreAsciiCase(entry.name, command)) {
      (this->*entry.handle)(line, client);
      return;
    }
  }
}

bool TRequest::HandleOwnReply(std::string_view operation, const FieldList& data) {
  // The size is written out, so it must change with the entries: too small does not compile, too
  // large adds blank ones.
  static constexpr std::array<Handler<TRequest>, 2> kReplies = {{
      {"getTimeMessage", &TRequest::rq_getTimeMessage},
      {"JudgDataChange", &TRequest::rq_JudgDataChange},
  }};
  return Dispatch<TRequest>(*this, kReplies, operation, data);
}

void TRequest::SendServerStop() {
  auto locked = context_.clients.Lock();
  for (const std::shared_ptr<TClient>& client : locked.Clients()) {
    // Built anew for each connection because it carries that connection's own id.
    client->Send({.cmd = "ServerStop", .other_info = client->UserId()});
  }
}

void TRequest::rq_getTimeMessage(const FieldList& data) {
  // Every line is a user id, but for the one that carries the time.
  bool time_seen = false;
  std::vector<std::string> users;
  for (const std::string& line : data.Lines()) {
    // Only the first scTime line is skipped. From "kim", "scTime=0900", "lee" the recipients are
    // kim and lee.
    if (!time_seen && EqualsIgnoreAsciiCase(LineName(line), "scTime")) {
      time_seen = true;
    } else {
      users.push_back(line);
    }
  }
  // With no user named there is nobody to notify, so the client list is not locked at all.
  if (users.empty()) return;
  SendToRecipients(users, {.cmd = "TimeMessage", .user_info = data.Get("scTime")});
}

void TRequest::rq_JudgDataChange(const FieldList&) {
  // The nightly recalculation is DsQMX's own work; its answer carries nothing.
}

void TRequest::SendToRecipients(const std::vector<std::string>& recipients,
                                const MessageParts& notice) {
  // Encoded once, before the lock is taken, since every recipient gets the same line.
  const std::string line = EncodeMessageLine(notice);
  auto locked = context_.clients.Lock();
  for (const std::shared_ptr<TClient>& client : locked.Clients()) {
    if (IsRecipient(recipients, client->UserId())) client->SendLine(line);
  }
}

// When several connections share the id, the earliest in the list gets the notice; when none has
// it, the notice is dropped silently.
void TRequest::SendToFirst(std::string_view id, const MessageParts& notice) {
  auto locked = context_.clients.Lock();
  for (const std::shared_ptr<TClient>& client : locked.Clients()) {
    if (client->UserId() == id) {
      client->Send(notice);
      return;
    }
  }
}

void TRequest::Answer(const std::shared_ptr<TClient>& client, const MessageParts& notice) {
  auto locked = context_.clients.Lock();
  client->Send(notice);
}

}  // namespace qmx::sv
