// The message port in one process, with its desktop clients on loopback:
// how long a group message to the whole office takes to reach the last of
// --clients logged-in clients, how long a storm of simultaneous logins takes
// until every presence notice has arrived, and what an idle connection costs
// in memory and threads. The server runs as SvQMX runs it, with a user
// directory that already knows every user, so no login asks the database.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_text.h"
#include "common/field_list.h"
#include "common/wire_codec.h"
#include "msgserver/dblink/db_link.h"
#include "msgserver/port/client_list.h"
#include "msgserver/port/login_binding.h"
#include "msgserver/port/message_port.h"
#include "msgserver/port/t_request.h"
#include "msgserver/port/user_directory.h"
#include "msgserver/server_state.h"
#include "percentile.h"
#include "platform/process.h"
#include "platform/socket_io.h"

namespace qmx {
namespace {

using bench::Fixed;
using bench::ParseCount;
using bench::UsageError;
using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using namespace std::chrono_literals;

constexpr int kStormClients = 200;
constexpr int kStormThreads = 4;
constexpr int kMaxStormRounds = 10;
constexpr double kFanOutAimMs = 50;
// Far above anything a healthy run needs; a notice that never comes ends
// the program instead of hanging it.
constexpr auto kArrivalLimit = 60s;
constexpr size_t kQueueLimit = 1024 * 1024;
// The product's default (LineTimeoutSeconds).
constexpr std::chrono::seconds kLineTime{120};

constexpr std::string_view kUsage =
    "usage: bench_message_fanout [options]\n"
    "Runs the message port in this process with its clients on loopback and measures\n"
    "a GroupChat to \"myGroupAll\" until the last client has read it, a storm of\n"
    "simultaneous logins, and the memory and threads of idle connections.\n"
    "  --clients N  logged-in clients of the group message, and idle connections\n"
    "               of the memory figure (default 1000)\n"
    "  --rounds N   group messages measured (default 30); the login storm of 200\n"
    "               clients runs as many rounds, at most 10\n";

struct Options {
  int clients = 1000;
  int rounds = 30;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  const bool run =
      bench::ForEachOption(argc, argv, [&](std::string_view name, std::string_view value) {
        if (name == "--clients") {
          options.clients = ParseCount(value, name, 2, 10000);
        } else if (name == "--rounds") {
          options.rounds = ParseCount(value, name, 1, 10000);
        } else {
          throw UsageError("unknown option " + std::string(name));
        }
      });
  if (!run) return std::nullopt;
  return options;
}

std::string UserId(int number) {
  return "user" + std::to_string(number);
}

// ---- the process ----------------------------------------------------------------

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t size = 0;
  size_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

long ThreadCount() {
  long count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

// ---- the server -----------------------------------------------------------------

// Every user is in the directory, so no login ever comes here.
class UnusedDbLink : public sv::DbLink {
 public:
  void SendToDsQMX(std::shared_ptr<sv::TpaReq>, std::string_view, std::string_view,
                   const FieldList&) override {
    asked_ = true;
  }
  bool Asked() const { return asked_; }

 private:
  std::atomic<bool> asked_ = false;
};

// Every client of the benchmark comes from loopback.
TcpListener::Limits PortLimits(size_t max_connections) {
  TcpListener::Limits limits;
  limits.max_connections = max_connections;
  limits.max_per_address = max_connections;
  return limits;
}

class Server {
 public:
  Server(int users, size_t max_connections)
      : port_(*requests_, clients_, PortLimits(max_connections), kQueueLimit, kLineTime) {
    FieldList reply;
    for (int n = 1; n <= users; ++n) reply.SetEntry("userId", n, UserId(n));
    reply.Set("nCnt", std::to_string(users));
    directory_.Refresh(reply);
    port_.EnsureOpen(0);
  }

  uint16_t Port() const { return port_.Port(); }
  // Waits until the message port holds `count` connections; no login may
  // have asked the database meanwhile, or the figures would include it.
  void WaitForCount(int count) {
    const auto deadline = Clock::now() + kArrivalLimit;
    while (clients_.Count() != count) {
      if (Clock::now() > deadline) {
        throw std::runtime_error("the server holds " + std::to_string(clients_.Count()) +
                                 " connections, not " + std::to_string(count));
      }
      std::this_thread::sleep_for(2ms);
    }
    if (db_.Asked()) throw std::runtime_error("a login asked the database");
  }

 private:
  sv::ServerStateCell state_{sv::kStateOk};
  sv::ClientList clients_;
  sv::TUserDataList directory_;
  UnusedDbLink db_;
  sv::TrustingLoginBinding binding_;
  std::shared_ptr<sv::TRequest> requests_ =
      std::make_shared<sv::TRequest>(sv::RequestContext{.state = state_,
                                                        .clients = clients_,
                                                        .directory = directory_,
                                                        .db = db_,
                                                        .binding = binding_,
                                                        .database_created = [] {}});
  sv::MessagePort port_;
};

// ---- the clients ----------------------------------------------------------------

// The notices that the measurements wait for, told apart by their start.
enum Kind { kLogIn, kOtherLogIn, kGroupChat, kKinds };
constexpr std::array<std::string_view, kKinds> kNoticeStarts = {
    "?&Cmd=#LogIn#", "?&Cmd=#OtherLogIn#", "?&Cmd=#GroupChat#"};

// Desktop clients on loopback. One thread reads every socket with
// asynchronous reads and notes when each awaited notice arrives; lines are
// written from any thread straight to the socket, as they are short.
class Clients {
 public:
  explicit Clients(uint16_t port) : port_(port), reader_([this] { io_.run(); }) {}
  ~Clients() {
    asio::post(io_, [this] {
      for (const auto& connection : connections_) connection->socket.close();
    });
    work_.reset();
    reader_.join();
  }
  Clients(const Clients&) = delete;
  Clients& operator=(const Clients&) = delete;

  // Connects one more client; it reads nothing until StartReading.
  void ConnectOne() {
    auto connection = std::make_unique<Connection>(io_);
    connection->socket.connect({asio::ip::address_v4::loopback(), port_});
    connections_.push_back(std::move(connection));
  }
  int Count() const { return static_cast<int>(connections_.size()); }
  void StartReading() {
    for (const auto& connection : connections_) {
      asio::post(io_, [this, raw = connection.get()] { Read(*raw); });
    }
  }

  // Awaits `count` notices of `kinds` from now on; call before the sends
  // that cause them.
  void Expect(std::initializer_list<Kind> kinds, long count) {
    std::lock_guard lock(mutex_);
    for (auto& counted : counted_) counted = false;
    for (Kind kind : kinds) counted_[kind] = true;
    remaining_ = count;
  }
  // The arrival of the last notice awaited.
  Clock::time_point AwaitArrivals() {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, kArrivalLimit, [this] { return remaining_ == 0; })) {
      throw std::runtime_error(std::to_string(remaining_) + " notices never arrived");
    }
    return last_arrival_;
  }

