#include "msgserver/dblink/dsqmx_link.h"

#include <system_error>
#include <utility>

#include "common/codepage.h"
#include "common/db_client.h"
#include "common/notice.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {
namespace {

// One limit for the whole exchange (DbClient keeps no separate connect
// limit). DsQMX is on this machine, so a stopped server refuses the connect
// at once; the limit is for a server that accepts and then does not answer.
// JudgDataChange over a large office takes over a second and DsQMX may pace its
// dispatcher, so the limit is generous; it stays well below the five-minute
// mark of the timer, so that a hung DsQMX holds at most a few threads.
constexpr DbClientLimits kLimits{
    .time_limit = std::chrono::seconds(120),
    // The user directory of a large office fits many times over.
    .max_line_length = 16 * 1024 * 1024,
    // No reply that the message server asks for uses a result file: one that
    // comes is read (so that the reply counts as whole) and dropped, never
    // written to a path that the reply names.
    .max_result_size = 16 * 1024 * 1024,
};

void ShowLinkNotice(std::string_view title, std::string_view text) {
  ShowNotice(std::string(title), Ko(text), NoticeIcon::kError);
}

// On the main thread: the outcome of one exchange at its requester.
void HandleOutcome(TpaReq& requester, const DbReply& reply) {
  switch (reply.outcome) {
    case DbOutcome::kReply:
    case DbOutcome::kResultTooLarge:  // the reply line is whole; its file is dropped anyway
      if (reply.status.empty()) {
        ShowLinkNotice(kTitleError, kTextNoDbAnswer);
        requester.NoReply();
      } else {
        requester.HandleReply(reply.status, FieldList::FromText(reply.text));
      }
      return;
    case DbOutcome::kConnectFailed:
      ShowLinkNotice(kTitleTarvo, kTextDsQmxUnreachable);
      requester.NoReply();
      return;
    case DbOutcome::kNotAReply:
      ShowLinkNotice(kTitleError, kTextNoDbAnswer);
      requester.NoReply();
      return;
    case DbOutcome::kTimedOut:
    case DbOutcome::kClosed:
      requester.HandleReply("ErrorDb", {});
      return;
  }
}

// Queues the handling of `reply` at `requester` on the main thread; the
// posted task holds the requester from now on.
void HandOver(MainThread& main_thread, std::shared_ptr<TpaReq> requester, DbReply reply) {
  main_thread.Post([requester = std::move(requester), reply = std::move(reply)] {
    HandleOutcome(*requester, reply);
  });
}

// A request that no thread could take.
DbReply Refused() {
  DbReply reply;
  reply.outcome = DbOutcome::kClosed;
  return reply;
}

}  // namespace

struct TdmMoudle::Shared {
  std::mutex mutex;
  std::string host = "127.0.0.1";
  size_t under_way = 0;
  bool stopped = false;

  void EndRequest() {
    std::lock_guard lock(mutex);
    --under_way;
  }
};

TdmMoudle::TdmMoudle(std::shared_ptr<MainThread> main_thread, int port)
    : main_thread_(std::move(main_thread)), port_(port), shared_(std::make_shared<Shared>()) {}

TdmMoudle::~TdmMoudle() {
  Stop(std::chrono::seconds(1));
}

void TdmMoudle::SetHost(std::string host) {
  std::lock_guard lock(shared_->mutex);
  shared_->host = std::move(host);
}

void TdmMoudle::SendToDsQMX(std::shared_ptr<TpaReq> requester, std::string_view cmd,
                            std::string_view proc, const FieldList& field_value) {
  std::string host;
  bool admitted = false;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopped) return;
    admitted = shared_->under_way < kMaxRequestsUnderWay;
    if (admitted) {
      ++shared_->under_way;
      host = shared_->host;
    }
  }
  if (!admitted) {
    HandOver(*main_thread_, std::move(requester), Refused());
    return;
  }
  DbRequest request{std::string(cmd), std::string(proc), field_value.Text(), {}};
  // The thread holds only what it shares: a request still waiting for DsQMX
  // when the link is gone ends harmlessly with the process. The requester
  // moves on with the outcome, so that the main thread lets go of it.
  auto body = [shared = shared_, main_thread = main_thread_, port = port_, host,
               request = std::move(request), requester]() mutable {
    DbReply reply = DbClient(host, port, kLimits).Exchange(request);
    shared->EndRequest();
    HandOver(*main_thread, std::move(requester), std::move(reply));
  };
  try {
    threads_.Start(std::move(body));
  } catch (const std::system_error&) {
    shared_->EndRequest();
    HandOver(*main_thread_, std::move(requester), Refused());
  }
}

bool TdmMoudle::Stop(std::chrono::milliseconds limit) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
  }
  return threads_.WaitAll(limit);
}

}  // namespace qmx::sv
