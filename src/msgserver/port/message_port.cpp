#include "msgserver/port/message_port.h"

#include <chrono>
#include <exception>

#include "common/error_line.h"
#include "common/line_io.h"

namespace qmx::sv {
namespace {

// A chat message travels whole in one physical line, a long text with it.
// Far above anything typed into a chat window, and small enough that the
// capped number of connections, each with a line under way, stays within
// a few hundred megabytes at worst.
constexpr size_t kMaxMessageLineLength = 256 * 1024;

constexpr std::string_view kCommandGroup = "command";
constexpr std::string_view kPortGroup = "port";

}  // namespace

MessagePort::MessagePort(TRequest& requests, ClientList& clients, TcpListener::Limits limits,
                         size_t queue_limit, std::chrono::milliseconds line_time)
    : requests_(requests),
      clients_(clients),
      queue_limit_(queue_limit),
      line_time_(line_time),
      listener_(
          limits, [this](const std::shared_ptr<TcpConnection>& connection) { Serve(connection); },
          [this] { stats_->CountEvent(kPortGroup, "connections refused"); }) {}

MessagePort::~MessagePort() {
  Close();
}

void MessagePort::EnsureOpen(uint16_t port) {
  if (open_) return;
  listener_.Activate(port);
  open_ = true;
}

bool MessagePort::IsOpen() const {
  return open_;
}

uint16_t MessagePort::Port() const {
  return listener_.Port();
}

void MessagePort::Close() {
  listener_.Deactivate();
  open_ = false;
}

void MessagePort::Serve(const std::shared_ptr<TcpConnection>& connection) {
  stats_->CountEvent(kPortGroup, "connections accepted");
  const auto client =
      // A client may outlive the port (held by a request under way): it
      // keeps the figures alive.
      std::make_shared<TClient>(
          connection->PeerAddress(), connection, queue_limit_, flush_threads_,
          [stats = stats_] { stats->CountEvent(kPortGroup, "clients dropped"); });
  clients_.Add(client);
  try {
    LineReader reader(*connection, kMaxMessageLineLength);
    for (;;) {
      LineResult result = ReadMessageLine(reader, line_time_);
      if (result.outcome == LineOutcome::kEnd) break;
      if (result.outcome == LineOutcome::kComplete) HandleLine(result.line, client);
    }
  } catch (const StreamError&) {
    // A failed read ends the connection like an orderly close.
    connection->Close();
  } catch (const std::exception&) {
    // A line that could not be handled ends its connection; the others go on.
    WriteErrorLine(kPortGroup, "message line");
    connection->Close();
  }
  clients_.Remove(client);
}

void MessagePort::HandleLine(std::string_view line, const std::shared_ptr<TClient>& client) {
  const auto start = std::chrono::steady_clock::now();
  const std::string_view command = requests_.HandleLine(line, client);
  stats_->Count(kCommandGroup, command, "", std::chrono::steady_clock::now() - start);
}

}  // namespace qmx::sv
