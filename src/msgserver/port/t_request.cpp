#include "msgserver/port/t_request.h"

#include <array>
#include <span>
#include <utility>

#include "msgserver/port/client_sends.h"
#include "msgserver/port/new_user.h"

namespace qmx::sv {
namespace {

bool IsMessageLine(std::string_view line) {
  return line.starts_with('?') && line.ends_with('?');
}

// The name of a field-list line: up to its first "=".
std::string_view LineName(std::string_view line) {
  return line.substr(0, line.find('='));
}

}  // namespace

// Client commands; database replies have a table of their own, so that no
// client can invoke one.
const TRequest::CommandEntry TRequest::kCommands[] = {
    {"LogIn", &Run<&TRequest::logins_, &LoginCommands::rq_LogIn>, true},
    {"adLogIn", &Run<&TRequest::logins_, &LoginCommands::rq_adLogIn>, true},
    {"LogOut", &Run<&TRequest::logins_, &LoginCommands::rq_LogOut>},
    {"LogClosed", &Run<&TRequest::logins_, &LoginCommands::rq_LogClosed>},
    {"GroupChat", &Run<&TRequest::chats_, &ChatCommands::rq_GroupChat>},
    {"WhisperChat", &Run<&TRequest::chats_, &ChatCommands::rq_WhisperChat>},
    {"PrivateChat", &Run<&TRequest::chats_, &ChatCommands::rq_PrivateChat>},
    {"newNote", &Run<&TRequest::chats_, &ChatCommands::rq_newNote>},
    {"DbCreate", &Run<&TRequest::warnings_, &WarningCommands::rq_DbCreate>},
    {"UnSaved", &Run<&TRequest::warnings_, &WarningCommands::rq_UnSaved>},
    {"ErrorDb", &Run<&TRequest::warnings_, &WarningCommands::rq_ErrorDb>},
    {"Error", &RunError},
    {"getFullMessage", &Run<&TRequest::warnings_, &WarningCommands::rq_getFullMessage>},
};

TRequest::TRequest(RequestContext context)
    : context_(std::move(context)),
      logins_(context_,
              [this](const std::shared_ptr<TClient>& client, const std::string& id) {
                std::make_shared<TNewUser>(shared_from_this(), client, id)->Start();
              }),
      chats_(context_),
      warnings_(context_) {}

// The client's Error: what a failed operation of the server's own shows.
void TRequest::RunError(TRequest& request, std::string_view, const std::shared_ptr<TClient>&) {
  request.rq_Error(FieldList());
}

void TRequest::FinishNewUserLogin(const std::shared_ptr<TClient>& client, const std::string& id) {
  logins_.FinishNewUserLogin(client, id);
}

void TRequest::rq_ErrorDb(const FieldList&) {
  warnings_.rq_ErrorDb({}, nullptr);
}

std::string_view TRequest::HandleLine(std::string_view line,
                                      const std::shared_ptr<TClient>& client) {
  if (!IsMessageLine(line)) return kUnknownCallName;
  const std::string command = MessageLineField(line, kCmdTag);
  for (const CommandEntry& entry : kCommands) {
    if (!EqualsIgnoreAsciiCase(entry.name, command)) continue;
    if (!entry.before_login && !context_.clients.Hears(*client)) return kUnknownCallName;
    entry.handle(*this, line, client);
    return entry.name;
  }
  return kUnknownCallName;
}

bool TRequest::HandleOwnReply(std::string_view operation, const FieldList& data) {
  static constexpr std::array<Handler<TRequest>, 2> kReplies = {{
      {"getTimeMessage", &TRequest::rq_getTimeMessage},
      {"JudgDataChange", &TRequest::rq_JudgDataChange},
  }};
  return Dispatch<TRequest>(*this, kReplies, operation, data);
}

void TRequest::SendServerStop() {
  auto locked = context_.clients.Lock();
  for (const std::shared_ptr<TClient>& client : locked.Clients()) {
    if (locked.Hears(*client)) {
      client->Send({.cmd = "ServerStop", .other_info = client->UserId()});
    } else {
      // It cannot be told, so the stop would wait for it in vain.
      client->Connection()->Close();
    }
  }
}

void TRequest::rq_getTimeMessage(const FieldList& data) {
  // Every line is a user id, but for the one that carries the time.
  bool time_seen = false;
  std::vector<std::string> users;
  for (const std::string& line : data.Lines()) {
    if (!time_seen && EqualsIgnoreAsciiCase(LineName(line), "scTime")) {
      time_seen = true;
    } else {
      users.push_back(line);
    }
  }
  if (users.empty()) return;
  SendToRecipients(context_.clients, users,
                   {.cmd = "TimeMessage", .user_info = data.Get("scTime")});
}

void TRequest::rq_JudgDataChange(const FieldList&) {
  // The nightly recalculation is DsQMX's own work; its answer carries nothing.
}

}  // namespace qmx::sv
