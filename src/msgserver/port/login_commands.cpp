/*
 * Runs a login in two stages: the checks, made without the client list's lock, then the marking of
 * the connection and the notices, made under it. A login whose user is missing from the directory
 * pauses between the two and resumes in FinishNewUserLogin. A connection carries a user id and a
 * login tag; the tag tells the user's current connection, tagged with the bare id, from one just
 * logging in.
 */
#include "msgserver/port/login_commands.h"

#include <algorithm>
#include <utility>

#include "common/rec_class.h"
#include "msgserver/port/client_sends.h"

namespace qmx::sv {
namespace {

// Id "u1" gives "new_u1", which differs from the bare id, so the loops below can tell the asking
// connection from an older one of the same user.
std::string NewTag(std::string_view id) {
  return "new_" + std::string(id);
}

}  // namespace

LoginCommands::LoginCommands(RequestContext& context, AskDirectory ask_directory)
    : context_(context), ask_directory_(std::move(ask_directory)) {}

bool LoginCommands::RefuseLogin(const std::shared_ptr<TClient>& client, std::string_view id,
                                std::string_view state,
                                std::initializer_list<std::string_view> accepted) {
  // The state is tested first because it is already at hand, while the binding may wait on the
  // database server. The refusal's command is the state text itself.
  if (std::ranges::find(accepted, state) == accepted.end()) {
    SendTo(context_.clients, client, {.cmd = std::string(state)});
    return true;
  }
  if (!context_.binding.Allows(id, client->PeerIp())) {
    SendTo(context_.clients, client, {.cmd = std::string(kLogInRefused)});
    return true;
  }
  return false;
}

void LoginCommands::rq_LogIn(std::string_view line, const std::shared_ptr<TClient>& client) {
  const std::string id =
      CutClientText(FieldList::FromText(MessageLineField(line, kUserInfoTag)).Get("UserId"));
  if (RefuseLogin(client, id, context_.state.Get(), {kStateOk})) return;
  if (context_.directory.Contains(id)) {
    Announce(client, id, context_.directory.DirectoryText(id), false);
    return;
  }
  // Not in the directory: the login goes on once DsQMX has answered, while
  // this connection reads on.
  ask_directory_(client, id);
}

// Tests the connection and the state again, as both may have changed while DsQMX was answering;
// the binding is not asked a second time.
void LoginCommands::FinishNewUserLogin(const std::shared_ptr<TClient>& client,
                                       const std::string& id) {
  if (!client->IsOpen()) return;
  const std::string state = context_.state.Get();
  if (state != kStateOk) {
    SendTo(context_.clients, client, {.cmd = state});
    return;
  }
  Announce(client, id, context_.directory.DirectoryText(id), true);
}

void LoginCommands::Announce(const std::shared_ptr<TClient>& client, const std::string& id,
                             const std::string& directory_text, bool refreshed) {
  // DirectoryText takes the directory's lock inside this one, so code holding the directory's lock
  // must not wait for the client list.
  auto locked = context_.clients.Lock();
  client->SetUserId(id);
  client->SetLoginTag(NewTag(id));
  client->SetLoggedInAs(Login::kUser);
  // With u2 and u3 listening, u1 receives "u2%u3%": a percent sign follows each id, and a user
  // with two connections appears twice.
  std::string online;
  for (const std::shared_ptr<TClient>& other : locked.Clients()) {
    if (!locked.Hears(*other)) continue;
    if (other->UserId() != id) {
      MessageParts notice{.cmd = "OtherLogIn", .other_info = id};
      if (refreshed) notice.data = context_.directory.DirectoryText(other->UserId());
      other->Send(notice);
      online += other->UserId();
      online += '%';
    } else if (other->LoginTag() != id) {
      // The asking connection becomes the user's current one.
      other->SetLoginTag(id);
    } else {
      other->Send({.cmd = "Duplicate"});
    }
  }
  client->Send({.cmd = "LogIn", .other_info = online, .data = directory_text});
}

void LoginCommands::rq_adLogIn(std::string_view line, const std::shared_ptr<TClient>& client) {
  const std::string id = CutClientText(MessageLineField(line, kUserInfoTag));
  const std::string state = context_.state.Get();
  // Accepts two states that refuse a user's login; kStateDbCreateError then shows in the answer's
  // other_info as "-1".
  if (RefuseLogin(client, id, state, {kStateOk, kStateDbNone, kStateDbCreateError})) return;
  const MessageParts answer{.cmd = "adLogIn",
                            .user_info = RecClass().IsLocalDb() ? "-1" : "0",
                            .other_info = state == kStateDbCreateError ? "-1" : "0"};
  auto locked = context_.clients.Lock();
  client->SetUserId(id);
  client->SetLoginTag(NewTag(id));
  client->SetLoggedInAs(Login::kAdministrator);
  std::shared_ptr<TClient> replaced;
  // An older connection tagged "u1" becomes "Dup_u1" and the asking one becomes "u1". Its
  // Duplicate notice is sent only after the answer.
  for (const std::shared_ptr<TClient>& other : locked.Clients()) {
    if (other->UserId() != id) continue;
    if (other->LoginTag() != id) {
      other->SetLoginTag(id);
    } else {
      replaced = other;
      other->SetLoginTag("Dup_" + id);
    }
  }
  client->Send(answer);
  if (replaced) replaced->Send({.cmd = "Duplicate"});
}

void LoginCommands::rq_LogOut(std::string_view, const std::shared_ptr<TClient>& client) {
  Leave(client, "LogOut");
}

void LoginCommands::rq_LogClosed(std::string_view, const std::shared_ptr<TClient>& client) {
  Leave(client, "LogClosed");
}

// The user's own listening connections, the sender's included, get the command back; the others
// get OtherLogOut. The id and tag stay set.
void LoginCommands::Leave(const std::shared_ptr<TClient>& client, std::string_view command) {
  auto locked = context_.clients.Lock();
  const std::string id = client->UserId();
  for (const std::shared_ptr<TClient>& other : locked.Clients()) {
    if (!locked.Hears(*other)) continue;
    if (other->UserId() != id) {
      other->Send({.cmd = "OtherLogOut", .other_info = id});
    } else {
      other->Send({.cmd = std::string(command)});
    }
  }
}

}  // namespace qmx::sv
