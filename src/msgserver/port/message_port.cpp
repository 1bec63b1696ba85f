#include "msgserver/port/message_port.h"

#include <exception>

#include "common/line_io.h"

namespace qmx::sv {
namespace {

// A chat message travels whole in one physical line, a long text with it.
// Far above anything typed into a chat window, and small enough that the
// capped number of connections, each with a line under way, stays within
// a few hundred megabytes at worst.
constexpr size_t kMaxMessageLineLength = 256 * 1024;

}  // namespace

MessagePort::MessagePort(TRequest& requests, ClientList& clients, TcpListener::Limits limits,
                         size_t queue_limit)
    : requests_(requests),
      clients_(clients),
      queue_limit_(queue_limit),
      listener_(limits,
                [this](const std::shared_ptr<TcpConnection>& connection) { Serve(connection); }) {}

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
  const auto client = std::make_shared<TClient>(connection->PeerAddress(), connection, queue_limit_,
                                                flush_threads_);
  clients_.Add(client);
  try {
    LineReader reader(*connection, kMaxMessageLineLength);
    for (;;) {
      LineResult result = ReadMessageLine(reader);
      if (result.outcome == LineOutcome::kEnd) break;
      if (result.outcome == LineOutcome::kComplete) requests_.HandleLine(result.line, client);
    }
  } catch (const std::exception&) {
    // A failed read, or a line that could not be handled, ends the
    // connection like an orderly close; the others go on.
    connection->Close();
  }
  clients_.Remove(client);
}

}  // namespace qmx::sv
