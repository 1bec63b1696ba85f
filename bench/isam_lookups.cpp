// The reference lookups that clients make most, through a running DsQMX over
// TCP, against a store of about 20,000 address codes and the courts of many
// locations: _getAddr with and without a city, and _getbValue. Beside each,
// in the same run, the same SELECT on the store file directly. Prints the
// p50 of each and the ratio; then where the time goes: each operation run in
// this process by the same handler class, and the round trip of a request
// that does no work, which bounds from below what any request through DsQMX
// costs.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench_text.h"
#include "common/codepage.h"
#include "common/db_client.h"
#include "common/field_list.h"
#include "dbserver/runner/db_use_isam.h"
#include "dbserver/runner/server_context.h"
#include "office/isam_tables.h"
#include "percentile.h"
#include "side_by_side.h"
#include "sql/isam_store.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

using bench::Fixed;
using bench::ParseCount;
using bench::PrintSideBySide;
using bench::RowCounter;
using bench::SideBySide;
using bench::UsageError;

using Clock = std::chrono::steady_clock;

constexpr std::string_view kUsage =
    "usage: bench_isam_lookups --store FILE (--fill | --port P [--requests N])\n"
    "--fill makes the reference tables in the store FILE and fills them with 20000\n"
    "address codes and the courts and prosecutors' offices of 60 locations, before\n"
    "DsQMX opens it. Otherwise times, through DsQMX on port P, _getAddr of a city\n"
    "and village, _getAddr of a village everywhere and _getbValue of one location,\n"
    "each --requests times (default 200), against the same SELECT on FILE.\n";

// With 2000 village names this gives ten rows for a village. Those rows lie 2000 apart, and 2000 %
// 17 is 11, so they fall in ten different cities and a city together with a village picks out a
// single row. Changing any of the three counts can change how many rows the lookups return.
constexpr int kAddresses = 20000;
// Each village name stands in this many places, as common names do.
constexpr int kVillages = 2000;
constexpr int kLocations = 60;
// With 60 locations this makes 300 rows in each of tbl_qmb_scourt and tbl_qmb_spo, five of them
// for any one location.
constexpr int kOfficesPerLocation = 5;

constexpr const char* kCities[] = {
    "서울특별시", "부산광역시",     "대구광역시", "인천광역시", "광주광역시",    "대전광역시",
    "울산광역시", "세종특별자치시", "경기도",     "강원도",     "충청북도",      "충청남도",
    "전라북도",   "전라남도",       "경상북도",   "경상남도",   "제주특별자치도"};
// Taken from the array, so adding a city needs no other edit here, though it shifts which cities
// share a village name.
constexpr int kCityCount = static_cast<int>(std::size(kCities));

// Port 0 stands for "not given", which works because --port accepts nothing below 1.
struct Options {
  std::filesystem::path store;
  bool fill = false;
  int port = 0;
  int requests = 200;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  // The list after the callback names the options that stand alone; --fill is the one option here
  // without a value.
  const bool run = bench::ForEachOption(argc, argv,
                                        [&](std::string_view name, std::string_view value) {
                                          if (name == "--fill") {
                                            options.fill = true;
                                          } else if (name == "--store") {
                                            options.store = value;
                                          } else if (name == "--port") {
                                            options.port = ParseCount(value, name, 1, 65535);
                                          } else if (name == "--requests") {
                                            options.requests = ParseCount(value, name, 1, 100000);
                                          } else {
                                            throw UsageError("unknown option " + std::string(name));
                                          }
                                        },
                                        {"--fill"});
  // The checks for required options come after this return, so asking for help needs neither
  // --store nor --port.
  if (!run) return std::nullopt;
  if (options.store.empty()) throw UsageError("--store is required");
  if (!options.fill && options.port == 0) throw UsageError("--fill or --port is required");
  return options;
}

// ---- filling ---------------------------------------------------------------------

std::string City(int i) {
  return Ko(kCities[i % kCityCount]);
}
// The name repeats after 2000 addresses: numbers 7, 2007 and 10007 all get the village with 7 in
// its name.
std::string Village(int i) {
  return Ko("백현") + std::to_string(i % kVillages) + Ko("리");
}

void FillAddresses(IsamStore& store) {
  for (int i = 0; i < kAddresses; ++i) {
    // Codes run from 1100000000 to 1101999900 in steps of 100, so they are all different and all
    // ten digits long.
    std::string code = std::to_string(1100000000LL + i * 100LL);
    // The columns change at different speeds: the city with each row, the district after 17 rows
    // and the next column after 97. Row 10007 gets city 11, counted from 0, then 588 % 40 = 28,
    // then 103, and village 7.
    const SqlParam params[] = {SqlParam::Text(code), SqlParam::Text(City(i)),
                               SqlParam::Text(Ko("구") + std::to_string(i / kCityCount % 40)),
                               SqlParam::Text(Ko("동") + std::to_string(i / 97 % 300)),
                               SqlParam::Text(Village(i))};
    store.Execute(
        "insert into tbl_qmb_addrcode (code, city, gugun, dong, lee) values (?, ?, ?, ?, ?)",
        params);
  }
}

