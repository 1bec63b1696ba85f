// The data transfer of an office's earlier ISAM tables through a running
// DsQMX over TCP (_ISAM2MySql), against a generated source of many cases
// with their persons, parties, hearings, documents and clients, beside the
// same target rows written with multi-row INSERTs in one transaction on one
// kept session. The source is built from generated CSV exports by the
// import the office uses. Prints the median of each and the ratio.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_text.h"
#include "common/db_client.h"
#include "common/field_list.h"
#include "common/guid.h"
#include "dbserver/transfer/batched_insert.h"
#include "dsqmx_options.h"
#include "office/office_tables.h"
#include "office_fill.h"
#include "sql/mysql_session.h"
#include "tools/isam/source_csv.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;
using bench::Fixed;
using bench::Numbered;
using bench::ParseCount;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kUsage =
    "usage: bench_transfer [--port P] [--cases N] [--runs R]\n"
    "Writes CSV exports of N cases (default 10000) with two linked clients, an\n"
    "opposing party, two hearings and two documents each, their persons and 500\n"
    "clients, imports them into a source file, and R times (default 3) empties\n"
    "the transfer's tables of the office database dataqmb (through the local\n"
    "account of the settings file; its password from the environment variable\n"
    "QMX_BENCH_MYSQL_PASSWORD) and transfers the source through DsQMX on port P\n"
    "(default the setting DsPort), then writes the same rows again with SQL.\n";

// The tables a transfer writes, emptied before each run.
constexpr SqlFixed kTargetTables[] = {"tbl_person",     "tbl_per_agent",  "tbl_per_work",
                                      "tbl_suits",      "tbl_suit_per",   "tbl_motion_suit",
                                      "tbl_judg_fixed", "tbl_files_suit", "tbl_relate_suit",
                                      "tbl_client",     "tbl_client_work"};

// Cases refer to clients by 1 + i % kClients, which stays within the ids 1 to 500 that WriteSource
// writes: case 499 gets client 500, case 500 gets client 1.
constexpr int kClients = 500;
constexpr const char* kSymbols[] = {"가합", "가단", "고단", "드단", "구합", "카합", "회단"};

struct Options {
  int port = 0;
  int cases = 10000;
  int runs = 3;
};

// Yields no options when the option loop reports false; Run then ends with the exit code that
// ParseOrExplain has set.
std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  const bool run = bench::ForEachDsQmxOption(
      argc, argv, options.port, [&](std::string_view name, std::string_view value) {
        if (name == "--cases") {
          // With at most 1000000 cases, the i * 1000 in WriteSource reaches 1000000000, which
          // still fits a 32-bit int.
          options.cases = ParseCount(value, name, 1, 1000000);
        } else if (name == "--runs") {
          options.runs = ParseCount(value, name, 1, 100);
        } else {
          // False tells the option loop that the name is not one of this program's own.
          return false;
        }
        return true;
      });
  if (!run) return std::nullopt;
  return options;
}

// ---- the source ------------------------------------------------------------------

// One CSV file being written: a header, then rows of plain fields (the
// generated texts hold no comma, quote or line break).
class CsvOut {
 public:
  // The header goes through Row like any other line, so width_ has to be set before the body runs.
  // Binary mode keeps the written "\r\n" as it is on every platform.
  CsvOut(const fs::path& folder, std::string_view table, std::vector<std::string> columns)
      : out_(folder / (std::string(table) + ".csv"), std::ios::binary), width_(columns.size()) {
    Row(columns);
  }
  void Row(const std::vector<std::string>& fields) {
    // The rows below are long positional lists; this check stops the run when a column is added to
    // a header but not to its rows, or the other way round.
    if (fields.size() != width_) throw std::logic_error("a row of the wrong width");
    for (size_t i = 0; i < fields.size(); ++i) out_ << (i > 0 ? "," : "") << fields[i];
    out_ << "\r\n";
  }

 private:
  std::ofstream out_;
  size_t width_;
};

// Offsets wrap after 1800 days, which bounds the dates however many cases there are: Date(1700 +
// 200) lands on offset 100.
std::string Date(int day) {
  return bench::DayText("2021-01-01", day % 1800);
}

