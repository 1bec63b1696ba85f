/*
 * Carries out one request and reply with the database server over a fresh TCP connection. Exchange
 * fixes a single deadline, connects, sends the request line and upload through a TimedSocket, then
 * reads the reply line and the result file it announces. Asynchronous operations are started one
 * at a time and driven to completion by RunUntilDone, which makes them look blocking yet bounded
 * by that deadline. Inside, failures travel as exceptions or error texts, and Exchange turns them
 * into a DbReply whose outcome tells at which stage things stopped.
 */
#include "common/db_client.h"

#include <asio.hpp>
#include <functional>
#include <span>
#include <string_view>

#include "common/field_list.h"
#include "common/line_io.h"
#include "common/wire_codec.h"

namespace qmx {
namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

constexpr std::string_view kReplyCmd = "End";

// Not derived from std::exception, so the StreamError handler cannot take it; Exchange gives it a
// meaning by the stage at which it arrives.
struct TimeLimitReached {};

// Runs `io` until the handler of the one operation under way sets `done`. At
// the deadline `cancel` aborts the operation; its handler, which refers to
// the caller's locals, still runs before TimeLimitReached is thrown. A name
// lookup cannot be aborted, so a slow one is waited for even then.
void RunUntilDone(asio::io_context& io, const bool& done, Clock::time_point deadline,
                  const std::function<void()>& cancel) {
  // An io_context that ran out of work on the previous operation stays stopped, and run_for would
  // return at once without this.
  io.restart();
  while (!done) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      cancel();
      io.restart();
      io.run();
      throw TimeLimitReached();
    }
    io.run_for(deadline - now);
  }
}

// The handler keeps a pointer to this object, so the object must stay in place until the handler
// has run. RunUntilDone sees to that even when the deadline passes.
struct Completion {
  bool done = false;
  asio::error_code error;
  size_t count = 0;

  auto Handler() {
    return [this](const asio::error_code& error_code, size_t byte_count) {
      error = error_code;
      count = byte_count;
      done = true;
    };
  }
};

// The connected socket as the line functions see it; every wait ends at the
// deadline.
class TimedSocket : public ByteStream {
 public:
  TimedSocket(asio::io_context& io, tcp::socket& socket, Clock::time_point deadline)
      : io_(io), socket_(socket), deadline_(deadline) {}

  // Returns 0 when the peer has closed its side in an orderly way; other errors become
  // StreamError.
  size_t ReadSome(std::span<char> buffer) override {
    Completion read;
    socket_.async_read_some(asio::buffer(buffer.data(), buffer.size()), read.Handler());
    Wait(read);
    if (read.error == asio::error::eof) return 0;
    if (read.error) throw StreamError(read.error.message());
    return read.count;
  }

  // The bytes are not copied by Asio, so they must outlive the operation; Wait leaves only after
  // the handler has run.
  void WriteAll(std::string_view bytes) override {
    Completion write;
    asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()), write.Handler());
    Wait(write);
    if (write.error) throw StreamError(write.error.message());
  }

 private:
  void Wait(const Completion& completion) {
    RunUntilDone(io_, completion.done, deadline_, [this] {
      asio::error_code ignored;
      // Closing the socket aborts the pending read or write. The connection is of no use
      // afterwards, which fits one connection per exchange.
      socket_.close(ignored);
    });
  }

  asio::io_context& io_;
  tcp::socket& socket_;
  Clock::time_point deadline_;
};

DbReply Failure(DbOutcome outcome, std::string error) {
  DbReply reply;
  reply.outcome = outcome;
  reply.error = std::move(error);
  return reply;
}

// Empty once connected, otherwise the reason.
std::string Connect(asio::io_context& io, tcp::socket& socket, const std::string& host, int port,
                    Clock::time_point deadline) {
  const std::string address = host + ":" + std::to_string(port);
  tcp::resolver resolver(io);
  tcp::resolver::results_type endpoints;
  Completion lookup;
  resolver.async_resolve(host, std::to_string(port),
                         [&](const asio::error_code& error, tcp::resolver::results_type found) {
                           lookup.error = error;
                           endpoints = std::move(found);
                           lookup.done = true;
                         });
  RunUntilDone(io, lookup.done, deadline, [&] { resolver.cancel(); });
  if (lookup.error) return "cannot find " + address + ": " + lookup.error.message();

  Completion connect;
  // Tries the endpoints found in turn until one accepts; all attempts share what is left of the
  // deadline.
  asio::async_connect(socket, endpoints, [&](const asio::error_code& error, const tcp::endpoint&) {
    connect.error = error;
    connect.done = true;
  });
  RunUntilDone(io, connect.done, deadline, [&] {
    asio::error_code ignored;
    socket.close(ignored);
  });
  if (connect.error) return "cannot connect to " + address + ": " + connect.error.message();
  // Every write is a whole request part; holding it back only adds delay.
  asio::error_code ignored;
  // A failure to set the option is ignored, as the connection works without it.
  socket.set_option(tcp::no_delay(true), ignored);
  return {};
}

