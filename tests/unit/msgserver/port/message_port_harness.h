// A message port on a loopback port of its own with a recording database
// link and a login binding the test sets, and desktop clients that talk to
// it over real TCP.
#pragma once

#include <gtest/gtest.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/field_list.h"
#include "common/wire_codec.h"
#include "msgserver/dblink/db_link.h"
#include "msgserver/port/client_list.h"
#include "msgserver/port/login_binding.h"
#include "msgserver/port/message_port.h"
#include "msgserver/port/t_request.h"
#include "msgserver/port/user_directory.h"
#include "msgserver/server_state.h"
#include "platform/socket_io.h"

namespace qmx {

// Failures show the notice's values.
inline void PrintTo(const MessageParts& parts, std::ostream* out) {
  *out << "{cmd=" << ::testing::PrintToString(parts.cmd)
       << " user_info=" << ::testing::PrintToString(parts.user_info)
       << " other_info=" << ::testing::PrintToString(parts.other_info)
       << " chat_id=" << ::testing::PrintToString(parts.chat_id)
       << " data=" << ::testing::PrintToString(parts.data) << "}";
}

}  // namespace qmx

namespace qmx::sv::test {

using namespace std::chrono_literals;

// Keeps every request; the test answers it as the main thread would.
class RecordingDbLink : public DbLink {
 public:
  struct Request {
    std::shared_ptr<TpaReq> requester;
    std::string cmd, proc;
    FieldList fields;
  };
  void SendToDsQMX(std::shared_ptr<TpaReq> requester, std::string_view cmd, std::string_view proc,
                   const FieldList& field_value) override {
    std::lock_guard lock(mutex_);
    requests_.push_back({std::move(requester), std::string(cmd), std::string(proc), field_value});
  }
  std::vector<Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

// Allows every login but those of the ids it was told to refuse.
class RefusingBinding : public LoginBinding {
 public:
  void Refuse(std::string id) {
    std::lock_guard lock(mutex_);
    refused_.insert(std::move(id));
  }
  bool Allows(std::string_view user_id, std::string_view peer_ip) override {
    std::lock_guard lock(mutex_);
    asked_peer_ = std::string(peer_ip);
    return !refused_.contains(std::string(user_id));
  }
  std::string AskedPeer() const {
    std::lock_guard lock(mutex_);
    return asked_peer_;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::string> refused_;
  std::string asked_peer_;
};

// One desktop client: sends message lines and reads the notices it gets.
class TestClient {
 public:
  explicit TestClient(uint16_t port, std::optional<int> receive_buffer = std::nullopt)
      : socket_(io_) {
    socket_.open(asio::ip::tcp::v4());
    if (receive_buffer) socket_.set_option(asio::socket_base::receive_buffer_size(*receive_buffer));
    socket_.connect({asio::ip::address_v4::loopback(), port});
  }

  void SendRaw(const std::string& line) { asio::write(socket_, asio::buffer(line + "\r\n")); }
  void Send(const MessageParts& parts) { SendRaw(EncodeMessageLine(parts)); }

  // The next notice, or nothing when none comes within `limit` or the
  // connection ended.
  std::optional<MessageParts> Next(std::chrono::milliseconds limit = 5s) {
    std::optional<std::string> line = NextLine(limit);
    if (!line) return std::nullopt;
    return DecodeMessageLine(*line);
  }
  std::optional<std::string> NextLine(std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const size_t end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left <= 0ms || !platform::WaitReadable(socket_.native_handle(), left))
        return std::nullopt;
      char chunk[64 * 1024];
      asio::error_code error;
      const size_t count = socket_.read_some(asio::buffer(chunk), error);
      if (error) return std::nullopt;
      buffer_.append(chunk, count);
    }
  }
  // The command of the next notice, empty when none came.
  std::string NextCmd() {
    std::optional<MessageParts> notice = Next();
    return notice ? notice->cmd : std::string();
  }
  // Nothing arrives within `limit`.
  void ExpectSilence(std::chrono::milliseconds limit = 200ms) {
    std::optional<std::string> line = NextLine(limit);
    EXPECT_FALSE(line) << "unexpected notice " << *line;
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  std::string buffer_;
};

// A getAllUserStrings reply for the given ids, with a nickname each.
inline FieldList DirectoryReply(const std::vector<std::string>& ids) {
  FieldList reply;
  for (size_t n = 1; n <= ids.size(); ++n) {
    reply.SetEntry("userId", static_cast<int>(n), ids[n - 1]);
    reply.SetEntry("nickname", static_cast<int>(n), "nick_" + ids[n - 1]);
  }
  reply.Set("firm_name", "Firm");
  reply.Set("nCnt", std::to_string(ids.size()));
  return reply;
}

// A value as the client reads it: the trim of the line's values takes the
// final line break of a field list.
inline std::string AsReceived(std::string_view value) {
  return std::string(Trim(value));
}

inline std::string UserInfo(std::string_view id) {
  FieldList fields;
  fields.Set("UserId", id);
  return fields.Text();
}

class MessagePortTest : public ::testing::Test {
 protected:
  explicit MessagePortTest(size_t queue_limit = 1024 * 1024, Reach reach = Reach::kEveryConnection)
      : clients_(
            [this](int count) {
              std::lock_guard lock(counts_mutex_);
              counts_.push_back(count);
            },
            reach),
        port_(*requests_, clients_, {}, queue_limit, std::chrono::seconds(120)) {
    port_.EnsureOpen(0);
  }

  // Connects a client and waits until its connection is in the list, so that
  // the list's order is the order of the calls.
  std::unique_ptr<TestClient> Connect(std::optional<int> receive_buffer = std::nullopt) {
    const int before = clients_.Count();
    auto client = std::make_unique<TestClient>(port_.Port(), receive_buffer);
    WaitForCount(before + 1);
    return client;
  }
  void WaitForCount(int count) {
    ASSERT_TRUE(WaitFor([&] { return clients_.Count() == count; })) << clients_.Count();
  }
  // Polls `condition` for a few seconds; its last answer.
  template <typename Condition>
  static bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    return condition();
  }
  // A known user's login; the client's own answer is read.
  void LogIn(TestClient& client, std::string_view id) {
    client.Send({.cmd = "LogIn", .user_info = UserInfo(id)});
    ASSERT_EQ(client.NextCmd(), "LogIn");
  }
  // Reads every notice that the clients have been sent so far.
  static void Drain(std::initializer_list<TestClient*> clients) {
    for (TestClient* client : clients) {
      while (client->NextLine(200ms)) {
      }
    }
  }
  // (UserId, LoginTag) of every connection in list order.
  std::vector<std::pair<std::string, std::string>> Records() {
    auto locked = clients_.Lock();
    std::vector<std::pair<std::string, std::string>> records;
    for (const auto& client : locked.Clients())
      records.emplace_back(client->UserId(), client->LoginTag());
    return records;
  }

  std::vector<int> Counts() {
    std::lock_guard lock(counts_mutex_);
    return counts_;
  }

  ServerStateCell state_{kStateOk};
  std::mutex counts_mutex_;
  std::vector<int> counts_;
  ClientList clients_;
  TUserDataList directory_;
  RecordingDbLink db_;
  RefusingBinding binding_;
  std::atomic<bool> database_created_{false};
  std::shared_ptr<TRequest> requests_ = std::make_shared<TRequest>(
      RequestContext{.state = state_,
                     .clients = clients_,
                     .directory = directory_,
                     .db = db_,
                     .binding = binding_,
                     .database_created = [this] { database_created_ = true; }});
  MessagePort port_;
};

}  // namespace qmx::sv::test
