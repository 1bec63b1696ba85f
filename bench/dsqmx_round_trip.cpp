// Round trips of the request DBUse getAllUserMdb to a running DsQMX, each on
// a new TCP connection as the desktop clients make them, with 1 and with N
// concurrent clients; beside them, in the same run, two floors sent straight
// through MariaDB Connector/C: the same SELECT on a new session per request
// and on one kept session per client. Prints p50, p99 and throughput, and
// the ratios of DsQMX to each floor.
#include <mysql.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_text.h"
#include "common/codepage.h"
#include "common/db_client.h"
#include "common/field_list.h"
#include "common/rec_class.h"
#include "common/server_settings.h"
#include "percentile.h"

namespace qmx {
namespace {

using bench::Fixed;
using bench::Padded;
using bench::ParseCount;
using bench::UsageError;

using Clock = std::chrono::steady_clock;

// DsQmxRequest sends this pair as the command and the operation, and kProc serves a second time as
// the status that a good reply must carry.
constexpr std::string_view kCmd = "DBUse";
constexpr std::string_view kProc = "getAllUserMdb";
// The floors are comparable with DsQMX as long as this reads the rows that the request named by
// kProc reads, so the two change together.
constexpr const char* kFloorQuery = "SELECT * FROM tbl_user";

constexpr std::string_view kUsage =
    "usage: bench_dsqmx_round_trip [options]\n"
    "Measures DBUse getAllUserMdb against a running DsQMX, each request on a new\n"
    "TCP connection, with 1 and with --clients concurrent clients; next to it the\n"
    "floors \"SELECT * FROM tbl_user\" through MariaDB Connector/C on a new session\n"
    "per request (connect, set names euckr, query, close) and on one kept session.\n"
    "  --clients N        concurrent clients of the second round (default 16)\n"
    "  --requests N       requests per round, shared by its clients (default 500)\n"
    "  --host H           DsQMX's address (env QMX_BENCH_HOST; default 127.0.0.1)\n"
    "  --port P           its port (env QMX_BENCH_PORT; default the setting DsPort)\n"
    "  --field name=value a field of the request (UTF-8), repeatable; env\n"
    "                     QMX_BENCH_FIELDS holds more, one name=value a line\n"
    "                     (default none: the local account and database dataqmb)\n"
    "  --mysql-host H     MySQL server of the floors (default the setting MySqlHost;\n"
    "                     \"localhost\" means the unix socket)\n"
    "  --mysql-port P     (default the setting MySqlPort)\n"
    "  --mysql-socket S   (default the setting MySqlSocket, else the library's)\n"
    "  --mysql-user U     (default the setting LocalUser)\n"
    "  --db NAME          database of the floors (default dataqmb)\n"
    "The floors' password comes from the environment variable\n"
    "QMX_BENCH_MYSQL_PASSWORD, never from the command line.\n";

// Where the two floors connect and as whom. DefaultOptions overwrites the host, port, socket, user
// and password from the settings and the environment, so of the initial values here just the
// database name stands until the command line is read.
struct MySqlOptions {
  std::string host;
  unsigned port = 3306;
  std::string socket;
  std::string user;
  std::string password;
  std::string database = "dataqmb";
};

// Run keeps one of these for the whole measurement, and the request makers of all client threads
// are built from it. Port 0 is a placeholder that DefaultOptions replaces.
struct Options {
  int clients = 16;
  int requests = 500;
  std::string host = "127.0.0.1";
  int port = 0;
  FieldList fields;
  MySqlOptions mysql;
};

// ---- options -----------------------------------------------------------------

void AddField(FieldList& fields, std::string_view utf8) {
  // The first equals sign splits, so "a=b=c" gives the name "a" and the value "b=c". "x=" is a
  // valid empty value, while "=x" is refused for want of a name. Searching bytes is sound because
  // UTF-8 uses no ASCII byte inside a longer character.
  const size_t equals = utf8.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    throw UsageError("\"" + std::string(utf8) + "\" is not name=value");
  }
  // The request travels in code page 949, so both halves are converted here, once, and the timed
  // requests do no conversion of their own.
  fields.Set(Utf8ToCp949(utf8.substr(0, equals)), Utf8ToCp949(utf8.substr(equals + 1)));
}

// Treats an unset variable and an empty one alike, which lets callers test just for the empty
// string.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The values that hold before the command line is read: built-in defaults and settings, with the
// environment laid over them where it has a say. ParseArguments then overwrites them option by
// option, so an option wins over its variable. It is called within the function given to
// ParseOrExplain, so a UsageError about a variable takes the same way out as one about an option.
Options DefaultOptions() {
  Options options;
  if (std::string host = Environment("QMX_BENCH_HOST"); !host.empty()) options.host = host;
  const std::string port = Environment("QMX_BENCH_PORT");
  // The configured port is looked up just when the variable is empty; a given one must pass the
  // same range check as --port.
  options.port =
      port.empty() ? RecClass().DbServerPort() : ParseCount(port, "QMX_BENCH_PORT", 1, 65535);
  std::istringstream lines(Environment("QMX_BENCH_FIELDS"));
  for (std::string line; std::getline(lines, line);) {
    // Blank lines are skipped because AddField would refuse them as not being name=value.
    if (!line.empty()) AddField(options.fields, line);
  }
  const ServerSettings settings = LoadServerSettings();
  options.mysql.host = settings.mysql_host;
  options.mysql.port = static_cast<unsigned>(settings.mysql_port);
  options.mysql.socket = settings.mysql_socket;
  options.mysql.user = settings.local_user;
  // The password has no option in ParseArguments, since a command line can be read by other users
  // of the machine in its process list.
  options.mysql.password = Environment("QMX_BENCH_MYSQL_PASSWORD");
  return options;
}

// Returns nothing when --help was asked for.
std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options = DefaultOptions();
  const bool run =
      bench::ForEachOption(argc, argv, [&](std::string_view name, std::string_view value) {
        // The upper limits on --clients and --requests also keep the shared counter in Measure
        // within an int: it goes at most to 10000000 + 1024.
        if (name == "--clients") {
          options.clients = ParseCount(value, name, 1, 1024);
        } else if (name == "--requests") {
          options.requests = ParseCount(value, name, 1, 10000000);
        } else if (name == "--host") {
          options.host = value;
        } else if (name == "--port") {
          options.port = ParseCount(value, name, 1, 65535);
        } else if (name == "--field") {
          // Fields from the command line join those already taken from QMX_BENCH_FIELDS; the list
          // is not started afresh.
          AddField(options.fields, value);
        } else if (name == "--mysql-host") {
          options.mysql.host = value;
        } else if (name == "--mysql-port") {
          options.mysql.port = static_cast<unsigned>(ParseCount(value, name, 1, 65535));
        } else if (name == "--mysql-socket") {
          options.mysql.socket = value;
        } else if (name == "--mysql-user") {
          options.mysql.user = value;
        } else if (name == "--db") {
          options.mysql.database = value;
        } else {
          throw UsageError("unknown option " + std::string(name));
        }
      });
  if (!run) return std::nullopt;
  // As DsQMX's sessions do: "localhost" in any case means the unix socket,
  // which the client library knows only in lower case.
  if (EqualsIgnoreAsciiCase(options.mysql.host, "localhost")) options.mysql.host = "localhost";
  return options;
}

