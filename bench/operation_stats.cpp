// What counting an operation call costs: the run routine's call around an
// operation that does nothing, timed and counted, against the same
// operation called bare; from one thread and from several at once on one
// row (the worst case: every worker runs the same operation). Compare the
// difference with a round trip of bench/dsqmx_round_trip.sh.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/call_stats.h"
#include "dbserver/runner/operation_call.h"
#include "dbserver/runner/operation_reply.h"

namespace {

constexpr int kCalls = 2'000'000;

// Nanoseconds per call of `call` from each of `threads` threads at once.
template <typename Call>
double NanosecondsPerCall(int threads, Call call) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&call] {
      qmx::OperationReply reply;
      reply.StartReply();
      for (int i = 0; i < kCalls; ++i) call(reply);
    });
  }
  for (std::thread& thread : running) thread.join();
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / kCalls;
}

}  // namespace

int main() {
  qmx::CallStats stats;
  volatile int work = 0;
  const auto bare = [&work](qmx::OperationReply&) { work = work + 1; };
  const auto counted = [&](qmx::OperationReply& reply) {
    qmx::CallOperation(stats, "DBUse", "_getAllUserStrings", reply, [&] { bare(reply); });
  };
  std::printf("%d calls per thread; ns per call as each thread sees it\n", kCalls);
  std::printf("threads      bare   counted  counting\n");
  for (int threads : {1, 2, 8}) {
    const double bare_ns = NanosecondsPerCall(threads, bare);
    const double counted_ns = NanosecondsPerCall(threads, counted);
    std::printf("%7d  %8.1f  %8.1f  %8.1f\n", threads, bare_ns, counted_ns, counted_ns - bare_ns);
  }
  return 0;
}
