// The cost of one _JudgDataChange in DsQMX: the recomputation of every
// case's next hearing date, over an office database filled with many cases,
// each with a past hearing and two to come. Prints the p50 and p95 time of
// one call and the CPU time that DsQMX and MariaDB spend on it, and what one
// hour of calls once a second (3,600 calls) would cost.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench_text.h"
#include "common/codepage.h"
#include "common/day_number.h"
#include "dsqmx_options.h"
#include "office_fill.h"
#include "percentile.h"
#include "side_by_side.h"
#include "sql/mysql_session.h"

namespace qmx {
namespace {

using bench::Fixed;
using bench::ParseCount;

using Clock = std::chrono::steady_clock;

constexpr std::string_view kUsage =
    "usage: bench_judg_data_change [--port P] [--cases N] [--requests N] [--cpu-pid PID]...\n"
    "Fills the office database dataqmb (through the local account of the settings\n"
    "file; its password from the environment variable QMX_BENCH_MYSQL_PASSWORD)\n"
    "with N cases (default 50000), each with a past hearing and two to come, and\n"
    "times _JudgDataChange through DsQMX on port P (default the setting DsPort)\n"
    "--requests times (default 30) after one first call. The CPU time is that of\n"
    "the processes named with --cpu-pid (DsQMX and the MariaDB server).\n";

constexpr int kCallsPerHour = 3600;

struct Options {
  int port = 0;
  int cases = 50000;
  int requests = 30;
  std::vector<int> cpu_pids;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  const bool run = bench::ForEachDsQmxOption(
      argc, argv, options.port, [&](std::string_view name, std::string_view value) {
        if (name == "--cases") {
          options.cases = ParseCount(value, name, 1, 10000000);
        } else if (name == "--requests") {
          options.requests = ParseCount(value, name, 1, 100000);
        } else if (name == "--cpu-pid") {
          options.cpu_pids.push_back(ParseCount(value, name, 1, 1 << 30));
        } else {
          return false;
        }
        return true;
      });
  if (!run) return std::nullopt;
  return options;
}

// User and system CPU seconds of process `pid` with all its threads, from
// /proc/<pid>/stat (fields 14 and 15, in the kernel's USER_HZ of 100 per
// second on x86-64 and arm64).
double CpuSeconds(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) throw std::runtime_error("no process " + std::to_string(pid));
  std::istringstream fields(stat.substr(name_end + 2));
  std::string field;
  double ticks = 0;
  // After the name: field 3 (state) onwards; utime and stime are the 12th and 13th.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index >= 14) ticks += std::stod(field);
  }
  return ticks / 100.0;
}

double CpuSeconds(const std::vector<int>& pids) {
  double seconds = 0;
  for (int pid : pids) seconds += CpuSeconds(pid);
  return seconds;
}

// Two hearings to come for every filled case, spread over the next year,
// so that the recomputation has a next date to write for each.
void AddComingHearings(MySqlSession& session) {
  const std::string today = TodayText();
  const std::string content = Ko("변론기일");
  const std::string kind = Ko("변론");
  for (const int offset : {0, 30}) {
    const SqlParam params[] = {SqlParam::Text("F" + std::to_string(offset) + "-"),
                               SqlParam::Text(today),
                               SqlParam::Integer(offset + 1),
                               SqlParam::Text(content),
                               SqlParam::Text(kind),
                               SqlParam::Text(today),
                               SqlParam::Text(today)};
    session.Execute(
        "insert into tbl_judg_fixed (judg_key, suit_key, judg_date, judg_time, judg_content, "
        "judg_kind, write_date, edit_date) "
        "select concat(?, suit_key), suit_key, date_format(date_add(?, interval "
        "(cast(substring(suit_key, 2) as unsigned) % 365) + ? day), '%Y-%m-%d'), '1000', ?, ?, "
        "?, ? from tbl_suits",
        params);
  }
}

double CallMs(int port) {
  const Clock::time_point start = Clock::now();
  bench::DsQmxCall(port, "JudgDataChange", "JudgDataChange", FieldList());
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Run(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> parsed = bench::ParseOrExplain(
      "bench_judg_data_change", kUsage, [&] { return ParseArguments(argc, argv); }, exit_code);
  if (!parsed) return exit_code;
  const Options& options = *parsed;
  {
    MySqlSession session;
    session.Connect(bench::LocalTarget());
    const Clock::time_point start = Clock::now();
    bench::FillCases(session, options.cases);
    AddComingHearings(session);
    std::cout << "filled " << options.cases << " cases with 3 hearings each in "
              << Fixed(std::chrono::duration<double>(Clock::now() - start).count(), 1) << " s\n";
  }

  // The first call writes every next date; the calls after it find them
  // written, as the calls of one hour do.
  std::cout << "first call: " << Fixed(CallMs(options.port), 1) << " ms\n";
  const double cpu_before = CpuSeconds(options.cpu_pids);
  std::vector<double> times;
  for (int i = 0; i < options.requests; ++i) times.push_back(CallMs(options.port));
  const double cpu_per_call = (CpuSeconds(options.cpu_pids) - cpu_before) / options.requests;
  std::sort(times.begin(), times.end());

  std::cout << "DsQMX on port " << options.port << ", " << options.requests << " calls\n"
            << "  p50 " << Fixed(bench::Percentile(times, 0.5), 1) << " ms, p95 "
            << Fixed(bench::Percentile(times, 0.95), 1) << " ms per call\n";
  if (!options.cpu_pids.empty()) {
    std::cout << "  CPU (DsQMX and MariaDB) " << Fixed(cpu_per_call * 1000, 1)
              << " ms per call; once a second for an hour: "
              << Fixed(cpu_per_call * kCallsPerHour, 0) << " CPU seconds\n";
  }
  std::cout << "  wall time of an hour's " << kCallsPerHour << " calls one after the other: "
            << Fixed(bench::Percentile(times, 0.5) * kCallsPerHour / 1000, 0) << " s\n";
  return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::bench::RunProgram("bench_judg_data_change", qmx::Run, argc, argv);
}