// ---- the ways of making one request --------------------------------------------

// One client's way of making a request; each client thread has its own.
class RequestMaker {
 public:
  virtual ~RequestMaker() = default;
  // Empty on success, else why it failed.
  virtual std::string MakeRequest() = 0;
};

using MakerFactory = std::function<std::unique_ptr<RequestMaker>()>;

class DsQmxRequest : public RequestMaker {
 public:
  // The request, with its fields as text, is put together once here. The factory runs before the
  // clock starts, so this work is left out of the latencies.
  explicit DsQmxRequest(const Options& options)
      : client_(options.host, options.port),
        request_{std::string(kCmd), std::string(kProc), options.fields.Text(), ""} {}

  std::string MakeRequest() override {
    const DbReply reply = client_.Exchange(request_);
    if (reply.outcome != DbOutcome::kReply) return reply.error;
    // An exchange can succeed while the operation fails; a reply counts as a success when its
    // status repeats the operation's name. Without this check, quick error replies would pass for
    // good latencies.
    if (reply.status != kProc) return "reply status " + reply.status;
    return {};
  }

 private:
  DbClient client_;
  DbRequest request_;
};

// Owns one client handle from mysql_init to mysql_close. Open has to succeed before Select is
// called, and an object belongs to one thread, as the library does not allow one connection to run
// queries from several at once.
class MySqlConnection {
 public:
  MySqlConnection() : handle_(mysql_init(nullptr)) {}
  ~MySqlConnection() { mysql_close(handle_); }
  // A copy would close the same handle a second time.
  MySqlConnection(const MySqlConnection&) = delete;
  MySqlConnection& operator=(const MySqlConnection&) = delete;

  // Empty once connected with "set names euckr" run, as DsQMX's sessions are.
  std::string Open(const MySqlOptions& options) {
    if (!handle_) return "mysql_init failed";
    const MySqlOptions& o = options;
    // An empty socket setting is passed as null, which makes the library use its own default path.
    // "set names" runs only if the connection was made, and either failure leaves its text in the
    // handle. That text is copied into the returned string, so it outlives the connection.
    if (!mysql_real_connect(handle_, o.host.c_str(), o.user.c_str(), o.password.c_str(),
                            o.database.c_str(), o.port,
                            o.socket.empty() ? nullptr : o.socket.c_str(), 0) ||
        mysql_query(handle_, "set names euckr") != 0) {
      return mysql_error(handle_);
    }
    return {};
  }

