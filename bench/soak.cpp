// A long run of mixed office work against a running DsQMX: many desktop
// clients at once, each request on a new TCP connection, for a set time.
// Prints the requests, their rate, latencies and errors by operation, and
// the server's resident memory, threads and descriptors over the run; exits
// non-zero after any error or when the memory grew after the warm-up.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bench_text.h"
#include "common/rec_class.h"
#include "soak/desk_user.h"
#include "soak/operation_tally.h"
#include "soak/process_figures.h"
#include "soak/soak_client.h"
#include "soak/soak_office.h"
#include "soak/soak_report.h"

namespace qmx {
namespace {

using bench::ParseCount;
using bench::UsageError;
using soak::ProcessSample;

using Clock = std::chrono::steady_clock;

// Resident memory is compared with its value after this long, once the
// server's heap has grown to what the load needs; a shorter run samples it
// after half its length and does not judge the growth, which there is
// mostly the heap's warm-up.
constexpr std::chrono::seconds kWarmUp{60};
// A reply's result file is removed just after its last byte has gone out.
constexpr std::chrono::seconds kSettle{1};

constexpr std::string_view kUsage =
    "usage: bench_soak --pid PID [options]\n"
    "Fills the office database dataqmb with cases (through the local account of the\n"
    "settings file; its password from the environment variable QMX_BENCH_MYSQL_PASSWORD),\n"
    "adds client entries through DsQMX, then runs mixed office work from --clients\n"
    "threads for --seconds: logins, person, client and case searches with case frames,\n"
    "case and party writes, documents stored, fetched and deleted. Prints requests,\n"
    "req/s, p50 and p99 latency and errors by operation, and VmRSS, threads and open\n"
    "descriptors of process PID at start, after the warm-up and at the end, and the\n"
    "files left in its installation's Temp/. Exits 1 after any error or, in a run of\n"
    "two minutes or more, when VmRSS at the end is more than 10 % above its value after\n"
    "the first minute (a shorter run takes that value after half its length and only\n"
    "prints the comparison).\n"
    "  --pid PID      the DsQMX process to watch (required)\n"
    "  --host H       its address (default 127.0.0.1)\n"
    "  --port P       its port (default the setting DsPort)\n"
    "  --clients N    client threads (default 64)\n"
    "  --seconds N    length of the run (default 600; an hour before a release)\n"
    "  --users N      the users user01 ... to log in as, all with the password of the\n"
    "                 environment variable QMX_SOAK_USER_PASSWORD (default 20)\n"
    "  --cases N      cases to fill (default 300)\n";

struct Options {
  int pid = 0;
  std::string host = "127.0.0.1";
  int port = 0;
  int clients = 64;
  int seconds = 600;
  soak::SoakOffice office;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  options.port = RecClass().DbServerPort();
  const bool run =
      bench::ForEachOption(argc, argv, [&](std::string_view name, std::string_view value) {
        if (name == "--pid") {
          options.pid = ParseCount(value, name, 1, 1 << 30);
        } else if (name == "--host") {
          options.host = value;
        } else if (name == "--port") {
          options.port = ParseCount(value, name, 1, 65535);
        } else if (name == "--clients") {
          options.clients = ParseCount(value, name, 1, 1000);
        } else if (name == "--seconds") {
          options.seconds = ParseCount(value, name, 2, 7 * 24 * 3600);
        } else if (name == "--users") {
          options.office.users = ParseCount(value, name, 1, 99);
        } else if (name == "--cases") {
          options.office.cases = ParseCount(value, name, 20, 1000000);
        } else {
          throw UsageError("unknown option " + std::string(name));
        }
      });
  if (!run) return std::nullopt;
  if (options.pid == 0) throw UsageError("--pid is required");
  const char* password = std::getenv("QMX_SOAK_USER_PASSWORD");
  if (!password || !*password) throw UsageError("QMX_SOAK_USER_PASSWORD is not set");
  options.office.password = password;
  return options;
}

ProcessSample Sample(const Options& options, std::string when) {
  return {std::move(when), soak::ReadProcessFigures(options.pid)};
}

// Every client works until `end`, finishing the task it is in.
soak::OperationTally RunClients(const Options& options, Clock::time_point end) {
  std::mutex mutex;
  soak::OperationTally all;
  std::vector<std::thread> threads;
  for (int number = 1; number <= options.clients; ++number) {
    threads.emplace_back([&, number] {
      soak::SoakClient client(options.host, options.port);
      soak::DeskUser user(number, options.office, client);
      while (Clock::now() < end) user.DoSomething();
      std::lock_guard lock(mutex);
      all.Join(client.Tally());
    });
  }
  for (std::thread& thread : threads) thread.join();
  return all;
}

struct SoakFigures {
  soak::OperationTally tally;
  double seconds = 0;                  // from the clients' start until the last has finished
  std::vector<ProcessSample> samples;  // at start, after the warm-up, at the end
};

SoakFigures Soak(const Options& options) {
  SoakFigures figures;
  figures.samples.push_back(Sample(options, "at start"));
  const Clock::time_point start = Clock::now();
  const std::chrono::seconds length(options.seconds);
  const std::chrono::seconds warm_up = std::min(kWarmUp, length / 2);
  std::thread clients([&] { figures.tally = RunClients(options, start + length); });
  std::this_thread::sleep_until(start + warm_up);
  figures.samples.push_back(Sample(options, "after " + std::to_string(warm_up.count()) + " s"));
  clients.join();
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(kSettle);
  figures.samples.push_back(Sample(options, "at end"));
  return figures;
}

int Run(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> parsed = bench::ParseOrExplain(
      "bench_soak", kUsage, [&] { return ParseArguments(argc, argv); }, exit_code);
  if (!parsed) return exit_code;
  const Options& options = *parsed;
  soak::SoakClient setup(options.host, options.port);
  soak::PrepareOffice(options.office, setup);
  const std::filesystem::path temp = soak::InstallationTemp(options.pid);

  std::cout << "DsQMX " << options.host << ":" << options.port << ", process " << options.pid
            << "; " << options.clients << " clients for " << options.seconds << " s; "
            << options.office.users << " users, " << options.office.cases << " cases, "
            << options.office.clients << " client entries\n\n";
  const SoakFigures figures = Soak(options);
  const std::uint64_t errors = soak::PrintOperations(figures.tally, figures.seconds);
  const bool steady =
      soak::PrintProcess(figures.samples, std::chrono::seconds(options.seconds) >= 2 * kWarmUp);
  soak::PrintTempFiles(temp);
  const bool passed = errors == 0 && steady;
  std::cout << "\n"
            << (passed ? "passed" : "FAILED") << ": " << errors << " errors"
            << (steady ? "" : ", VmRSS grew or the process is gone") << '\n';
  return passed ? 0 : 1;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::bench::RunProgram("bench_soak", qmx::Run, argc, argv);
}
