#include "dbserver/server/packet.h"

#include <algorithm>
#include <system_error>

#include "dbserver/runner/data_base.h"

namespace qmx {
namespace {

// How long the dispatcher waits when the running workers are at their limit.
constexpr std::chrono::milliseconds kFullWait{5};

}  // namespace

bool TPacketList::Add(std::unique_ptr<TPacketItem>&& item) {
  std::lock_guard lock(mutex_);
  if (items_.size() >= kMaxItems) return false;
  items_.push_back(std::move(item));
  added_.notify_all();
  return true;
}

std::unique_ptr<TPacketItem> TPacketList::Take() {
  std::lock_guard lock(mutex_);
  if (items_.empty()) return nullptr;
  std::unique_ptr<TPacketItem> item = std::move(items_.front());
  items_.pop_front();
  return item;
}

void TPacketList::PutBack(std::unique_ptr<TPacketItem>&& item) {
  std::lock_guard lock(mutex_);
  items_.push_front(std::move(item));
}

std::vector<std::unique_ptr<TPacketItem>> TPacketList::TakeAll() {
  std::lock_guard lock(mutex_);
  std::vector<std::unique_ptr<TPacketItem>> all;
  for (std::unique_ptr<TPacketItem>& item : items_) all.push_back(std::move(item));
  items_.clear();
  return all;
}

size_t TPacketList::Count() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void TPacketList::WaitForItem(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  added_.wait(lock, stop, [this] { return !items_.empty(); });
}

TDbThread::TDbThread(TPacketList& list, ThreadSet& workers, WorkerEnvironment environment,
                     std::chrono::milliseconds pause)
    : list_(list),
      workers_(workers),
      environment_(std::move(environment)),
      pause_(pause),
      thread_([this](std::stop_token stop) { Loop(stop); }) {}

void TDbThread::Loop(std::stop_token stop) {
  std::mutex pause_mutex;
  std::condition_variable_any pause_signal;
  while (!stop.stop_requested()) {
    list_.WaitForItem(stop);
    if (stop.stop_requested()) return;
    std::chrono::milliseconds pause = StartNext() ? pause_ : std::max(pause_, kFullWait);
    std::unique_lock lock(pause_mutex);
    pause_signal.wait_for(lock, stop, pause, [] { return false; });
  }
}

bool TDbThread::StartNext() {
  std::unique_ptr<TPacketItem> item = list_.Take();
  if (!item) return true;
  if (Start(item)) return true;
  // Back to the front: it waits for a running worker to end.
  list_.PutBack(std::move(item));
  return false;
}

bool TDbThread::Start(std::unique_ptr<TPacketItem>& item) {
  // The client has left: nobody waits for the reply, so the request is not
  // run (a thousand that connect, ask and leave must not delay the others).
  const std::shared_ptr<TcpConnection>& connection = item->Request().Connection;
  if (connection && !connection->IsOpen()) {
    DeleteUploadFile(item->Request().UploadFile);
    item.reset();
    return true;
  }
  std::atomic<size_t>& operations = *environment_.operations;
  // Counted before the check, so that two threads starting at once cannot
  // both take the last place.
  if (operations.fetch_add(1) >= kMaxRunningOperations || workers_.Running() >= kMaxWorkers) {
    --operations;
    return false;
  }
  try {
    item->StartWorker(workers_, environment_);
  } catch (const std::system_error&) {
    --operations;
    // No thread could be made: the request is lost, and its client sees the
    // connection end rather than wait for a reply that never comes.
    if (item->Request().Connection) item->Request().Connection->Close();
    DeleteUploadFile(item->Request().UploadFile);
  }
  item.reset();
  return true;
}

TPacket::TPacket(WorkerEnvironment environment, std::chrono::milliseconds pause)
    : environment_(std::move(environment)), pause_(pause) {}

TPacket::~TPacket() {
  Stop(std::chrono::milliseconds(0));
}

TPacket::EntryOperation TPacket::FindEntry(std::string_view cmd) {
  struct Family {
    std::string_view name;
    EntryOperation execute;
  };
  static constexpr Family kFamilies[] = {
      {"Execute_DBUse", &TPacket::Execute<TPacket_DBUse>},
      {"Execute_DBCreate", &TPacket::Execute<TPacket_DBCreate>},
      {"Execute_DBTransfer", &TPacket::Execute<TPacket_DBTransfer>},
      {"Execute_DBUseIsam", &TPacket::Execute<TPacket_DBUseIsam>},
  };
  constexpr std::string_view kPrefix = "Execute_";
  for (const Family& family : kFamilies) {
    if (EqualsIgnoreAsciiCase(family.name.substr(kPrefix.size()), cmd)) return family.execute;
  }
  return nullptr;
}

void TPacket::Dispatch(std::shared_ptr<TcpConnection> connection, const FieldList& request,
                       std::string upload_file) {
  EntryOperation entry = FindEntry(request.Get("Cmd"));
  if (entry == nullptr) {
    // No reply, but no file left behind either: nothing will ever take it.
    DeleteUploadFile(upload_file);
    return;
  }
  auto in_flight =
      connection ? std::make_shared<const TcpConnection::RequestHold>(connection) : nullptr;
  (this->*entry)({std::move(connection), std::move(upload_file), request.Get("Proc"),
                  request.Get("FieldValue"), std::move(in_flight)});
}

template <typename Item>
void TPacket::Execute(PacketRequest request) {
  std::unique_ptr<TPacketItem> item = std::make_unique<Item>(std::move(request));
  // Without a throttle, a request that finds nobody ahead of it starts here,
  // on the connection's thread: waking the dispatcher first would only add a
  // thread switch to its answer.
  if (pause_.count() == 0 && dispatcher_ && list_.Count() == 0 && dispatcher_->Start(item)) return;
  // A full queue loses the request without a reply, as any error while
  // queuing does; Add leaves a refused item with us.
  if (!list_.Add(std::move(item))) DeleteUploadFile(item->Request().UploadFile);
}

void TPacket::Start() {
  if (!dispatcher_)
    dispatcher_ = std::make_unique<TDbThread>(list_, workers_, environment_, pause_);
}

bool TPacket::Stop(std::chrono::milliseconds limit) {
  dispatcher_.reset();
  for (const std::unique_ptr<TPacketItem>& item : list_.TakeAll())
    DeleteUploadFile(item->Request().UploadFile);
  return workers_.WaitAll(limit);
}

}  // namespace qmx
