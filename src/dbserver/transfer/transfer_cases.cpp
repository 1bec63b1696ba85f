// Cases with their parties and their dates.
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/guid.h"
#include "common/number_format.h"
#include "dbserver/transfer/source_rows.h"
#include "dbserver/transfer/transfer_parties.h"
#include "dbserver/transfer/transfer_steps.h"
#include "office/suit_code.h"

namespace qmx {
namespace {

constexpr SqlFixed kCaseColumns[] = {
    "sa_key",  "jechul_day", "jongkuk_day", "songdal_day", "magam_day", "sn_gubn", "sa_num",
    "bo_num",  "beobjeong",  "byeon_name",  "beobwon",     "panjang",   "jusim",   "panbu",
    "sa_name", "suim_day",   "soaek",       "bigo",        "area",      "b_key",   "b_value",
    "sn_year", "clname1",    "clname2",     "client_id"};

constexpr SqlFixed kCourtNameColumns[] = {"sa_key", "ds_nm"};
constexpr SqlFixed kClientIdColumns[] = {"client_id"};

// The four dates of a case, in the order in which the latest is sought, with
// the word of the case's latest date and the subject of its date record.
struct CaseDate {
  SqlFixed column;
  std::string_view word;
  std::string_view subject;
};

constexpr CaseDate kCaseDates[] = {
    {"jechul_day", "제출", "제출일"},
    {"jongkuk_day", "종국", "종국일"},
    {"songdal_day", "송달", "송달일"},
    {"magam_day", "마감", "마감일"},
};

// The words and subjects above in code page 949, converted once.
struct CaseDateTexts {
  std::string word;
  std::string subject;
};
const CaseDateTexts& TextsOf(size_t date) {
  // The texts keep the order of kCaseDates, so one index serves both lists. They are built on the
  // first call.
  static const std::vector<CaseDateTexts> texts = [] {
    std::vector<CaseDateTexts> converted;
    for (const CaseDate& date : kCaseDates) converted.push_back({Ko(date.word), Ko(date.subject)});
    return converted;
  }();
  return texts.at(date);
}

// The case's latest date and its word: each later date that sorts at or
// after the one found so far takes its place.
std::pair<std::string, std::string> LatestDate(const SourceRow& row) {
  // With "20240105", "", "20240105" and "" in the order of kCaseDates, the third date ties with
  // the first and takes its place, so its word is returned.
  size_t latest = 0;
  for (size_t i = 1; i < std::size(kCaseDates); ++i) {
    if (row[kCaseDates[i].column.view()] >= row[kCaseDates[latest].column.view()]) latest = i;
  }
  const std::string& date = row[kCaseDates[latest].column.view()];
  // Empty text sorts before any date, so an empty latest date means that all four are empty; the
  // word is then left empty too.
  if (date.empty()) return {};
  return {date, TextsOf(latest).word};
}

SuitKind CaseKind(std::string_view symbol) {
  static const SuitKind kCivilMain = {Ko("민사"), Ko("본안사건"), "CI01"};
  // An empty code marks a symbol that the table does not know; such a case is filed under the
  // civil main kind instead of failing the transfer.
  SuitKind kind = SuitCodes().FindBySymbol(symbol);
  return kind.code.empty() ? kCivilMain : kind;
}

// The amount as a whole number; an empty one is 0. Halves go to the even
// neighbour, as the earlier program rounded.
int64_t Amount(const SourceRow& row) {
  const std::string& text = row["soaek"];
  if (text.empty()) return 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The number must take up the whole text, so "12a" is refused, as is a number with a space after
  // it. An overflow comes back from strtod as infinity and is refused too. The bound of 9e18 lies
  // just below the largest int64_t, about 9.22e18, beyond which the cast would be undefined.
  if (end != text.c_str() + text.size() || !std::isfinite(value) || std::fabs(value) > 9e18)
    throw std::runtime_error("the amount of case " + row["sa_key"] + " is no number");
  // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
  return static_cast<int64_t>(std::nearbyint(value));
}

// The source tables that a case draws on besides its own row, read once so that no case needs a
// query of its own. Keys compare here exactly as written, unlike those in TargetIndex.
class CaseSources {
 public:
  explicit CaseSources(IsamStore& source) : parties(source) {
    const SourceRows courts(source, "TB_MINCOURT_NA", kCourtNameColumns);
    for (size_t i = 0; i < courts.size(); ++i)
      court_names_.try_emplace(courts[i]["sa_key"], courts[i]["ds_nm"]);
    const SourceRows clients(source, "TB_CLIENT", kClientIdColumns);
    for (size_t i = 0; i < clients.size(); ++i) client_ids_.insert(clients[i]["client_id"]);
  }

  std::string CourtName(const std::string& sa_key) const {
    const auto found = court_names_.find(sa_key);
    return found == court_names_.end() ? std::string() : found->second;
  }
  bool HasClient(const std::string& client_id) const {
    // An id counts when it reads as a whole number other than 0 and TB_CLIENT holds the very same
    // text; "7" does not find "007".
    return WholeNumber(client_id).value_or(0) != 0 && client_ids_.contains(client_id);
  }

