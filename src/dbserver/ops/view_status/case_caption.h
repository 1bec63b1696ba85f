// The caption of a view-status entry's case: one tagged line per case value
// ("[사] " case number, "[명] " case name, and so on), read from a row of the
// view-status query. The day summary shows every line; the printed calendar
// lets the user leave lines out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sql/mysql_session.h"

namespace qmx {

// Which lines the caption holds; each is left out when false.
struct CaptionLines {
  bool suit_num = true;     // "[사] "
  bool suit_name = true;    // "[명] "
  bool suit_client = true;  // "[의] "
  bool phone = true;        // "[전] " the contact's mobile, else its phone
  bool lawyer = true;       // "[변] "
  bool nomi = true;         // "[담] "
  bool court = true;        // "[관] " the court's name, else the court text
};

// The chosen lines of row `row` of a ViewStatusQuery result whose value is
// not empty, in the order of CaptionLines, in code page 949.
std::vector<std::string> CaseCaption(const SqlResult& rows, size_t row,
                                     const CaptionLines& wanted = {});

}  // namespace qmx
