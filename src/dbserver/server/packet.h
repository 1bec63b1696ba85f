// The dispatch between the listener and the workers: the registry of request
// families ("Execute_" + Cmd), the queue of accepted requests and the
// dispatcher thread that starts one worker per request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/field_list.h"
#include "dbserver/server/packet_threads.h"
#include "net/thread_set.h"

namespace qmx {

// One queued request; one subclass per family.
class TPacketItem {
 public:
  explicit TPacketItem(PacketRequest request) : request_(std::move(request)) {}
  virtual ~TPacketItem() = default;

  // Makes and starts the worker of the item's family, which copies the request.
  virtual void StartWorker(ThreadSet& workers, const WorkerEnvironment& environment) const = 0;

  const PacketRequest& Request() const { return request_; }

 private:
  PacketRequest request_;
};

// The item of the family whose worker is `Worker`.
template <typename Worker>
class TPacketFamilyItem : public TPacketItem {
 public:
  using TPacketItem::TPacketItem;
  void StartWorker(ThreadSet& workers, const WorkerEnvironment& environment) const override {
    StartPacketThread<Worker>(workers, Request(), environment);
  }
};

using TPacket_DBUse = TPacketFamilyItem<TDBUseThread>;
using TPacket_DBCreate = TPacketFamilyItem<TDBCreateThread>;
using TPacket_DBTransfer = TPacketFamilyItem<TDBTransferThread>;
using TPacket_DBUseIsam = TPacketFamilyItem<TDBUseIsamThread>;

// The queue: first in, first out, under one lock.
class TPacketList {
 public:
  // Bounds what clients can pile up faster than workers start.
  static constexpr size_t kMaxItems = 10000;

  // Appends the item; false, leaving `item` with the caller, when the queue
  // is full.
  bool Add(std::unique_ptr<TPacketItem>&& item);
  // The first item, or null when the queue is empty.
  std::unique_ptr<TPacketItem> Take();
  // Puts a taken item back in front, where it was; never refused.
  void PutBack(std::unique_ptr<TPacketItem>&& item);
  // Empties the queue.
  std::vector<std::unique_ptr<TPacketItem>> TakeAll();
  size_t Count() const;
  // Returns once the queue holds an item or a stop is requested.
  void WaitForItem(std::stop_token stop);

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any added_;
  std::deque<std::unique_ptr<TPacketItem>> items_;
};

// The dispatcher thread: takes the first item, starts its worker, pauses
// after every pass (which caps the rate at which workers start).
class TDbThread {
 public:
  // Operations that may run at once; further items wait in the queue.
  static constexpr size_t kMaxRunningOperations = 256;
  // Worker threads at once, those that only write their replies included:
  // a client that stops reading holds its worker until the send timeout.
  static constexpr size_t kMaxWorkers = 1024;

  TDbThread(TPacketList& list, ThreadSet& workers, WorkerEnvironment environment,
            std::chrono::milliseconds pause);
  // Stops the thread; the item being started is finished first.
  ~TDbThread() = default;

  // Starts the item's worker, or drops the item when its client has left;
  // false, leaving the item with the caller, when the running workers are at
  // their limit. Safe on any thread.
  bool Start(std::unique_ptr<TPacketItem>& item);

 private:
  void Loop(std::stop_token stop);
  // False when the running workers are at their limit.
  bool StartNext();

  TPacketList& list_;
  ThreadSet& workers_;
  WorkerEnvironment environment_;
  std::chrono::milliseconds pause_;
  std::jthread thread_;  // last: stopped and joined before the members above go
};

// The registry of request families with its queue, workers and dispatcher.
class TPacket {
 public:
  TPacket(WorkerEnvironment environment, std::chrono::milliseconds pause);
  ~TPacket();

  // The entry operation registered as "Execute_" + `cmd` (ASCII case
  // ignored), or null when there is none.
  using EntryOperation = void (TPacket::*)(PacketRequest request);
  static EntryOperation FindEntry(std::string_view cmd);

  // Queues the request with its family; from then until it has been answered
  // or dropped, its connection has a request in flight. A request whose Cmd
  // names no family gets no reply, and its upload file is deleted.
  void Dispatch(std::shared_ptr<TcpConnection> connection, const FieldList& request,
                std::string upload_file);

  // Starts the dispatcher thread.
  void Start();
  // Stops the dispatcher, drops the requests not yet started (deleting their
  // upload files, which no operation will use now) and waits for the running
  // workers, at most `limit`. True when every worker has ended.
  bool Stop(std::chrono::milliseconds limit);

  TPacketList& Queue() { return list_; }

 private:
  template <typename Item>
  void Execute(PacketRequest request);

  WorkerEnvironment environment_;
  std::chrono::milliseconds pause_;
  TPacketList list_;
  ThreadSet workers_;
  std::unique_ptr<TDbThread> dispatcher_;
};

}  // namespace qmx
