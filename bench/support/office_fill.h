// The office database of the benchmarks: reached through the local account
// of the settings file and filled with cases as an office that has worked
// for some years has them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sql/mysql_session.h"

namespace qmx::bench {

// The user who sees every filled case but the other user's own (every tenth
// case, not shared).
inline constexpr std::string_view kFillUser = "user01";
inline constexpr std::string_view kFillOtherUser = "user02";

// The office database dataqmb through the local account of the settings
// file; its password comes from the environment variable
// QMX_BENCH_MYSQL_PASSWORD, never from the command line.
MySqlTarget LocalTarget();

// `prefix` followed by `number` with leading zeros to `width` digits.
std::string Numbered(std::string_view prefix, int number, int width = 6);

// Replaces every case, person, contact, party and hearing with `cases` cases
// of every kind: case i has the key Numbered("S", i), the name "사건 i", two
// to four parties whose persons are named "당사자 i-j" (individuals, one
// contact each), and a hearing. Texts in code page 949.
void FillCases(MySqlSession& session, int cases);

// A view-status item kind with the subject its items get; UTF-8.
struct FilledItemKind {
  const char* kind;
  const char* subject;
};

// `first` moved by `days` days, as "YYYY-MM-DD".
std::string DayText(std::string_view first, int days);

// Replaces every view-status and alert row with `items` items copied to
// every user of tbl_user, as the fan-out would have made them: item i has the
// view key Numbered("V", i), the kind and subject kinds[i % size], the date
// `first_day` + i % `span_days`, and belongs to case Numbered("S", 1 + i %
// `cases`). Statistics are refreshed afterwards.
// The rows of `user`'s view-status entries as a direct client reads them:
// each with its case's caption columns and the contact of the case's first
// client party, narrowed by `where` (starting " and ...") and its values.
size_t SqlViewStatusRows(MySqlSession& session, std::string_view user, const SqlText& where,
                         std::vector<SqlParam> params);

void FillViewStatus(MySqlSession& session, std::span<const FilledItemKind> kinds, int items,
                    int cases, std::string_view first_day, int span_days);

}  // namespace qmx::bench
