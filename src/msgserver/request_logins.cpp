// Logins, administrator logins and logouts of the message port.
#include <algorithm>

#include "common/rec_class.h"
#include "msgserver/new_user.h"
#include "msgserver/t_request.h"

namespace qmx::sv {
namespace {

// For "kim" this gives "new_kim", which differs from the bare id, so the loops in Announce and
// rq_adLogIn can tell the asking connection from one that already holds the id as its tag.
std::string NewTag(std::string_view id) {
  return "new_" + std::string(id);
}

}  // namespace

bool TRequest::RefuseLogin(const std::shared_ptr<TClient>& client, std::string_view id,
                           std::string_view state,
                           std::initializer_list<std::string_view> accepted) {
  // The state is tested before the binding, and its own text becomes the answer's command: a login
  // during start-up is answered with "Loading".
  if (std::ranges::find(accepted, state) == accepted.end()) {
    Answer(client, {.cmd = std::string(state)});
    return true;
  }
  if (!context_.binding.Allows(id, client->PeerIp())) {
    Answer(client, {.cmd = std::string(kLogInRefused)});
    return true;
  }
  return false;
}

void TRequest::rq_LogIn(std::string_view line, const std::shared_ptr<TClient>& client) {
  const std::string id =
      CutClientText(FieldList::FromText(MessageLineField(line, kUserInfoTag)).Get("UserId"));
  if (RefuseLogin(client, id, context_.state.Get(), {kStateOk})) return;
  if (context_.directory.Contains(id)) {
    Announce(client, id, context_.directory.DirectoryText(id), false);
    return;
  }
  // Not in the directory: the login goes on once DsQMX has answered, while
  // this connection reads on.
  std::make_shared<TNewUser>(shared_from_this(), client, id)->Start();
}

// Time has passed since rq_LogIn accepted the request, so the connection may have closed and the
// state may have changed; both are looked at again before the user is announced.
void TRequest::FinishNewUserLogin(const std::shared_ptr<TClient>& client, const std::string& id) {
  if (!client->IsOpen()) return;
  const std::string state = context_.state.Get();
  if (state != kStateOk) {
    Answer(client, {.cmd = state});
    return;
  }
  Announce(client, id, context_.directory.DirectoryText(id), true);
}

void TRequest::Announce(const std::shared_ptr<TClient>& client, const std::string& id,
                        const std::string& directory_text, bool refreshed) {
  // Held until the final send, so that retagging, notices and the list of online users all come
  // from one unchanged view of the connections.
  auto locked = context_.clients.Lock();
  client->SetUserId(id);
  client->SetLoginTag(NewTag(id));
  std::string online;
  for (const std::shared_ptr<TClient>& other : locked.Clients()) {
    if (other->UserId() != id) {
      MessageParts notice{.cmd = "OtherLogIn", .other_info = id};
      if (refreshed) notice.data = context_.directory.DirectoryText(other->UserId());
      other->Send(notice);
      // With kim and lee connected, a login by park collects "kim%lee%": each id is followed by
      // its own "%", the last one too.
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

void TRequest::rq_adLogIn(std::string_view line, const std::shared_ptr<TClient>& client) {
  const std::string id = CutClientText(MessageLineField(line, kUserInfoTag));
  // Read once, so that the refusal test and the answer's other_info judge the same state even if
  // the main thread changes it meanwhile.
  const std::string state = context_.state.Get();
  if (RefuseLogin(client, id, state, {kStateOk, kStateDbNone, kStateDbCreateError})) return;
  // In state DBCreateError with a local database both fields are "-1"; in state DBNone other_info
  // stays "0".
  const MessageParts answer{.cmd = "adLogIn",
                            .user_info = RecClass().IsLocalDb() ? "-1" : "0",
                            .other_info = state == kStateDbCreateError ? "-1" : "0"};
  auto locked = context_.clients.Lock();
  client->SetUserId(id);
  client->SetLoginTag(NewTag(id));
  std::shared_ptr<TClient> replaced;
  for (const std::shared_ptr<TClient>& other : locked.Clients()) {
    if (other->UserId() != id) continue;
    // The asking connection still has its "new_" tag and now takes the bare id. A connection
    // already tagged with the bare id gives it up for "Dup_" and is told after the asker has its
    // answer.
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

void TRequest::rq_LogOut(std::string_view, const std::shared_ptr<TClient>& client) {
  Leave(client, "LogOut");
}

void TRequest::rq_LogClosed(std::string_view, const std::shared_ptr<TClient>& client) {
  Leave(client, "LogClosed");
}

// Connections with another id learn who left; those sharing the sender's id get the command itself
// back. Neither the id nor the tag is cleared here.
void TRequest::Leave(const std::shared_ptr<TClient>& client, std::string_view command) {
  auto locked = context_.clients.Lock();
  const std::string id = client->UserId();
  for (const std::shared_ptr<TClient>& other : locked.Clients()) {
    if (other->UserId() != id) {
      other->Send({.cmd = "OtherLogOut", .other_info = id});
    } else {
      other->Send({.cmd = std::string(command)});
    }
  }
}

}  // namespace qmx::sv