  // Runs the floor's query and fetches every row, as DsQMX does.
  std::string Select() {
    if (mysql_query(handle_, kFloorQuery) != 0) return mysql_error(handle_);
    // Brings the whole result to the client at once, so the transfer falls within the measured
    // time and the connection is free for the next query. For a SELECT, a null result means an
    // error and not an empty table.
    MYSQL_RES* result = mysql_store_result(handle_);
    if (!result) return mysql_error(handle_);
    while (mysql_fetch_row(result)) {
    }
    mysql_free_result(result);
    return {};
  }

 private:
  MYSQL* handle_;
};

// The floor that pays for connecting each time. It keeps a reference to the options, which
// therefore must outlive it; Run holds them until all threads have been joined.
class NewSessionRequest : public RequestMaker {
 public:
  explicit NewSessionRequest(const MySqlOptions& options) : options_(options) {}

  std::string MakeRequest() override {
    // Being local, the connection is closed before MakeRequest returns, so connecting, "set
    // names", the query and closing all count towards the latency.
    MySqlConnection connection;
    std::string error = connection.Open(options_);
    return error.empty() ? connection.Select() : error;
  }

 private:
  const MySqlOptions& options_;
};

// The floor without connection cost: the session opens in the constructor, before Measure starts
// its clock. connection_ must stay declared ahead of open_error_, because members are initialised
// in that order and the second is computed from the first.
class KeptSessionRequest : public RequestMaker {
 public:
  explicit KeptSessionRequest(const MySqlOptions& options)
      : open_error_(connection_.Open(options)) {}

  std::string MakeRequest() override {
    // A session that did not open makes each of its requests fail with the same text, so the
    // trouble shows up in the failure count and the thread still reaches the latch.
    return open_error_.empty() ? connection_.Select() : open_error_;
  }

 private:
  MySqlConnection connection_;
  std::string open_error_;
};

// ---- measuring -------------------------------------------------------------------

struct Figures {
  int succeeded = 0;
  int failed = 0;
  std::string first_error;
  std::vector<double> latencies_ms;  // of the requests that succeeded, sorted
  // Wall time of the whole round, failed requests included, whereas PerSecond counts successes
  // alone: 500 requests with 100 failures in 2 seconds give 200 a second.
  double seconds = 0;

  double Percentile(double fraction) const { return bench::Percentile(latencies_ms, fraction); }
  double PerSecond() const { return seconds > 0 ? succeeded / seconds : 0; }
};

// `clients` threads share `requests` requests; the clock starts once every
// client has set itself up (a kept session is open before it).
Figures Measure(int clients, int requests, const MakerFactory& factory) {
  // Hands out the requests: a client takes the next number when it is free, so a fast client makes
  // more of them than a slow one. Each thread draws one number too many and stops there.
  std::atomic<int> next = 0;
  // One place for each client and one for this thread, which is what lets it read the clock when
  // all are ready.
  std::latch ready(clients + 1);
  std::mutex mutex;
  Figures figures;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] {
      // Made inside the thread, so that each client has a maker to itself and none of them needs
      // locking.
      const std::unique_ptr<RequestMaker> maker = factory();
      std::vector<double> latencies;
      int failed = 0;
      std::string first_error;
      // Everything above is setup and stays outside the timing. A client that left before this
      // line would keep all the others waiting.
      ready.arrive_and_wait();
      while (next++ < requests) {
        const Clock::time_point start = Clock::now();
        std::string error = maker->MakeRequest();
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        // Latencies of failed requests are dropped, as a quickly refused connection would
        // otherwise improve the percentiles.
        if (error.empty()) {
          latencies.push_back(took.count());
        } else if (++failed == 1) {
          first_error = std::move(error);
        }
      }
      // Results are gathered in thread-local variables and merged once at the end, so clients do
      // not contend for the mutex between requests. The error kept is that of the first failing
      // client to get here, not necessarily the earliest one.
      std::lock_guard lock(mutex);
      figures.latencies_ms.insert(figures.latencies_ms.end(), latencies.begin(), latencies.end());
      figures.failed += failed;
      if (figures.first_error.empty()) figures.first_error = first_error;
    });
  }
  ready.arrive_and_wait();
  const Clock::time_point start = Clock::now();
  // The threads refer to this function's locals, so all must be joined before it returns; after
  // that the figures can be read without the mutex.
  for (std::thread& thread : threads) thread.join();
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.succeeded = static_cast<int>(figures.latencies_ms.size());
  // Percentile is given sorted latencies, and the merge above leaves them in order of client.
  std::sort(figures.latencies_ms.begin(), figures.latencies_ms.end());
  return figures;
}