  void Send(int client, std::string_view line) {
    platform::SendAll(connections_[static_cast<size_t>(client)]->socket.native_handle(), line);
  }

 private:
  struct Connection {
    explicit Connection(asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    std::array<char, 16 * 1024> buffer;
    std::string pending;
  };

  void Read(Connection& connection) {
    connection.socket.async_read_some(
        asio::buffer(connection.buffer), [this, &connection](asio::error_code error, size_t count) {
          if (error) return;
          const Clock::time_point at = Clock::now();
          connection.pending.append(connection.buffer.data(), count);
          size_t start = 0;
          for (size_t end = connection.pending.find('\n'); end != std::string::npos;
               end = connection.pending.find('\n', start)) {
            Arrived(std::string_view(connection.pending).substr(start, end - start), at);
            start = end + 1;
          }
          connection.pending.erase(0, start);
          Read(connection);
        });
  }

  void Arrived(std::string_view line, Clock::time_point at) {
    for (int kind = 0; kind < kKinds; ++kind) {
      if (!line.starts_with(kNoticeStarts[kind])) continue;
      std::lock_guard lock(mutex_);
      if (counted_[kind] && remaining_ > 0 && --remaining_ == 0) {
        last_arrival_ = at;
        arrived_.notify_all();
      }
      return;
    }
  }