// Writes a court and a prosecutors' office for each pair of location and number, into two tables
// with the same columns. The pair stands in the names, such as "30-2", which keeps them distinct
// within a table.
void FillOffices(IsamStore& store) {
  for (int location = 1; location <= kLocations; ++location) {
    for (int office = 1; office <= kOfficesPerLocation; ++office) {
      const std::string number = std::to_string(location) + "-" + std::to_string(office);
      // The location is stored as text, the same form in which Lookups passes it to the query.
      const SqlParam court[] = {SqlParam::Text(std::to_string(location)),
                                SqlParam::Text(Ko("지방법원 ") + number),
                                SqlParam::Text(Ko("법원 ") + number)};
      store.Execute(
          "insert into tbl_qmb_scourt (ctrl_loc, control_suit, b_text, b_value) "
          "values (?, ?, 'b', ?)",
          court);
      const SqlParam office_row[] = {SqlParam::Text(std::to_string(location)),
                                     SqlParam::Text(Ko("지방검찰청 ") + number),
                                     SqlParam::Text(Ko("검찰청 ") + number)};
      store.Execute(
          "insert into tbl_qmb_spo (ctrl_loc, control_suit, b_text, b_value) "
          "values (?, ?, 'b', ?)",
          office_row);
    }
  }
}

// Can be run again on the same file: the tables are emptied first, so the row counts stay as the
// constants say. The time printed covers opening the store, making the tables and the commit too.
void Fill(const std::filesystem::path& file) {
  const Clock::time_point start = Clock::now();
  IsamStore store(file, IsamOpen::kCreate);
  CreateReferenceTables(store);
  // One transaction spans the deletes and the 20600 inserts, which avoids a commit for each row.
  // Commit has to come after both fill functions.
  IsamTransaction transaction(store);
  store.Execute("delete from tbl_qmb_addrcode");
  store.Execute("delete from tbl_qmb_scourt");
  store.Execute("delete from tbl_qmb_spo");
  FillAddresses(store);
  FillOffices(store);
  transaction.Commit();
  std::cout << "filled " << kAddresses << " address codes and " << kLocations * kOfficesPerLocation
            << " courts and offices in "
            << Fixed(std::chrono::duration<double>(Clock::now() - start).count(), 1) << " s\n";
}

// ---- measuring -------------------------------------------------------------------

// The reply of one DBUseIsam request; throws unless it answers `status`.
qmx::DbReply IsamCall(int port, std::string_view proc, std::string_view status,
                      const FieldList& fields) {
  // Each call makes its own client, so the cost of setting one up is part of what is timed. The
  // limit of 60 seconds leaves ample room for a slow reply without letting the benchmark hang on a
  // silent server.
  DbClient client("127.0.0.1", port, {.time_limit = std::chrono::seconds(60)});
  qmx::DbReply reply = client.Exchange({"DBUseIsam", std::string(proc), fields.Text(), ""});
  // The caller names the status it expects, which may be an error status, as in PrintBreakdown.
  // Anything else throws and ends the run, so wrong replies do not slip into the timings.
  if (reply.outcome != DbOutcome::kReply || reply.status != status) {
    throw std::runtime_error(std::string(proc) + ": " +
                             (reply.error.empty() ? "status " + reply.status : reply.error));
  }
  return reply;
}

// One lookup as DsQMX answers it and as the same SELECT reads it.
struct Lookup {
  // sql and params have to select what the operation proc selects for the same fields; if the
  // handler's query changes, this one must follow, or the comparison loses its meaning.
  std::string name;
  std::string proc;
  FieldList fields;
  SqlText sql;
  std::vector<SqlParam> params;
};

std::vector<Lookup> Lookups() {
  // A place in the middle of the codes, whose village name other cities share.
  const int place = kAddresses / 2 + 7;
  const std::string city = City(place);
  const std::string lee = Village(place);
  // Location 30 of 60. The three lookups thus find one address, ten addresses and five courts.
  const std::string location = std::to_string(kLocations / 2);
  FieldList both;
  both.Set("city", city);
  both.Set("lee", lee);
  FieldList village;
  village.Set("lee", lee);
  FieldList courts;
  courts.Set("loc_kind", "CI");
  courts.Set("ctrl_loc", location);
  return {
      {"_getAddr, city and village",
       "getAddr",
       both,
       "select code, city, gugun, dong, lee from tbl_qmb_addrcode where city = ? and lee = ? "
       "order by rowid",
       {SqlParam::Text(city), SqlParam::Text(lee)}},
      {"_getAddr, village everywhere",
       "getAddr",
       village,
       "select city, gugun, dong, lee from tbl_qmb_addrcode where lee = ? order by rowid",
       {SqlParam::Text(lee)}},
      {"_getbValue, courts of a location",
       "getbValue",
       courts,
       "select control_suit, b_value from tbl_qmb_scourt where ctrl_loc = ? order by rowid",
       {SqlParam::Text(location)}},
  };
}