void SendRequest(ByteStream& stream, const DbRequest& request) {
  // Without an upload the size field is left empty, not "0", and no block follows the line.
  const std::string file_size =
      request.upload.empty() ? std::string() : std::to_string(request.upload.size());
  WriteLongLine(stream,
                EncodeRequestLine(request.cmd, request.proc, file_size, request.field_value));
  if (!request.upload.empty()) stream.WriteAll(request.upload);
}

DbReply ReadReply(ByteStream& stream, const DbClientLimits& limits) {
  LineReader reader(stream, limits.max_line_length);
  const LineResult line = ReadDatabaseLine(reader, {.max_length = limits.max_line_length});
  if (line.outcome == LineOutcome::kEnd) {
    return Failure(DbOutcome::kClosed, "the connection closed without a reply");
  }
  // A line that did not arrive complete is not decoded; its empty field list then goes through the
  // same Cmd test as a foreign answer.
  const FieldList fields =
      line.outcome == LineOutcome::kComplete ? DecodeRequestLine(line.line) : FieldList();
  if (fields.Get("Cmd") != kReplyCmd) {
    return Failure(DbOutcome::kNotAReply, "the server's answer is not a reply line");
  }

  DbReply reply;
  reply.status = fields.Get("Proc");
  reply.text = fields.Get("FieldValue");
  reply.result_size = FileSizeOf(fields);
  // Tested before the block is read, so an oversized file costs no memory. Status, text and
  // announced size stay in the reply for the caller; a size equal to the cap is accepted.
  if (reply.result_size > limits.max_result_size) {
    reply.outcome = DbOutcome::kResultTooLarge;
    reply.error = "the reply announces a result file of " + std::to_string(reply.result_size) +
                  " bytes, more than the " + std::to_string(limits.max_result_size) +
                  " bytes accepted";
    return reply;
  }
  const bool whole = reader.ReadBlock(reply.result_size,
                                      [&](std::string_view piece) { reply.result_file += piece; });
  if (!whole) {
    // Failure builds a new reply, so the status and the partial file are dropped and only the byte
    // counts survive, in the error text.
    return Failure(DbOutcome::kClosed, "the connection closed after " +
                                           std::to_string(reply.result_file.size()) + " of the " +
                                           std::to_string(reply.result_size) +
                                           " bytes of the result file");
  }
  // Set last, because a DbReply starts out as kClosed and must count as a reply only once the
  // whole file is in.
  reply.outcome = DbOutcome::kReply;
  return reply;
}

}  // namespace

struct DbClient::Io {
  asio::io_context context;
};

DbClient::DbClient(std::string host, int port, DbClientLimits limits)
    : host_(std::move(host)), port_(port), limits_(limits), io_(std::make_unique<Io>()) {}

// Defaulted here, where Io is a complete type, as the unique_ptr needs it to delete the object.
DbClient::~DbClient() = default;

DbReply DbClient::Exchange(const DbRequest& request) {
  // Computed once for all stages: with a limit of 30000 ms, a connection that took 12000 ms leaves
  // 18000 ms for sending and reading. The steady clock keeps it unaffected by changes to the
  // system time.
  const Clock::time_point deadline = Clock::now() + limits_.time_limit;
  const std::string within = " within " + std::to_string(limits_.time_limit.count()) + " ms";
  // Local to the call, so each return path closes the connection. It is declared before the
  // stream, which only refers to it.
  tcp::socket socket(io_->context);
  try {
    std::string error = Connect(io_->context, socket, host_, port_, deadline);
    if (!error.empty()) return Failure(DbOutcome::kConnectFailed, std::move(error));
  } catch (const TimeLimitReached&) {
    return Failure(DbOutcome::kConnectFailed,
                   "no connection to " + host_ + ":" + std::to_string(port_) + within);
  }
  TimedSocket stream(io_->context, socket, deadline);
  // A second try block, so that running out of time here is reported as kTimedOut and not as
  // kConnectFailed.
  try {
    SendRequest(stream, request);
    return ReadReply(stream, limits_);
  } catch (const TimeLimitReached&) {
    return Failure(DbOutcome::kTimedOut, "no whole reply" + within);
  } catch (const StreamError& error) {
    return Failure(DbOutcome::kClosed, std::string("the connection failed: ") + error.what());
  }
}

}  // namespace qmx