  uint16_t port_;
  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{
      asio::make_work_guard(io_)};
  std::vector<std::unique_ptr<Connection>> connections_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::array<bool, kKinds> counted_{};
  long remaining_ = 0;
  Clock::time_point last_arrival_;
  std::thread reader_;
};

std::string LogInLine(int user) {
  FieldList user_info;
  user_info.Set("UserId", UserId(user));
  return EncodeMessageLine({.cmd = "LogIn", .user_info = user_info.Text()}) + "\r\n";
}

// Every client logs in, client i as user i + 1, all at once from a few
// threads; the time until each has its own LogIn and an OtherLogIn for every
// other client.
double LogInAll(Clients& clients) {
  const int count = clients.Count();
  clients.Expect({kLogIn, kOtherLogIn}, static_cast<long>(count) * count);
  std::latch go(kStormThreads + 1);
  std::vector<std::thread> senders;
  for (int t = 0; t < kStormThreads; ++t) {
    senders.emplace_back([&, t] {
      go.arrive_and_wait();
      for (int i = t; i < count; i += kStormThreads) clients.Send(i, LogInLine(i + 1));
    });
  }
  const Clock::time_point start = Clock::now();
  go.arrive_and_wait();
  const Clock::time_point last = clients.AwaitArrivals();
  for (std::thread& sender : senders) sender.join();
  return std::chrono::duration<double, std::milli>(last - start).count();
}

// ---- the measurements -------------------------------------------------------------

void Print(std::string_view name, const std::string& figure) {
  std::cout << name << ": " << figure << std::endl;
}

double KiB(double bytes) {
  return bytes / 1024;
}

// Connects `clients` idle clients to the message port and prints what they
// cost. Client and server share the process, so the client sockets' own
// share is measured on their own: as many again, connected to a bare
// acceptor that only holds the accepted sockets, is taken off.
void MeasureIdleConnections(Server& server, Clients& office, int clients) {
  const size_t rss_before = ResidentBytes();
  const long threads_before = ThreadCount();
  for (int i = 0; i < clients; ++i) office.ConnectOne();
  server.WaitForCount(clients);
  const size_t rss_connected = ResidentBytes();
  const long threads_connected = ThreadCount();

  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  std::vector<tcp::socket> accepted;
  Clients bare(acceptor.local_endpoint().port());
  for (int i = 0; i < clients; ++i) {
    bare.ConnectOne();
    accepted.push_back(acceptor.accept());
  }
  const size_t rss_bare = ResidentBytes();

  const double whole = static_cast<double>(rss_connected - rss_before) / clients;
  const double client_side = static_cast<double>(rss_bare - rss_connected) / clients;
  Print("idle connections", std::to_string(clients) + " (clients and server in this process)");
  Print("memory per idle connection, both sides, KiB", Fixed(KiB(whole), 1));
  Print("memory per idle connection, client socket alone, KiB", Fixed(KiB(client_side), 1));
  Print("memory per idle connection, server side, KiB", Fixed(KiB(whole - client_side), 1));
  Print("threads per idle connection",
        Fixed(static_cast<double>(threads_connected - threads_before) / clients, 2));
}

void MeasureFanOut(Clients& office, int rounds) {
  const int clients = office.Count();
  office.StartReading();
  Print("login of " + std::to_string(clients) + " clients at once (setup), ms",
        Fixed(LogInAll(office), 1));
  std::vector<double> latencies;
  for (int round = 0; round < rounds; ++round) {
    const int sender = round % clients;
    FieldList group;
    group.Set("GroupId", sv::kGroupAll);
    FieldList user_info;
    user_info.Set("UserId", UserId(sender + 1));
    const std::string line = EncodeMessageLine({.cmd = "GroupChat",
                                                .user_info = user_info.Text(),
                                                .other_info = group.Text(),
                                                .chat_id = std::to_string(round + 1),
                                                .data = "fan-out " + std::to_string(round)}) +
                             "\r\n";
    office.Expect({kGroupChat}, clients - 1);
    const Clock::time_point start = Clock::now();
    office.Send(sender, line);
    latencies.push_back(
        std::chrono::duration<double, std::milli>(office.AwaitArrivals() - start).count());
  }
  std::sort(latencies.begin(), latencies.end());
  const std::string name = "fan-out GroupChat to " + std::to_string(clients - 1) + " clients";
  Print(name + ", rounds", std::to_string(rounds));
  Print(name + ", p50 ms", Fixed(bench::Percentile(latencies, 0.50), 2));
  Print(name + ", p95 ms", Fixed(bench::Percentile(latencies, 0.95), 2));
  Print(name + ", max ms", Fixed(latencies.back(), 2));
  Print("fan-out aim, ms", "under " + Fixed(kFanOutAimMs, 0) + " on this machine");
}

void MeasureLogInStorm(Server& server, int rounds) {
  std::vector<double> durations;
  for (int round = 0; round < rounds; ++round) {
    Clients storm(server.Port());
    for (int i = 0; i < kStormClients; ++i) storm.ConnectOne();
    server.WaitForCount(kStormClients);
    storm.StartReading();
    durations.push_back(LogInAll(storm));
  }
  std::sort(durations.begin(), durations.end());
  const std::string name = "login storm of " + std::to_string(kStormClients) + " clients";
  Print(name + ", rounds", std::to_string(rounds));
  Print(name + ", p50 ms", Fixed(bench::Percentile(durations, 0.50), 1));
  Print(name + ", max ms", Fixed(durations.back(), 1));
}

int Run(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> parsed = bench::ParseOrExplain(
      "bench_message_fanout", kUsage, [&] { return ParseArguments(argc, argv); }, exit_code);
  if (!parsed) return exit_code;
  const Options& options = *parsed;
  // Each connection costs this process two descriptors, four while the
  // client sockets are measured alone.
  platform::RaiseOpenFileLimit();

  Print("cores", std::to_string(std::thread::hardware_concurrency()));
  Server server(std::max(options.clients, kStormClients),
                static_cast<size_t>(std::max(options.clients, kStormClients)) + 16);
  {
    Clients office(server.Port());
    MeasureIdleConnections(server, office, options.clients);
    MeasureFanOut(office, options.rounds);
  }
  server.WaitForCount(0);
  MeasureLogInStorm(server, std::min(options.rounds, kMaxStormRounds));
  return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::bench::RunProgram("bench_message_fanout", qmx::Run, argc, argv);
}