// Writes nine files whose rows are tied together by generated keys: "S" numbers for cases, "P"
// numbers with a side letter for persons. Each case adds 12 rows over eight of the files, and the
// clients add 500, so 10000 cases make 120500 rows. The files are flushed and closed when the
// writers go out of scope, so the import may start only after this function has returned.
void WriteSource(const fs::path& folder, int cases) {
  CsvOut persons(
      folder, "TB_MPERSON",
      {"per_id", "pkind", "name", "num", "addr", "post", "brtype", "brname", "brpost", "braddr",
       "matype", "maname", "manum", "mapost", "maaddr", "tel1", "tel2", "fax", "email"});
  CsvOut agents(folder, "TB_MPER_SUB", {"per_id", "mtype", "mname", "mnum", "maddr", "mpost"});
  // The order here is the order of the values in each case row: these 25 columns, then seven for
  // each of three prefixes, then five single ones, 51 in all.
  std::vector<std::string> case_columns = {
      "sa_key",  "jechul_day", "jongkuk_day", "songdal_day", "magam_day", "sn_gubn", "sa_num",
      "bo_num",  "beobjeong",  "byeon_name",  "beobwon",     "panjang",   "jusim",   "panbu",
      "sa_name", "suim_day",   "soaek",       "bigo",        "area",      "b_key",   "b_value",
      "sn_year", "clname1",    "clname2",     "client_id"};
  for (const char* prefix : {"ui_", "sang_", "gwan_"}) {
    for (const char* column : {"name1", "juso", "tel1", "tel2", "fax", "daeri", "sangtae"})
      case_columns.push_back(std::string(prefix) + column);
  }
  for (const char* column : {"ui_name2", "ui_email", "sang_name2", "sang_email", "gwan_chamgo"})
    case_columns.push_back(column);
  CsvOut suits(folder, "TB_MINSA", case_columns);
  CsvOut courts(folder, "TB_MINCOURT_NA", {"sa_key", "ds_nm"});
  CsvOut links(folder, "TB_SAMPER", {"sa_key", "mp_type", "mp_key"});
  CsvOut deliveries(folder, "TB_PERSON", {"per_id", "spost", "saddr"});
  CsvOut hearings(
      folder, "TB_GIIL",
      {"sa_key", "gi_date", "gi_time", "gi_naeyong", "gi_gyeolgwa", "gi_gubn", "gi_place"});
  CsvOut documents(folder, "TB_MINCASE",
                   {"sa_key", "case_id", "je_date", "je_naeyong", "je_gyeolgwa"});
  CsvOut clients(folder, "TB_CLIENT",
                 {"client_id", "cname", "zip", "addr1", "addr2", "note", "owner", "regnum", "uptai",
                  "jongmok", "manager", "phone", "manager_phone", "email", "fax"});

  for (int i = 1; i <= cases; ++i) {
    const std::string n = std::to_string(i);
    const std::string key = Numbered("S", i);
    // Both persons are linked to the case as "ui". The opposing party gets no person row; it
    // exists only in the "sang_" columns of the case row.
    for (const char* side : {"a", "b"}) {
      const std::string per_id = Numbered("P", i) + side;
      persons.Row({per_id, "1", "당사자" + n + side, "800101-" + n, "서울시 중구 " + n, "04500", "",
                   "", "", "", "변호사", "대리인" + n + side, "M" + n + side, "04501",
                   "부산시 " + n, "010-" + n, "02-" + n, "02-9" + n, "p" + n + "@example.kr"});
      links.Row({key, "ui", per_id});
    }
    // Only person "a" of a case gets an additional agent and a delivery address, so the source
    // holds persons with and without them.
    agents.Row({Numbered("P", i) + "a", "개인", "추가대리인" + n, "X" + n, "인천시 " + n, "22000"});
    deliveries.Row({Numbered("P", i) + "a", "04511", "서울시 송달 " + n});
    // The first 25 values, in the order of case_columns. The symbol follows i % 7, so case 8 takes
    // index 1 and its full number reads "2021가단8". The last value is the client id.
    std::vector<std::string> row = {key,
                                    Date(i),
                                    Date(i + 200),
                                    Date(i + 100),
                                    Date(i + 30),
                                    kSymbols[i % std::size(kSymbols)],
                                    n,
                                    "2021" + std::string(kSymbols[i % std::size(kSymbols)]) + n,
                                    "서울중앙지방법원",
                                    "변호사" + std::to_string(i % 7),
                                    "민사" + std::to_string(i % 30) + "부",
                                    "판사" + n,
                                    "주심" + n,
                                    "참여" + n,
                                    "사건 " + n,
                                    Date(i),
                                    std::to_string(i * 1000) + ".5",
                                    "비고 " + n,
                                    "서울",
                                    "",
                                    "",
                                    "2021",
                                    "",
                                    "",
                                    std::to_string(1 + i % kClients)};
    // Seven values each for "ui_", "sang_" and "gwan_", in that order; the last seven are empty.
    const std::vector<std::string> parties = {"당사자" + n + "a",
                                              "서울시 중구 " + n,
                                              "010-" + n,
                                              "02-" + n,
                                              "",
                                              "대리인" + n,
                                              "원고",
                                              "상대방" + n,
                                              "경기도 " + n,
                                              "010-8" + n,
                                              "",
                                              "",
                                              "상대대리" + n,
                                              "피고",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              ""};
    row.insert(row.end(), parties.begin(), parties.end());
    // The five single columns that close case_columns, from "ui_name2" to "gwan_chamgo".
    for (const char* rest : {"참고", "c@example.kr", "", "o@example.kr", ""}) row.push_back(rest);
    suits.Row(row);
    courts.Row({key, "서울중앙"});
    hearings.Row({key, Date(i + 10), "1000", "변론", "속행", "변론기일", "301호"});
    hearings.Row({key, Date(i + 40), "1400", "선고", "", "선고기일", "301호"});
    // Names the preceding case as its case_id, so case 2 points to case 1; the first case has none
    // before it and leaves the field empty.
    documents.Row({key, i > 1 ? Numbered("S", i - 1) : "", Date(i + 1), "소장", "접수"});
    documents.Row({key, "", Date(i + 20), "준비서면", "제출 " + n});
  }
  for (int c = 1; c <= kClients; ++c) {
    const std::string n = std::to_string(c);
    // Only clients with an odd number get a manager, which leaves the field empty in half of the
    // rows.
    clients.Row({n, "고객" + n, "06000", "서울시 강남구 " + n, n + "층", "메모 " + n, "대표" + n,
                 "123-45-" + n, "서비스", "법률", c % 2 ? "담당" + n : "", "02-555-" + n,
                 "010-555-" + n, "c" + n + "@example.kr", "02-556-" + n});
  }
}