// The bytes of the result and the reply text together.
size_t ReplySize(int port, const Lookup& lookup) {
  // The operation's name is passed twice: as the one to run and as the status that marks success.
  const qmx::DbReply reply = IsamCall(port, lookup.proc, lookup.proc, lookup.fields);
  return reply.result_file.size() + reply.text.size();
}

// Returns a number of rows where ReplySize returns bytes, so the two results show that something
// was read but are not to be compared with each other.
size_t StoreRows(IsamStore& store, const Lookup& lookup) {
  RowCounter counter;
  store.Query(lookup.sql, lookup.params, counter);
  return counter.rows;
}

std::vector<SideBySide> Measurements(int port, IsamStore& store,
                                     const std::vector<Lookup>& lookups) {
  std::vector<SideBySide> measurements;
  for (const Lookup& lookup : lookups) {
    // The functions hold references to the store and to elements of lookups, so both must outlive
    // the returned vector and lookups must not grow meanwhile. Run keeps them as named locals for
    // that reason; a temporary list would leave the references dangling.
    measurements.push_back({lookup.name, [port, &lookup] { return ReplySize(port, lookup); },
                            [&store, &lookup] { return StoreRows(store, lookup); }});
  }
  return measurements;
}

// Runs the work one call after another and times each call by itself. The times are sorted because
// Percentile is given ordered values. An exception from the work passes straight through, so a
// failed call yields no figure.
double P50Ms(int requests, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < requests; ++i) {
    const Clock::time_point start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return bench::Percentile(times, 0.5);
}

// Where the time through DsQMX goes: the operation itself, run here on the
// same store by the same handler class, and the round trip of a request
// that reaches the family and finds no operation.
void PrintBreakdown(int port, IsamStore& store, const std::vector<Lookup>& lookups, int requests) {
  // A context of the server's own type with just the temporary folder and the store filled in. It
  // borrows the store, which stays Run's.
  DbServerContext context;
  context.temp_folder = std::filesystem::temp_directory_path();
  context.isam = &store;
  std::cout << "\nthe operation alone, in this process, p50 in ms:\n";
  for (const Lookup& lookup : lookups) {
    // Built outside the timed function, so that turning the fields into text is not counted as
    // part of the operation.
    const std::string request = lookup.fields.Text();
    const double ms = P50Ms(requests, [&] {
      // A new handler for each run, so its construction is timed too and no reply state carries
      // over from the run before.
      TDBUseIsam handler(context);
      RunOperation(handler, lookup.proc, request);
      if (handler.ReplyStatus != lookup.proc) throw std::runtime_error(lookup.proc + " failed");
    });
    std::string line = "  " + lookup.name;
    line.resize(36, ' ');
    std::cout << line << Fixed(ms, 3) << '\n';
  }
  // Here "ErrorDb" is the expected answer: the operation does not exist, so the reply comes back
  // without any lookup. What remains is the cost of connecting, dispatching and replying, to be
  // set against the figures above.
  const double empty = P50Ms(requests, [port] { IsamCall(port, "noSuchOp", "ErrorDb", {}); });
  std::cout << "round trip of a DBUseIsam request without work: p50 " << Fixed(empty, 3) << " ms\n";
}

int Run(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> parsed = bench::ParseOrExplain(
      "bench_isam_lookups", kUsage, [&] { return ParseArguments(argc, argv); }, exit_code);
  if (!parsed) return exit_code;
  const Options& options = *parsed;
  // --fill takes precedence: given together with --port it still just fills the store and measures
  // nothing.
  if (options.fill) {
    Fill(options.store);
    return 0;
  }
  // Opened as an existing file, since timing needs the rows of an earlier --fill. The direct
  // SELECTs and the handlers in PrintBreakdown share this one open store.
  IsamStore store(options.store, IsamOpen::kExisting);
  std::cout << "DsQMX on port " << options.port << ", " << options.requests
            << " requests each, p50 in ms; SQL: the same SELECT on the store file\n\n";
  const std::vector<Lookup> lookups = Lookups();
  PrintSideBySide(Measurements(options.port, store, lookups), options.requests, "reply bytes");
  PrintBreakdown(options.port, store, lookups, options.requests);
  return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::bench::RunProgram("bench_isam_lookups", qmx::Run, argc, argv);
}
