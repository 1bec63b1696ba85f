// Writes and reads a memory-table stream of 100 000 mixed rows, next to a
// memcpy of as many bytes, and reports the peak memory the round trip needs.
#include "common/memory_table_stream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/memory_table.h"

namespace {

using qmx::FieldType;
using qmx::MemoryTable;

constexpr size_t kRows = 100000;
constexpr int kRuns = 7;

// Kilobytes of a /proc/self/status line such as "VmHWM:   1234 kB".
long StatusKb(std::string_view key) {
  // Give the key with its colon. One character after it is skipped, stol passes over any further
  // blanks and stops before " kB". A missing line yields -1.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key)) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

std::vector<std::string> KoreanPool(std::initializer_list<const char*> texts) {
  std::vector<std::string> pool;
  for (const char* text : texts) pool.push_back(qmx::Ko(text));
  return pool;
}

// The texts are made once and then only pointed to, so building a row copies just its key.
struct Pools {
  std::vector<std::string> names = KoreanPool(
      {"김민준", "이서연", "박지후", "최하은", "정도윤", "강서준", "조예은", "윤시우", "장하준"});
  std::vector<std::string> suits = KoreanPool(
      {"손해배상(기) 청구의 소", "대여금 반환 청구", "부당이득금 반환", "건물명도 및 임료 청구",
       "사해행위취소", "소유권이전등기 말소", "임금 및 퇴직금 청구"});
  std::vector<std::string> memos;
  Pools() {
    const std::string line = qmx::Ko("다음 기일까지 준비서면 제출, 의뢰인 연락 요망.\r\n");
    // Memo lengths run from zero to five lines, so rows differ in size and null memos are covered
    // too.
    for (int lines = 0; lines < 6; ++lines) {
      std::string memo;
      for (int i = 0; i < lines; ++i) memo += line;
      memos.push_back(memo);  // the first is empty, i.e. null
    }
  }
};

// One row's values, chosen from the pools by the row number.
struct RowValues {
  std::string key;
  const std::string* suit;
  const std::string* client;  // null now and then
  int32_t number;
  int64_t amount;
  const std::string* memo;
  int32_t day;
  double alarm;
  bool done;
};

// Depends on nothing but the pools and i, so calling it again for the same i gives the same row.
// BuildTable relies on this to measure first and fill later.
RowValues MakeRow(const Pools& pools, size_t i) {
  // The key is 38 characters, the width of suit_key, and needs 39 bytes with its terminator. The
  // remainder keeps the first group within eight hex digits: row 1 gives 9E3779B1.
  char key[40];
  std::snprintf(key, sizeof key, "{%08zX-1234-5678-9ABC-%012zX}", i * 2654435761u % 0xFFFFFFFF, i);
  const int32_t day = 738000 + static_cast<int32_t>(i % 3000);
  // Amounts cover both signs: row 0 has -50000000000, row 49999 has -850003 and row 50000 has
  // 150000. The row number is widened before multiplying because the products exceed 32 bits. Rows
  // 3, 13, 23 and so on have no client.
  return {key,
          &pools.suits[i % pools.suits.size()],
          i % 10 == 3 ? nullptr : &pools.names[i % pools.names.size()],
          static_cast<int32_t>(i),
          static_cast<int64_t>(i) * 1000003 - 50000000000,
          &pools.memos[i % pools.memos.size()],
          day,
          qmx::DateTimeValue(day, static_cast<int32_t>(i * 7919 % qmx::kMsPerDay)),
          i % 2 == 0};
}

// The numbers passed to the Set calls below are positions in this AddField order, so adding or
// moving a field means renumbering them.
MemoryTable BuildTable(const Pools& pools) {
  MemoryTable table;
  table.AddField("suit_key", FieldType::kText, 38);
  table.AddField("suit_name", FieldType::kText, 100);
  table.AddField("suit_client", FieldType::kText, 50);
  table.AddField("suit_no", FieldType::kInteger);
  table.AddField("b_value", FieldType::kLargeInt);
  table.AddField("memo", FieldType::kMemo);
  table.AddField("write_date", FieldType::kDate);
  table.AddField("alarm_time", FieldType::kDateTime);
  table.AddField("control_suit", FieldType::kBoolean);
  table.AddField("note", FieldType::kText, 20);  // always null
  // A first pass adds up the text and memo bytes so that Reserve can be told the full size before
  // any row is appended.
  size_t variable_bytes = 0;
  for (size_t i = 0; i < kRows; ++i) {
    const RowValues v = MakeRow(pools, i);
    variable_bytes +=
        v.key.size() + v.suit->size() + (v.client ? v.client->size() : 0) + v.memo->size();
  }
  table.Reserve(kRows, variable_bytes);
  for (size_t i = 0; i < kRows; ++i) {
    const RowValues v = MakeRow(pools, i);
    const size_t row = table.AppendRow();
    table.SetText(row, 0, v.key);
    table.SetText(row, 1, *v.suit);
    // Skipping the call leaves the field null in the new row.
    if (v.client) table.SetText(row, 2, *v.client);
    table.SetInt(row, 3, v.number);
    table.SetInt(row, 4, v.amount);
    table.SetText(row, 5, *v.memo);
    table.SetDate(row, 6, v.day);
    table.SetDateTime(row, 7, v.alarm);
    table.SetBool(row, 8, v.done);
  }
  return table;
}

// FNV-1a over every value and its null flag: tells two tables apart without
// holding both.
uint64_t Fingerprint(const MemoryTable& table) {
  uint64_t hash = 14695981039346656037u;
  const auto mix = [&](std::string_view bytes) {
    for (char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211u;
  };
  for (size_t row = 0; row < table.RowCount(); ++row) {
    for (size_t field = 0; field < table.FieldCount(); ++field) {
      // The flag goes in before the value so that a null and an empty value, which may both have
      // no bytes, still change the hash differently.
      mix(table.IsNull(row, field) ? "N" : "V");
      mix(table.RawValue(row, field));
    }
  }
  return hash;
}

// Keeps the fastest of kRuns runs, since interruptions by the rest of the system can only make a
// run slower.
template <typename Work>
double BestSeconds(Work&& work) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

double MegabytesPerSecond(size_t bytes, double seconds) {
  return bytes / seconds / 1e6;
}

}  // namespace

int main() {
  const Pools pools;
  // Taken after the pools exist, so their memory is not counted in the table or peak figures.
  const long baseline_kb = StatusKb("VmRSS:");

  MemoryTable table = BuildTable(pools);
  const long table_kb = StatusKb("VmRSS:") - baseline_kb;
  // Must be computed before table.Clear below, as it is all that remains of the source to compare
  // with.
  const uint64_t fingerprint = Fingerprint(table);

  std::string stream;
  const double write_s = BestSeconds([&] {
    // Dropping the previous stream first also keeps two streams from being in memory together,
    // which would raise the peak reported later.
    stream.clear();
    stream.shrink_to_fit();  // each run allocates its stream afresh
    stream = qmx::WriteMemoryTableStream(table);
  });
  // The source table goes before the copy and the read-back tables are made, so the peak does not
  // include them side by side.
  table.Clear();

  double memcpy_s = 0;
  bool copy_ok = false;
  {
    // memcpy into a buffer already in memory: the copy alone, no page faults.
    std::string copy(stream.size(), '\0');
    memcpy_s = BestSeconds([&] { std::memcpy(copy.data(), stream.data(), stream.size()); });
    // Compared outside the timed work; the block then frees the copy before reading begins.
    copy_ok = copy == stream;
  }

  uint64_t read_fingerprint = 0;
  const double read_s = BestSeconds([&] {
    const MemoryTable back = qmx::ReadMemoryTableStream(stream);
    // Only the first run pays for hashing within its timed span; the later runs are plain reads,
    // and BestSeconds picks the fastest.
    if (read_fingerprint == 0) read_fingerprint = Fingerprint(back);
  });
  // VmHWM is the highest resident size the process has ever had, so one reading after all phases
  // covers building, writing, copying and reading.
  const long peak_kb = StatusKb("VmHWM:") - baseline_kb;

  const double size_mb = stream.size() / 1e6;
  const double write_mbs = MegabytesPerSecond(stream.size(), write_s);
  const double read_mbs = MegabytesPerSecond(stream.size(), read_s);
  const double memcpy_mbs = MegabytesPerSecond(stream.size(), memcpy_s);
  std::printf("rows %zu, stream %.2f MB, table in memory %.2f MB\n", kRows, size_mb,
              table_kb * 1024 / 1e6);
  std::printf("memcpy  %9.0f MB/s\n", memcpy_mbs);
  std::printf("write   %9.0f MB/s  (%.2f of memcpy, aim >= 0.25)\n", write_mbs,
              write_mbs / memcpy_mbs);
  std::printf("read    %9.0f MB/s  (%.2f of memcpy, aim >= 0.10)\n", read_mbs,
              read_mbs / memcpy_mbs);
  std::printf(
      "peak    %9.2f MB above the start (%.2fx the stream, aim <= 3), the largest of: the\n"
      "        source table and the stream while writing, the stream and its memcpy copy,\n"
      "        the stream and one read-back table while reading\n",
      peak_kb * 1024 / 1e6, peak_kb * 1024.0 / stream.size());
  const bool same = copy_ok && read_fingerprint == fingerprint;
  std::printf("read-back table %s the source\n", same ? "equals" : "DIFFERS FROM");
  // The exit status reports only whether the data survived the round trip; missing a speed or
  // memory aim does not change it.
  return same ? 0 : 1;
}