  const PartySources parties;

 private:
  std::map<std::string, std::string> court_names_;  // the first of each case
  std::set<std::string> client_ids_;
};

// Writes the tbl_suits row of one case and records the case in the index. Most missing values are
// written as empty text, because SourceRow has already turned null into "".
void InsertCase(TransferRun& run, const CaseSources& sources, const SourceRow& row) {
  static const std::string kActive = Ko("진행");
  static const std::string kOther = Ko("기타");
  const auto [moti_date, moti_subject] = LatestDate(row);
  const SuitKind kind = CaseKind(row["sn_gubn"]);
  const std::string& sa_num = row["sa_num"];
  const std::string& client_id = row["client_id"];
  // Decides the three cl_ columns together: either all of them are set or all are null, so a case
  // never points to a client that the source does not hold.
  const bool has_client = sources.HasClient(client_id);
  const auto text_or_null = [](bool has, std::string_view text) {
    return has ? SqlParam::Text(text) : SqlParam::Null();
  };

  // suit_num joins year, symbol and number, so "2023", "X" and "45" give "2023X45"; without a
  // number it is null rather than a bare year and symbol.
  TargetRow suit;
  suit.Text("suit_key", row["sa_key"])
      .Text("sn_num", sa_num)
      .Text("suit_no", row["bo_num"])
      .Text("court", row["beobjeong"])
      .Text("lawyer", row["byeon_name"])
      .Text("control_suit", row["beobwon"])
      .Text("judge", row["panjang"])
      .Text("chief", row["jusim"])
      .Text("cham", row["panbu"])
      .Text("suit_name", row["sa_name"])
      .Text("suim_dt", row["suim_day"])
      .Add("price_suit", SqlParam::Integer(Amount(row)))
      .Text("memo", row["bigo"])
      .Text("ctrl_loc", row["area"])
      .Text("b_text", row["b_key"])
      .Text("b_value", row["b_value"])
      .Text("sn_year", row["sn_year"])
      .Text("sn_gubn", row["sn_gubn"])
      .Text("suit_status", row["clname1"].empty() ? kActive : row["clname1"])
      .Text("nomi", row["clname2"])
      .Text("suit_client", PartySummary(row, true))
      .Text("suit_other", PartySummary(row, false))
      .Add("chk", SqlParam::YesNo(false))
      .Add("suit_num", text_or_null(!sa_num.empty(), row["sn_year"] + row["sn_gubn"] + sa_num))
      .Text("sn_name", sources.CourtName(row["sa_key"]))
      .Text("moti_subject", moti_subject)
      .Text("moti_date", moti_date)
      .Text("suit_kind", kind.category)
      .Text("suit_kind_detail", kind.detail)
      .Text("suit_kind_code", kind.code)
      .Add("cl_type", text_or_null(has_client, "et"))
      .Add("cl_typetext", text_or_null(has_client, kOther))
      .Add("cl_key", text_or_null(has_client, client_id))
      .Text("write_user", "")
      .Text("view_type", "ALL")
      .Dated(run.today);
  run.target.Insert("tbl_suits", suit);
  // From here on a second source row with the same key is skipped by TransferCases, and
  // TransferCaseDocuments can relate other cases to this one if it has a name.
  run.known.AddCase(row["sa_key"], row["sa_name"]);
}

// Writes one tbl_motion_suit record for each date that is filled in, so none to four per case.
// Nothing here checks for records already present; the caller keeps repeats out by skipping known
// cases.
void InsertCaseDates(TransferRun& run, const SourceRow& row) {
  for (size_t i = 0; i < std::size(kCaseDates); ++i) {
    const std::string& value = row[kCaseDates[i].column.view()];
    if (value.empty()) continue;
    TargetRow motion;
    motion.Text("suit_key", row["sa_key"])
        .Text("moti_key", NewGuidText())
        .Text("moti_date", value)
        .Text("subject", TextsOf(i).subject)
        .Dated(run.today);
    run.target.Insert("tbl_motion_suit", motion);
  }
}

}  // namespace

void TransferCases(TransferRun& run) {
  std::vector<SqlFixed> columns(std::begin(kCaseColumns), std::end(kCaseColumns));
  // The party columns are read along with the case's own because PartySummary and
  // InsertCaseParties work on the same row, and asking a SourceRow for a column that was not read
  // throws.
  for (SqlFixed column : PartyColumns()) columns.push_back(column);
  const SourceRows rows(run.source, "TB_MINSA", columns);
  const CaseSources sources(run.source);
  for (size_t i = 0; i < rows.size(); ++i) {
    const SourceRow row = rows[i];
    // A known case is passed over whole, with its parties and dates: running the transfer again
    // neither doubles those records nor changes a case that is already there.
    if (run.known.HasCase(row["sa_key"])) continue;
    // The case goes first because this call also enters it in the index; its parties and dates
    // then follow from the same source row.
    InsertCase(run, sources, row);
    InsertCaseParties(run, sources.parties, row);
    InsertCaseDates(run, row);
  }
}

}  // namespace qmx
