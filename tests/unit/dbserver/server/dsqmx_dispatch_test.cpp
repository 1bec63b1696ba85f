/*
 * Follows a request from its fields to a worker: FindEntry picks the family from Cmd, Dispatch
 * queues an item of that family, and after Start the items are taken from the queue and run. Stop
 * discards what is still queued, together with its uploads. The main thread's own task queue is
 * tested first; an ISAM worker blocks on it, and a later test uses that to tell a running request
 * from a dropped one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/field_list.h"
#include "dbserver/server/packet.h"
#include "net/main_thread.h"
#include "net/tcp_connection.h"
#include "net/thread_set.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(DsQmxMainThreadTest, RunsTasksInOrderOnItsThread) {
  MainThread main_thread;
  std::vector<int> order;
  std::thread::id runner = std::this_thread::get_id();
  std::thread poster([&] {
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(main_thread.Post([&, i] {
        EXPECT_EQ(std::this_thread::get_id(), runner);
        order.push_back(i);
      }));
    }
    EXPECT_TRUE(main_thread.PostAndWait([&] { order.push_back(4); }));
    EXPECT_EQ(order.size(), 4u);  // the earlier tasks ran before the waited one
    // The exception reaches the thread that waits and leaves the loop in Run going: the Quit task
    // posted next still has to run.
    EXPECT_THROW(main_thread.PostAndWait([] { throw std::runtime_error("task failed"); }),
                 std::runtime_error);
    // Posted last, so Run returns only after the earlier tasks; without it Run would go on waiting
    // and the join would not be reached.
    main_thread.Post([&] { main_thread.Quit(); });
  });
  main_thread.Run();
  poster.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  // After Quit a task is refused, and PostAndWait returns false instead of waiting for a queue
  // that nobody runs.
  EXPECT_FALSE(main_thread.Post([] {}));
  EXPECT_FALSE(main_thread.PostAndWait([] {}));
}

TEST(DsQmxMainThreadTest, QuitReleasesWaitersOfTasksNotRun) {
  MainThread main_thread;
  bool ran = false;
  auto waiter =
      std::async(std::launch::async, [&] { return main_thread.PostAndWait([&] { ran = true; }); });
  EXPECT_EQ(waiter.wait_for(100ms), std::future_status::timeout);  // nobody runs the queue
  main_thread.Quit();
  // False tells the waiter that its task was dropped. A waiter thread that started only after Quit
  // would get the same answer, so a slow start cannot upset the test.
  EXPECT_FALSE(waiter.get());
  EXPECT_FALSE(ran);
  main_thread.Run();  // returns at once
}

PacketRequest Request(std::string proc, std::string upload_file = {}) {
  return {nullptr, std::move(upload_file), std::move(proc), ""};
}

TEST(DsQmxDispatchTest, QueueIsFirstInFirstOutAndBounded) {
  TPacketList list;
  EXPECT_EQ(list.Take(), nullptr);
  for (const char* proc : {"a", "b", "c"}) {
    std::unique_ptr<TPacketItem> item = std::make_unique<TPacket_DBUse>(Request(proc));
    EXPECT_TRUE(list.Add(std::move(item)));
  }
  EXPECT_EQ(list.Take()->Request().Proc, "a");
  std::vector<std::unique_ptr<TPacketItem>> rest = list.TakeAll();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0]->Request().Proc, "b");
  EXPECT_EQ(rest[1]->Request().Proc, "c");
  EXPECT_EQ(list.Count(), 0u);

  for (size_t i = 0; i < TPacketList::kMaxItems; ++i) {
    std::unique_ptr<TPacketItem> item = std::make_unique<TPacket_DBUse>(Request("x"));
    ASSERT_TRUE(list.Add(std::move(item)));
  }
  // Add empties the caller's pointer only on success. The variable has the base type for this: a
  // unique_ptr to the derived class would be converted to a temporary, and a refused item would
  // die with it.
  std::unique_ptr<TPacketItem> extra = std::make_unique<TPacket_DBCreate>(Request("over"));
  EXPECT_FALSE(list.Add(std::move(extra)));
  ASSERT_NE(extra, nullptr);  // left with the caller
  EXPECT_EQ(extra->Request().Proc, "over");
}

TEST(DsQmxDispatchTest, FamiliesAreFoundByCmdIgnoringAsciiCase) {
  struct Case {
    const char* cmd;
    const char* family;  // the Cmd it must match; null for none
  };
  // The whole Cmd has to match: a prefix, a trailing space or a longer name finds nothing, so
  // DBUse and DBUseIsam cannot be mistaken for each other.
  const Case cases[] = {
      {"DBUse", "DBUse"},         {"dbuse", "DBUse"},
      {"DBCREATE", "DBCreate"},   {"DBTransfer", "DBTransfer"},
      {"dbUseIsam", "DBUseIsam"}, {"", nullptr},
      {"DBUs", nullptr},          {"Execute_DBUse", nullptr},
      {"DBUse ", nullptr},        {"GroupChat", nullptr},
  };
  for (const Case& c : cases) {
    TPacket::EntryOperation found = TPacket::FindEntry(c.cmd);
    if (c.family == nullptr) {
      EXPECT_EQ(found, nullptr) << c.cmd;
    } else {
      EXPECT_NE(found, nullptr) << c.cmd;
      EXPECT_EQ(found, TPacket::FindEntry(c.family)) << c.cmd;
    }
  }
  // The loop would also pass if two families shared one entry, hence these comparisons.
  EXPECT_NE(TPacket::FindEntry("DBUse"), TPacket::FindEntry("DBUseIsam"));
  EXPECT_NE(TPacket::FindEntry("DBCreate"), TPacket::FindEntry("DBTransfer"));
}

FieldList RequestFields(const std::string& cmd) {
  FieldList fields;
  fields.Set("Cmd", cmd);
  fields.Set("Proc", "getAllUserMdb");
  fields.Set("FileSize", "12");
  fields.Set("FieldValue", "UserId=kim\r\nDbName=dataqmb");
  return fields;
}

TEST(DsQmxDispatchTest, DispatchQueuesKnownFamiliesOnly) {
  test::TempFolder temp;
  fs::path upload = temp.Path() / "{UNKNOWN}.$$$";
  test::WriteTextFile(upload, "twelve bytes");
  TPacket packet(WorkerEnvironment{}, 25ms);  // not started: items stay queued

  // No family: no request, and no upload left behind for ever.
  fs::path orphan = temp.Path() / "{ORPHAN}.$$$";
  test::WriteTextFile(orphan, "twelve bytes");
  packet.Dispatch(nullptr, RequestFields("NoSuchFamily"), orphan.string());
  EXPECT_EQ(packet.Queue().Count(), 0u);
  EXPECT_FALSE(fs::exists(orphan));

  packet.Dispatch(nullptr, RequestFields("dbuse"), upload.string());
  ASSERT_EQ(packet.Queue().Count(), 1u);
  std::unique_ptr<TPacketItem> item = packet.Queue().Take();
  ASSERT_NE(dynamic_cast<TPacket_DBUse*>(item.get()), nullptr);
  const PacketRequest& request = item->Request();
  EXPECT_EQ(request.UploadFile, upload.string());
  EXPECT_EQ(request.Proc, "getAllUserMdb");
  EXPECT_EQ(request.FieldValue, "UserId=kim\r\nDbName=dataqmb");
}

// A connection as the listener makes it, ended by its client or still open.
std::shared_ptr<TcpConnection> Connection(bool open) {
  auto io = std::make_shared<asio::io_context>();
  asio::ip::tcp::socket socket(*io);
  // The socket is opened but not connected, so the connection counts as open until Close without
  // needing a peer.
  socket.open(asio::ip::tcp::v4());
  auto connection = std::make_shared<TcpConnection>(io, std::move(socket), 1s, 1s);
  if (!open) connection->Close();
  return connection;
}

// An ISAM request's worker waits for the main thread, which does not run
// here: a request that got a worker holds the stop up, one dropped does not.
TEST(DsQmxDispatchTest, RequestsOfClientsThatLeftAreDroppedUnrun) {
  for (const bool open : {false, true}) {
    test::TempFolder temp;
    const fs::path upload = temp.Path() / "{LEFT}.$$$";
    test::WriteTextFile(upload, "block");
    auto main_thread = std::make_shared<MainThread>();
    auto context = std::make_shared<DbServerContext>();
    context->temp_folder = temp.Path();
    TPacket packet(WorkerEnvironment{context, main_thread}, 0ms);
    packet.Dispatch(Connection(open), RequestFields("DBUseIsam"), upload.string());
    packet.Start();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The request must have left the queue before Stop, since Stop itself drops queued requests
    // and their uploads, and the open case would then look like the closed one. The deadline keeps
    // a stuck dispatcher from hanging the test.
    while (packet.Queue().Count() > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    // Closed: no worker was started, so Stop succeeds and the upload is gone. Open: the worker
    // still waits after 200 ms, so Stop reports false and the upload has to be there.
    EXPECT_EQ(packet.Stop(200ms), !open) << "open " << open;
    EXPECT_EQ(fs::exists(upload), open) << "open " << open;
    main_thread->Quit();  // releases the waiting worker
    EXPECT_TRUE(packet.Stop(5s));
  }
}

TEST(DsQmxDispatchTest, StopDropsQueuedRequestsAndTheirUploads) {
  test::TempFolder temp;
  TPacket packet(WorkerEnvironment{}, 25ms);
  std::vector<fs::path> uploads;
  for (const char* cmd : {"DBUse", "DBCreate", "DBTransfer", "DBUseIsam"}) {
    uploads.push_back(temp.Path() / (std::string(cmd) + ".$$$"));
    test::WriteTextFile(uploads.back(), "block");
    packet.Dispatch(nullptr, RequestFields(cmd), uploads.back().string());
  }
  // A request without an upload is dropped as well; it is the fifth item beside the four with
  // files.
  packet.Dispatch(nullptr, RequestFields("DBUse"), "");
  EXPECT_EQ(packet.Queue().Count(), 5u);
  EXPECT_TRUE(packet.Stop(1s));
  EXPECT_EQ(packet.Queue().Count(), 0u);
  for (const fs::path& upload : uploads) EXPECT_FALSE(fs::exists(upload)) << upload;
}

}  // namespace
}  // namespace qmx