// ---- the two sides ---------------------------------------------------------------

void EmptyTargetTables(MySqlSession& session) {
  for (SqlFixed table : kTargetTables) session.Execute("delete from " + table);
}

// One table's rows as a transfer wrote them, every value ready to bind.
struct TableRows {
  const SchemaTable* table;
  std::vector<std::vector<SqlParam>> rows;
};

// Reads back what the transfer has just written, so it must run before the tables are emptied
// again. Columns are selected in schema order, the same order in which InsertRows names them, and
// this is what matches each value to its column.
std::vector<TableRows> ReadTargetRows(MySqlSession& session) {
  std::vector<TableRows> tables;
  for (const SchemaTable& table : OfficeTables()) {
    // Walks the whole office schema but keeps only the tables the transfer writes.
    if (std::ranges::find(kTargetTables, table.name) == std::end(kTargetTables)) continue;
    SqlText columns;
    for (const SchemaColumn& column : table.columns) {
      if (!columns.empty()) columns += ", ";
      columns += column.name;
    }
    // Holds a pointer to the schema table, not a copy. The reference read is used only within this
    // pass, since the next emplace_back may move the elements.
    TableRows& read = tables.emplace_back(TableRows{&table, {}});
    for (const auto& row : session.Query("select " + columns + " from " + table.name).rows) {
      std::vector<SqlParam>& values = read.rows.emplace_back();
      // NULL stays NULL and does not become empty text, so the second writing stores the same
      // values.
      for (const auto& value : row)
        values.push_back(value ? SqlParam::Text(*value) : SqlParam::Null());
    }
  }
  return tables;
}

// The same rows with multi-row INSERTs in one transaction; the rows written.
size_t InsertRows(MySqlSession& session, const std::vector<TableRows>& tables) {
  size_t written = 0;
  // One transaction spans all the tables, and its commit falls within the time that Run measures.
  session.Execute("start transaction");
  for (const TableRows& table : tables) {
    std::vector<SqlFixed> columns;
    for (const SchemaColumn& column : table.table->columns) columns.push_back(column.name);
    BatchedInsert insert(session, table.table->name, columns);
    for (const std::vector<SqlParam>& row : table.rows) insert.Add(row);
    // Sends the rows still waiting in the batch before the next table starts and before the
    // commit.
    insert.Flush();
    written += table.rows.size();
  }
  session.Execute("commit");
  return written;
}

