/*
 * Picks connections by UserId, or takes the one given, and writes to them under one hold of the
 * list lock; TClient queues what a socket does not take, so a slow reader does not stall the walk.
 */
#include "msgserver/port/client_sends.h"

namespace qmx::sv {

void SendToRecipients(ClientList& clients, const std::vector<std::string>& recipients,
                      const MessageParts& notice) {
  const std::string line = EncodeMessageLine(notice);
  auto locked = clients.Lock();
  for (const std::shared_ptr<TClient>& client : locked.Clients()) {
    if (locked.Hears(*client) && IsRecipient(recipients, client->UserId())) client->SendLine(line);
  }
}

void SendToFirst(ClientList& clients, std::string_view id, const MessageParts& notice) {
  auto locked = clients.Lock();
  for (const std::shared_ptr<TClient>& client : locked.Clients()) {
    // Letter case counts here, unlike in IsRecipient: "Ann" does not find "ann".
    if (locked.Hears(*client) && client->UserId() == id) {
      client->Send(notice);
      return;
    }
  }
}

void SendTo(ClientList& clients, const std::shared_ptr<TClient>& client,
            const MessageParts& notice) {
  auto locked = clients.Lock();
  client->Send(notice);
}

}  // namespace qmx::sv
