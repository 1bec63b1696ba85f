// The workers of the request families: one thread per request that runs the
// operation through a fresh handler object and writes the reply line, and the
// result file after it, back on the request's connection.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "dbserver/runner/server_context.h"
#include "net/main_thread.h"
#include "net/tcp_connection.h"
#include "net/thread_set.h"

namespace qmx {

// What a queued request carries to its worker.
struct PacketRequest {
  std::shared_ptr<TcpConnection> Connection;  // replies go back on it
  std::string UploadFile;                     // the upload block's file; empty when none
  std::string Proc;
  std::string FieldValue;
  // Keeps the connection's idle clock still until the last copy of the
  // request goes; null without a connection.
  std::shared_ptr<const TcpConnection::RequestHold> InFlight = nullptr;
};

// What workers share. Held by shared pointers, so that a worker still running
// when the shutdown stops waiting never outlives what it uses.
struct WorkerEnvironment {
  std::shared_ptr<const DbServerContext> context;
  std::shared_ptr<MainThread> main_thread;  // runs the ISAM work
  // Workers whose operation has not ended yet; one that is only writing its
  // reply no longer counts, so clients that do not read cannot hold up the
  // operations of the others.
  std::shared_ptr<std::atomic<size_t>> operations = std::make_shared<std::atomic<size_t>>(0);
};

class TPacketThread {
 public:
  TPacketThread(PacketRequest request, WorkerEnvironment environment)
      : request_(std::move(request)), environment_(std::move(environment)) {}
  virtual ~TPacketThread() = default;

  // The thread's body. An error that the run routine did not absorb (making
  // the handler object, reading the result file, writing the reply) closes
  // the connection without a reply, and leaves a line on stderr unless the
  // connection itself failed. The dispatcher has counted the worker's
  // operation; it is uncounted once it has ended.
  void Execute();

 protected:
  // Runs the operation, calls OperationEnded, then writes the reply.
  virtual void RunRequest() = 0;
  // The request family's name, for the error line.
  virtual std::string_view Family() const = 0;
  void OperationEnded();

  const PacketRequest& Request() const { return request_; }
  const WorkerEnvironment& Environment() const { return environment_; }
  const DbServerContext& Context() const { return *environment_.context; }

 private:
  // Ends the request without a reply: its operation uncounted, its
  // connection closed.
  void Abandon();

  PacketRequest request_;
  WorkerEnvironment environment_;
  bool operation_counted_ = true;
};

class TDBUseThread : public TPacketThread {
 public:
  using TPacketThread::TPacketThread;

 protected:
  void RunRequest() override;
  std::string_view Family() const override;
};

class TDBUseIsamThread : public TPacketThread {
 public:
  using TPacketThread::TPacketThread;

 protected:
  void RunRequest() override;
  std::string_view Family() const override;
};

class TDBCreateThread : public TPacketThread {
 public:
  using TPacketThread::TPacketThread;

 protected:
  void RunRequest() override;
  std::string_view Family() const override;
};

class TDBTransferThread : public TPacketThread {
 public:
  using TPacketThread::TPacketThread;

 protected:
  void RunRequest() override;
  std::string_view Family() const override;
};

// Makes the worker `Worker` for `request` and starts it in `workers`; the
// worker is released when its thread ends.
template <typename Worker>
void StartPacketThread(ThreadSet& workers, PacketRequest request,
                       const WorkerEnvironment& environment) {
  auto worker = std::make_shared<Worker>(std::move(request), environment);
  workers.Start([worker] { worker->Execute(); });
}

}  // namespace qmx