// Sends only the folder's path, not the data, so DsQMX has to be able to reach that folder itself.
// The limit of 1800 seconds leaves room for large sources.
void Transfer(int port, const fs::path& soc_dir) {
  DbClient client("127.0.0.1", port, {.time_limit = std::chrono::seconds(1800)});
  FieldList fields;
  fields.Set("SocDir", soc_dir.string());
  const DbReply reply = client.Exchange({"DBTransfer", "ISAM2MySql", fields.Text(), ""});
  // An answer counts as success only with the status "DbTransfer"; anything else throws, so a
  // failed transfer never enters the times.
  if (reply.outcome != DbOutcome::kReply || reply.status != "DbTransfer")
    throw std::runtime_error("_ISAM2MySql: " + (reply.error.empty() ? reply.status : reply.error));
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Needs at least one value. For an even count it takes the upper middle: of 2 runs the slower, of
// 3 the second.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Builds the source once, then repeats both writings on it and compares their medians. Each run
// needs its steps in the given order: the SQL side inserts the rows read back from the transfer of
// the same run.
int Run(int argc, char** argv) {
  int exit_code = 0;
  const std::optional<Options> parsed = bench::ParseOrExplain(
      "bench_transfer", kUsage, [&] { return ParseArguments(argc, argv); }, exit_code);
  if (!parsed) return exit_code;
  const Options& options = *parsed;

  // Part of a new GUID in the name gives each start its own folder, so two benchmarks do not write
  // into the same files.
  const fs::path folder =
      fs::temp_directory_path() / ("qmx-bench-transfer-" + NewGuidText().substr(1, 8));
  fs::create_directories(folder / "csv");
  // Removes the CSV files and the source on return and also when an exception unwinds this
  // function. The error_code overload keeps a failed removal from throwing out of the destructor.
  struct Cleanup {
    fs::path folder;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } cleanup{folder};

  Clock::time_point start = Clock::now();
  WriteSource(folder / "csv", options.cases);
  const double written = Seconds(start);
  start = Clock::now();
  size_t source_rows = 0;
  // Soc.db is placed in the folder itself, beside "csv", because that folder is what Transfer
  // later names as "SocDir".
  for (const ImportedTable& table : ImportCsvFolder(folder / "csv", folder / "Soc.db"))
    source_rows += table.rows;
  std::cout << "source: " << options.cases << " cases, " << source_rows << " rows in 9 tables; "
            << "CSV written in " << Fixed(written, 2) << " s, imported in "
            << Fixed(Seconds(start), 2) << " s\n";

  MySqlSession session;
  session.Connect(bench::LocalTarget());
  std::vector<double> transfers;
  std::vector<double> inserts;
  size_t rows = 0;
  for (int run = 0; run < options.runs; ++run) {
    // Emptying and reading back stand outside both timed spans, so only the transfer and the
    // inserts are measured.
    EmptyTargetTables(session);
    start = Clock::now();
    Transfer(options.port, folder);
    transfers.push_back(Seconds(start));
    const std::vector<TableRows> tables = ReadTargetRows(session);
    // Without this second emptying the inserts would meet the transferred rows still in place.
    EmptyTargetTables(session);
    start = Clock::now();
    // Overwritten in each run; the printed count is that of the last one.
    rows = InsertRows(session, tables);
    inserts.push_back(Seconds(start));
  }
  const double transfer = Median(transfers);
  const double insert = Median(inserts);
  // The ratio is transfer time over insert time, so 6 s against 2 s prints x3.00; an insert median
  // of zero prints 0 and avoids the division.
  std::cout << "DsQMX on port " << options.port << ", " << options.runs
            << " runs, median in s; SQL: the same target rows, multi-row INSERTs in one "
               "transaction on one kept session\n\n"
            << "_ISAM2MySql " << Fixed(transfer, 2) << " s   SQL " << Fixed(insert, 2) << " s   "
            << rows << " rows   ratio x" << Fixed(insert > 0 ? transfer / insert : 0, 2) << '\n';
  // Leaves the target tables empty at the end; rows that stood in them before the benchmark are
  // not restored.
  EmptyTargetTables(session);
  return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
  return qmx::bench::RunProgram("bench_transfer", qmx::Run, argc, argv);
}
