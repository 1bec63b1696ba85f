#include "dbserver/ops/view_status/view_status_entries.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/day_number.h"
#include "common/field_list.h"
#include "common/number_format.h"
#include "dbserver/ops/view_status/case_caption.h"
#include "dbserver/ops/view_status/view_status_fanout.h"
#include "dbserver/ops/view_status/view_status_query.h"
#include "sql/result_columns.h"
#include "sql/search_conditions.h"
#include "sql/sql_text.h"

namespace qmx {
namespace {

// ---- fan-out and deletes ------------------------------------------------------------

// ---- search ---------------------------------------------------------------------

enum class TextMatch { kContains, kEquals };

// A text search code of the search screen: the entry's subject or content
// hold the text, or the case's lawyer or staff member is exactly it.
struct TextSearch {
  std::string_view code;
  SqlFixed column;
  TextMatch match;
};

constexpr TextSearch kTextSearches[] = {
    {"AA", "A.subject", TextMatch::kContains},
    {"AB", "A.content", TextMatch::kContains},
    {"AC", "B.lawyer", TextMatch::kEquals},
    {"AD", "B.nomi", TextMatch::kEquals},
};

SqlCondition TextCondition(std::string_view code, std::string_view text) {
  for (const TextSearch& search : kTextSearches) {
    if (search.code != code) continue;
    if (search.match == TextMatch::kContains) return Contains(search.column, text);
    return {search.column + " = ?", {SqlParam::Text(text)}};
  }
  throw std::invalid_argument("unknown search code \"" + std::string(code) + "\"");
}

// ---- day summary ----------------------------------------------------------------

// The kinds of entry: the code that picks one alone, and the tag of its
// reply fields.
struct DayKind {
  std::string_view code;
  std::string_view kind;  // UTF-8; the database holds code page 949
  std::string_view tag;
};

constexpr DayKind kDayKinds[] = {
    {"AA", "불변기일", "_Unch"}, {"AB", "재판기일", "_Judg"}, {"AC", "약속일정", "_Sche"},
    {"AD", "사건진행", "_Moti"}, {"AE", "기념일", "_Anni"},
};

// The kinds in code page 949, in the order of kDayKinds.
const std::array<std::string, std::size(kDayKinds)>& DayKindTexts() {
  static const auto texts = [] {
    std::array<std::string, std::size(kDayKinds)> converted;
    for (size_t i = 0; i < converted.size(); ++i) converted[i] = Ko(kDayKinds[i].kind);
    return converted;
  }();
  return texts;
}

// The midnight of a date, in milliseconds; nothing for other text.
std::optional<int64_t> DateMoment(std::string_view text) {
  const std::optional<int32_t> day = ReadDate(text);
  if (!day) return std::nullopt;
  return int64_t{*day} * kMsPerDay;
}

// The moment of a date and time, in milliseconds; nothing for other text.
std::optional<int64_t> MomentOf(std::string_view text) {
  const std::optional<double> moment = ReadDateTime(text);
  if (!moment) return std::nullopt;
  const DateTimeParts parts = SplitDateTime(*moment);
  return int64_t{parts.day_number} * kMsPerDay + parts.ms_of_day;
}

// The lines of a stored multi-line text; the field list splits at exactly the
// line breaks that the text was stored with.
std::vector<std::string> TextLines(const std::string& text) {
  return FieldList::FromText(text).Lines();
}

std::string JoinedWithPercent(const std::vector<std::string>& lines) {
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '%';
    joined += lines[i];
  }
  return joined;
}

// The reply of the day summary, built line by line: every name is made once,
// except each count, whose line is rewritten where it first stood.
class DaySummary {
 public:
  void Add(int64_t day, std::string_view tag, const std::string& subject,
           const std::string& content, const std::string& caption) {
    const std::string prefix = std::to_string(day) + std::string(tag);
    auto [count, fresh] = counts_.try_emplace(prefix, std::pair<size_t, int>{lines_.size(), 0});
    if (fresh) lines_.emplace_back();
    const std::string n = std::to_string(++count->second.second);
    lines_[count->second.first] = prefix + "Cnt=" + n;
    AddField(prefix + "Subject" + n, subject);
    AddField(prefix + "Content" + n, content);
    AddField(prefix + "RelaContent" + n, caption);
  }