void PrintFigures(std::string_view name, int clients, const Figures& figures) {
  std::string line = std::string(name);
  // The widths 34, 7, 10, 10 and 10 match the heading that Run prints; a longer name would be cut
  // off at 34 characters.
  line.resize(34, ' ');
  line += Padded(std::to_string(clients), 7) + Padded(Fixed(figures.Percentile(0.50), 2), 10) +
          Padded(Fixed(figures.Percentile(0.99), 2), 10) +
          Padded(Fixed(figures.PerSecond(), 0), 10);
  if (figures.failed > 0) {
    line += "   " + std::to_string(figures.failed) + " failed: " + figures.first_error;
  }
  std::cout << line << '\n';
}

// Gives "n/a" when either side is zero, as after a round in which no request succeeded. Otherwise
// 3.0 against 1.5 gives "x2.00".
std::string Ratio(double ours, double floor) {
  return floor > 0 && ours > 0 ? "x" + Fixed(ours / floor, 2) : "n/a";
}

// How DsQMX compares with one floor: latency as a multiple of the floor's,
// throughput as a fraction of it.
void PrintRatios(std::string_view floor_name, int clients, const Figures& dsqmx,
                 const Figures& floor) {
  // The ratios read in opposite directions: above x1 means DsQMX is slower for p50 and p99, but
  // faster for throughput.
  std::cout << "  " << clients << (clients == 1 ? " client,  " : " clients, ") << "vs "
            << floor_name << ": p50 " << Ratio(dsqmx.Percentile(0.50), floor.Percentile(0.50))
            << ", p99 " << Ratio(dsqmx.Percentile(0.99), floor.Percentile(0.99)) << ", throughput "
            << Ratio(dsqmx.PerSecond(), floor.PerSecond()) << '\n';
}

int Run(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> parsed = bench::ParseOrExplain(
      "bench_dsqmx_round_trip", kUsage, [&] { return ParseArguments(argc, argv); }, exit_code);
  if (!parsed) return exit_code;
  const Options& options = *parsed;
  // Has to happen before any client thread exists: otherwise the first mysql_init would start the
  // library itself, and that is not thread-safe.
  if (mysql_library_init(0, nullptr, nullptr) != 0) {
    std::cerr << "bench_dsqmx_round_trip: the MySQL client library did not start\n";
    return 1;
  }

  const MakerFactory dsqmx = [&] { return std::make_unique<DsQmxRequest>(options); };
  const MakerFactory new_session = [&] {
    return std::make_unique<NewSessionRequest>(options.mysql);
  };
  const MakerFactory kept_session = [&] {
    return std::make_unique<KeptSessionRequest>(options.mysql);
  };

  std::cout << "DsQMX " << options.host << ":" << options.port << ", " << kCmd << " " << kProc
            << "; floors on " << options.mysql.host << ":" << options.mysql.port << " as "
            << options.mysql.user << ", database " << options.mysql.database << "; "
            << options.requests << " requests a round\n\n"
            << "                                  clients    p50 ms    p99 ms     req/s\n";
  // With --clients 1 the second round would repeat the first, so it is left out.
  std::vector<int> rounds = {1};
  if (options.clients > 1) rounds.push_back(options.clients);
  struct Round {
    int clients;
    Figures dsqmx, new_session, kept_session;
  };
  std::vector<Round> results;
  for (int clients : rounds) {
    // The reference is good for this pass of the loop only, since the next emplace_back may move
    // the elements.
    Round& round = results.emplace_back(Round{clients, {}, {}, {}});
    round.dsqmx = Measure(clients, options.requests, dsqmx);
    PrintFigures("DsQMX, new TCP connection each", clients, round.dsqmx);
    round.new_session = Measure(clients, options.requests, new_session);
    PrintFigures("MySQL, new session each", clients, round.new_session);
    round.kept_session = Measure(clients, options.requests, kept_session);
    PrintFigures("MySQL, one kept session", clients, round.kept_session);
  }
  std::cout << "\nDsQMX divided by each floor:\n";
  for (const Round& round : results) {
    PrintRatios("new session", round.clients, round.dsqmx, round.new_session);
    PrintRatios("kept session", round.clients, round.dsqmx, round.kept_session);
  }
  // By now Measure has joined its threads, and their makers have closed their connections, which
  // must come before the library is shut down.
  mysql_library_end();
  return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::bench::RunProgram("bench_dsqmx_round_trip", qmx::Run, argc, argv);
}
