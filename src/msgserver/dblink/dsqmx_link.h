// TdmMoudle: the message server's link to DsQMX on this machine. Every
// request runs on a thread of its own (a DbClient exchange on a connection
// of its own, every wait bounded) and its outcome is handled on the main
// thread: the reply by name at the requester, a failure as rq_ErrorDb or as
// a notice to the person at the server.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "msgserver/dblink/db_link.h"
#include "net/main_thread.h"
#include "net/thread_set.h"

namespace qmx::sv {

class TdmMoudle : public DbLink {
 public:
  // Requests under way at once; beyond it a request fails at once as
  // rq_ErrorDb, so that logins flooding in cannot make threads without end.
  static constexpr size_t kMaxRequestsUnderWay = 64;

  // `port`: the setting DsPort (TrecClass::DbServerPort).
  TdmMoudle(std::shared_ptr<MainThread> main_thread, int port);
  // Stop with a short wait.
  ~TdmMoudle() override;
  TdmMoudle(const TdmMoudle&) = delete;
  TdmMoudle& operator=(const TdmMoudle&) = delete;

  // The start-up sets "LocalHost"; requests sent later go there.
  void SetHost(std::string host);

  void SendToDsQMX(std::shared_ptr<TpaReq> requester, std::string_view cmd, std::string_view proc,
                   const FieldList& field_value) override;

  // Refuses further requests and waits for those under way, at most `limit`;
  // true when all have ended. A request still waiting for DsQMX then ends
  // with the process, its reply no longer handled.
  bool Stop(std::chrono::milliseconds limit);

 private:
  struct Shared;

  std::shared_ptr<MainThread> main_thread_;
  const int port_;
  std::shared_ptr<Shared> shared_;
  ThreadSet threads_;
};

}  // namespace qmx::sv