  std::string Text() const {
    FieldList fields;
    for (const std::string& line : lines_) fields.AddLine(line);
    return fields.Text();
  }

 private:
  // An empty value makes no line, as in every reply.
  void AddField(const std::string& name, const std::string& value) {
    if (!value.empty()) lines_.push_back(name + "=" + value);
  }

  std::vector<std::string> lines_;
  std::map<std::string, std::pair<size_t, int>> counts_;  // line and count of each prefix
};

}  // namespace

void AddViewStatusOperation(TDBUse& db, const OperationRequest& request) {
  AddViewStatus(db.Session(), ViewStatusBatchFromFields(request));
  db.Answer();
}

void DelSuitVS(TDBUse& db, const OperationRequest& request) {
  DeleteViewStatusOfSuits(db.Session(), request.KeyLines());
  db.Answer();
}

void DelRelaVS(TDBUse& db, const OperationRequest& request) {
  DeleteViewStatusOfItems(db.Session(), request.KeyLines());
  db.Answer();
}

// The request names its user on a line of its own among the view keys; that
// line is no key.
void DelViewVS(TDBUse& db, const OperationRequest& request) {
  constexpr std::string_view kUserField = "write_user";
  std::vector<std::string> keys;
  for (std::string& line : request.KeyLines()) {
    const std::string_view name = std::string_view(line).substr(0, line.find('='));
    if (name.size() < line.size() && EqualsIgnoreAsciiCase(name, kUserField)) continue;
    keys.push_back(std::move(line));
  }
  DeleteViewStatusOfUser(db.Session(), request.Get(kUserField), keys);
  db.Answer();
}

void DelAlertVS(TDBUse& db, const OperationRequest& request) {
  DeleteAlerts(db.Session(), request.KeyLines());
  db.Answer();
}

void FindViewStatus(TDBUse& db, const OperationRequest& request) {
  SqlCondition where = KindsAndDatesOf(request);
  const int64_t count = WholeNumber(request.Get("schCnt")).value_or(0);
  for (int n = 1; n <= count; ++n)
    where.And(TextCondition(request.GetEntry("sch_type", n), request.GetEntry("sch_text", n)));
  const ViewStatusStatement query = ViewStatusQuery(request.Get("write_user"), where);
  db.AppendQuerySection(query.sql, query.params);
  db.Answer();
}

void GetBetweenDateVS(TDBUse& db, const OperationRequest& request) {
  const std::string from = request.Get("StDate");
  const std::string to = request.Get("EdDate");
  const std::optional<int64_t> start = MomentOf(from);
  if (!start || !MomentOf(to)) {
    db.Answer();
    return;
  }
  // The bounds as received, compared as text with the stored dates.
  SqlCondition where{"A.view_date between ? and ?", {SqlParam::Text(from), SqlParam::Text(to)}};
  const std::string code = request.Get("kind");
  for (size_t i = 0; i < std::size(kDayKinds); ++i) {
    if (kDayKinds[i].code == code) where.And({"A.kind = ?", {SqlParam::Text(DayKindTexts()[i])}});
  }
  const ViewStatusStatement query = ViewStatusQuery(request.Get("write_user"), where);
  const SqlResult rows = db.Session().Query(query.sql, query.params);

  DaySummary summary;
  for (size_t row = 0; row < rows.rows.size(); ++row) {
    const std::optional<int64_t> day = DateMoment(ColumnText(rows, row, "view_date"));
    if (!day) continue;
    // An entry of another kind has no tag and is left out.
    const std::string kind = ColumnText(rows, row, "kind");
    for (size_t i = 0; i < std::size(kDayKinds); ++i) {
      if (kind != DayKindTexts()[i]) continue;
      // Whole days, however the start's time of day falls.
      summary.Add(std::abs(*day - *start) / kMsPerDay, kDayKinds[i].tag,
                  ColumnText(rows, row, "subject"),
                  JoinedWithPercent(TextLines(ColumnText(rows, row, "content"))),
                  JoinedWithPercent(CaseCaption(rows, row)));
    }
  }
  db.Answer(summary.Text());
}

}  // namespace qmx
