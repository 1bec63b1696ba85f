// The summaries that the case record keeps of its proceedings, so that case
// lists can show them without reading the proceedings: the next hearing, the
// last deadline still ahead, the latest progress entry. Each is recomputed
// from the case's rows whenever they change; dates compare as text with
// today's date.
#pragma once

#include <string>

#include "sql/mysql_session.h"

namespace qmx {

// judg_date: the earliest hearing dated today or later; empty when none.
void RefreshHearingSummary(MySqlSession& session, const std::string& suit_key);
// unch_date: the latest deadline dated today or later; empty when none.
void RefreshDeadlineSummary(MySqlSession& session, const std::string& suit_key);
// moti_date and moti_subject: the latest progress entry's date and the
// subject of an entry of that date; both empty when the case has none.
void RefreshProgressSummary(MySqlSession& session, const std::string& suit_key);

// The nightly pass: every case with a hearing dated today or later gets the
// earliest such date; other cases keep theirs.
void RefreshAllHearingSummaries(MySqlSession& session);

}  // namespace qmx
