// The message port's connections: one TClient per open connection, all of
// them in ClientList in the order they were accepted, guarded by one lock.
// Presence is nothing but the UserId values of these records.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire_codec.h"
#include "net/tcp_connection.h"
#include "net/thread_set.h"

namespace qmx::sv {

// Stored texts are cut to their first kMaxClientText bytes.
inline constexpr size_t kMaxClientText = 100;
// `text` as a TClient stores it.
std::string CutClientText(std::string_view text);

// How a connection is logged in: by the answer to its LogIn or adLogIn.
enum class Login { kNone, kUser, kAdministrator };

class TClient {
 public:
  // Called when a client is disconnected for not reading; must not throw.
  using Dropped = std::function<void()>;

  // `queue_limit` bounds the bytes waiting for a client that reads slowly;
  // `flushers` runs the writes that drain them, and must outlive every
  // client made with it that has an open connection.
  TClient(std::string_view peer_ip, std::shared_ptr<TcpConnection> connection, size_t queue_limit,
          ThreadSet& flushers, Dropped dropped);

  // The fields below are read and written only under the ClientList lock.
  const std::string& PeerIp() const { return peer_ip_; }
  const std::string& UserId() const { return user_id_; }
  const std::string& LoginTag() const { return login_tag_; }
  void SetUserId(std::string_view id);
  void SetLoginTag(std::string_view tag);
  // Written under the lock; read without it too.
  Login LoggedInAs() const { return login_; }
  void SetLoggedInAs(Login login) { login_ = login; }

  // Writes one message line (and its line end) without ever blocking the
  // caller, who holds the ClientList lock: what the connection does not take
  // at once waits in the client's own queue. A client whose queue grows past
  // its bound, or that takes no byte for the send time limit, has stopped
  // reading and is disconnected. A failure here never reaches the caller.
  void Send(const MessageParts& notice);
  void SendLine(std::string_view encoded_line);

  bool IsOpen() const;
  const std::shared_ptr<TcpConnection>& Connection() const { return connection_; }

 private:
  std::string peer_ip_;
  std::string user_id_;
  std::string login_tag_;
  std::atomic<Login> login_{Login::kNone};
  std::shared_ptr<TcpConnection> connection_;
  // The bytes not yet taken by the connection.
  struct Outbox;
  std::shared_ptr<Outbox> outbox_;
};

// Who hears the notices of other users (logins, logouts, chats, notes,
// reminders, ServerStop) and counts as present: every open connection, or
// only the logged-in ones, which is also what makes the commands of a
// connection wait for its login.
enum class Reach { kEveryConnection, kLoggedInOnly };

class ClientList {
 public:
  // Called, without the lock held, with the new ClientCount after every
  // change (any thread).
  using CountChanged = std::function<void(int count)>;
  explicit ClientList(CountChanged count_changed = {}, Reach reach = Reach::kEveryConnection);

  // Holds the lock for a walk over the clients and for writing to them.
  class Locked {
   public:
    std::vector<std::shared_ptr<TClient>>& Clients() { return list_.clients_; }
    // Whether `client` is told of other users at all.
    bool Hears(const TClient& client) const { return list_.Hears(client); }

   private:
    friend class ClientList;
    explicit Locked(ClientList& list) : list_(list), lock_(list.mutex_) {}
    ClientList& list_;
    std::unique_lock<std::mutex> lock_;
  };
  Locked Lock() { return Locked(*this); }

  void Add(const std::shared_ptr<TClient>& client);
  void Remove(const std::shared_ptr<TClient>& client);
  // Read without the lock, for labels and the shutdown's waits.
  int Count() const { return count_; }
  Reach NoticesReach() const { return reach_; }
  bool Hears(const TClient& client) const {
    return reach_ == Reach::kEveryConnection || client.LoggedInAs() != Login::kNone;
  }

 private:
  CountChanged count_changed_;
  const Reach reach_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<TClient>> clients_;
  std::atomic<int> count_{0};
};

// Whether `id` is among the ids of a recipient list: "%" alone separates them
// (an empty piece is an id too) and they compare without regard to letter case.
std::vector<std::string> SplitRecipients(std::string_view list);
bool IsRecipient(const std::vector<std::string>& recipients, std::string_view id);

}  // namespace qmx::sv
