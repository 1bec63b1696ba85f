#include "msgserver/port/client_list.h"

#include <algorithm>
#include <system_error>

#include "common/field_list.h"

namespace qmx::sv {

std::string CutClientText(std::string_view text) {
  return std::string(text.substr(0, kMaxClientText));
}

// Lines the socket did not take at once, drained in order by one flush task
// at a time; the senders only ever append under `mutex`.
struct TClient::Outbox : std::enable_shared_from_this<Outbox> {
  Outbox(std::shared_ptr<TcpConnection> connection, size_t limit, ThreadSet& flushers,
         Dropped dropped)
      : connection(std::move(connection)),
        limit(limit),
        flushers(flushers),
        dropped(std::move(dropped)) {}

  void Send(std::string_view bytes);
  void Flush();
  // Forgets what waits and ends the flush; under `mutex`.
  void Idle();
  // Gives up on a client that stopped reading; its reading thread then sees
  // the end and the connection leaves the list.
  void Drop();

  const std::shared_ptr<TcpConnection> connection;
  const size_t limit;
  ThreadSet& flushers;
  const Dropped dropped;
  std::mutex mutex;
  std::string pending;
  // What the flush is writing at the moment: it counts against the bound too.
  size_t writing = 0;
  bool flushing = false;
};

void TClient::Outbox::Send(std::string_view bytes) {
  std::lock_guard lock(mutex);
  if (!connection->IsOpen()) return;
  try {
    // While a flush is under way the line goes behind what waits already.
    if (!flushing) bytes.remove_prefix(connection->TryWrite(bytes));
  } catch (const StreamError&) {
    return;  // the connection has ended itself
  }
  if (bytes.empty()) return;
  if (writing + pending.size() + bytes.size() > limit) {
    dropped();
    Drop();
    return;
  }
  pending.append(bytes);
  if (flushing) return;
  flushing = true;
  try {
    flushers.Start([outbox = shared_from_this()] { outbox->Flush(); });
  } catch (const std::system_error&) {
    Drop();
  }
}

void TClient::Outbox::Flush() {
  for (;;) {
    std::string chunk;
    {
      std::lock_guard lock(mutex);
      if (pending.empty() || !connection->IsOpen()) {
        Idle();
        return;
      }
      chunk.swap(pending);
      writing = chunk.size();
    }
    try {
      // Blocks at most the send time limit without progress; past it the
      // connection ends itself.
      connection->WriteAll(chunk);
    } catch (const StreamError&) {
      std::lock_guard lock(mutex);
      Idle();
      return;
    }
  }
}

void TClient::Outbox::Idle() {
  pending.clear();
  writing = 0;
  flushing = false;
}

void TClient::Outbox::Drop() {
  Idle();
  connection->Close();
}

TClient::TClient(std::string_view peer_ip, std::shared_ptr<TcpConnection> connection,
                 size_t queue_limit, ThreadSet& flushers, Dropped dropped)
    : peer_ip_(CutClientText(peer_ip)),
      connection_(std::move(connection)),
      outbox_(std::make_shared<Outbox>(connection_, queue_limit, flushers, std::move(dropped))) {}

void TClient::SetUserId(std::string_view id) {
  user_id_ = CutClientText(id);
}

void TClient::SetLoginTag(std::string_view tag) {
  login_tag_ = CutClientText(tag);
}

void TClient::Send(const MessageParts& notice) {
  SendLine(EncodeMessageLine(notice));
}

void TClient::SendLine(std::string_view encoded_line) {
  std::string line(encoded_line);
  line += "\r\n";
  outbox_->Send(line);
}

bool TClient::IsOpen() const {
  return connection_->IsOpen();
}

ClientList::ClientList(CountChanged count_changed, Reach reach)
    : count_changed_(std::move(count_changed)), reach_(reach) {}

void ClientList::Add(const std::shared_ptr<TClient>& client) {
  int count;
  {
    auto locked = Lock();
    clients_.push_back(client);
    count = ++count_;
  }
  if (count_changed_) count_changed_(count);
}

void ClientList::Remove(const std::shared_ptr<TClient>& client) {
  int count;
  {
    auto locked = Lock();
    if (std::erase(clients_, client) == 0) return;
    count = --count_;
  }
  if (count_changed_) count_changed_(count);
}

std::vector<std::string> SplitRecipients(std::string_view list) {
  std::vector<std::string> ids;
  if (list.empty()) return ids;
  for (;;) {
    const size_t separator = list.find('%');
    ids.emplace_back(list.substr(0, separator));
    if (separator == std::string_view::npos) return ids;
    list.remove_prefix(separator + 1);
  }
}

bool IsRecipient(const std::vector<std::string>& recipients, std::string_view id) {
  return std::ranges::any_of(
      recipients, [id](const std::string& one) { return EqualsIgnoreAsciiCase(one, id); });
}

}  // namespace qmx::sv
