/*
 * Relays chats and note alerts to the open connections of the people they name. Each chat handler
 * reads the sender and the addressees from field lists nested in the line, stops if SpeaksAs
 * refuses the sender, and passes a ChatNotice to SendToRecipients or SendToFirst. An addressee
 * without an open connection is simply passed over.
 */
#include "msgserver/port/chat_commands.h"

#include <algorithm>

#include "msgserver/port/client_sends.h"

namespace qmx::sv {
namespace {

// A field of a value of the line that is itself a field list.
std::string InnerField(std::string_view line, std::string_view tag, std::string_view name) {
  return FieldList::FromText(MessageLineField(line, tag)).Get(name);
}

// A chat notice: who it comes from and the message as received.
MessageParts ChatNotice(std::string_view line, std::string cmd, std::string user_info,
                        std::string sender) {
  return {.cmd = std::move(cmd),
          .user_info = std::move(user_info),
          .other_info = std::move(sender),
          .chat_id = MessageLineField(line, kChatIdTag),
          .data = MessageLineField(line, kDataTag)};
}

// An id that itself contains "%" counts as several after the later split: {"a", "b%c"} gives
// "a%b%c", three recipients.
std::string JoinRecipients(const std::vector<std::string>& ids) {
  std::string list;
  for (const std::string& id : ids) {
    if (!list.empty()) list += '%';
    list += id;
  }
  return list;
}

}  // namespace

// The UserId is read under the list lock, which ends with this function; the send that follows
// takes the same non-recursive mutex again.
bool ChatCommands::SpeaksAs(const std::shared_ptr<TClient>& client, std::string_view sender) {
  if (context_.clients.NoticesReach() == Reach::kEveryConnection) return true;
  auto locked = context_.clients.Lock();
  return EqualsIgnoreAsciiCase(client->UserId(), sender);
}

void ChatCommands::rq_GroupChat(std::string_view line, const std::shared_ptr<TClient>& client) {
  const std::string group_id = InnerField(line, kOtherInfoTag, "GroupId");
  const std::string sender = InnerField(line, kUserInfoTag, "UserId");
  if (!SpeaksAs(client, sender)) return;
  // Joined and split again, as the recipient list of any other notice.
  const std::string recipients = JoinRecipients(context_.directory.GroupMembers(group_id, sender));
  if (recipients.empty()) return;
  SendToRecipients(context_.clients, SplitRecipients(recipients),
                   ChatNotice(line, "GroupChat", group_id, sender));
}

// Reaches at most one connection, and the addressee's id must match its UserId in letter case too.
void ChatCommands::rq_WhisperChat(std::string_view line, const std::shared_ptr<TClient>& client) {
  const FieldList addressee = FieldList::FromText(MessageLineField(line, kOtherInfoTag));
  const std::string sender = InnerField(line, kUserInfoTag, "UserId");
  if (!SpeaksAs(client, sender)) return;
  SendToFirst(context_.clients, addressee.Get("UserId"),
              ChatNotice(line, "WhisperChat", addressee.Get("GroupId"), sender));
}

void ChatCommands::rq_PrivateChat(std::string_view line, const std::shared_ptr<TClient>& client) {
  const std::string sender = InnerField(line, kUserInfoTag, "UserId");
  if (!SpeaksAs(client, sender)) return;
  const std::string participants = InnerField(line, kOtherInfoTag, "UserId");
  std::vector<std::string> others = SplitRecipients(participants);
  const auto self = std::ranges::find_if(
      others, [&sender](const std::string& id) { return EqualsIgnoreAsciiCase(id, sender); });
  // The sender is taken out so as not to count as an addressee: "ann%bob" from Ann leaves bob
  // alone.
  if (self != others.end()) others.erase(self);
  // With one other person the notice carries the sender as user info; with several it carries the
  // participants as received plus the sender, so "bob%cy" from ann goes out as "bob%cy%ann". With
  // nobody left nothing is sent.
  if (others.size() == 1) {
    SendToFirst(context_.clients, others.front(), ChatNotice(line, "PrivateChat", sender, sender));
  } else if (others.size() > 1) {
    SendToRecipients(context_.clients, others,
                     ChatNotice(line, "PrivateChat", participants + "%" + sender, sender));
  }
}

void ChatCommands::rq_newNote(std::string_view line, const std::shared_ptr<TClient>&) {
  const std::vector<std::string> recipients =
      SplitRecipients(MessageLineField(line, kOtherInfoTag));
  // True only for an empty field; a lone "%" yields two empty ids.
  if (recipients.empty()) return;
  SendToRecipients(context_.clients, recipients,
                   {.cmd = "newNote", .other_info = MessageLineField(line, kUserInfoTag)});
}

}  // namespace qmx::sv
