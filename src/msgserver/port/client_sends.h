// Sending a notice to the connections a command names, under the list's lock
// so that no connection closes half-way through a send.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgserver/port/client_list.h"

namespace qmx::sv {

// Sends `notice` to every connection that hears notices and whose UserId is
// among `recipients`.
void SendToRecipients(ClientList& clients, const std::vector<std::string>& recipients,
                      const MessageParts& notice);

// Sends `notice` to the first connection that hears notices and whose UserId
// is `id` exactly.
void SendToFirst(ClientList& clients, std::string_view id, const MessageParts& notice);

// Sends `notice` to `client` alone.
void SendTo(ClientList& clients, const std::shared_ptr<TClient>& client,
            const MessageParts& notice);

}  // namespace qmx::sv
