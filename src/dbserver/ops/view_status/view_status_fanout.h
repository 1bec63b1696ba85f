// The fan-out of dated items (hearings, deadlines, progress entries,
// appointments, anniversaries) to the users who may see them: one
// view-status row per item and recipient, and alert rows for the recipients
// who take alerts. One implementation for the `_addViewStatus` operation and
// for every operation that writes such an item, and the same for the deletes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/field_list.h"
#include "sql/mysql_session.h"

namespace qmx {

// What an item is announced as.
struct ViewStatusItem {
  std::string view_key;  // the same for every recipient's copy
  std::string view_date;
  std::string kind;
  std::string subject;
  std::string content;   // packed lines, stored unpacked
  std::string rela_key;  // the key of the item's own row
  std::string suit_key;
  std::string client_key;
};

struct ViewStatusAlert {
  std::string view_key;
  std::string rela_key;
  std::string alram_start;  // "YYYY-MM-DD HH:NN"
  std::string alram_end;
  std::string suit_key;
};

// The record kinds whose group rights choose the recipients.
inline constexpr std::string_view kDataKindSuit = "Suit";
inline constexpr std::string_view kDataKindSchedule = "Sch";

struct ViewStatusBatch {
  std::string data_kind;  // kDataKindSuit or kDataKindSchedule
  std::string view_type;  // "ALL", "GRP", else the owner only
  std::string view_group;
  std::string write_user;
  std::vector<ViewStatusItem> items;
  std::vector<ViewStatusAlert> alerts;
};

// The batch as the `_addViewStatus` field list carries it (`nCnt` items,
// `aCnt` alerts, numbered from 1).
ViewStatusBatch ViewStatusBatchFromFields(const FieldList& fields);

// Inserts the copies of the items for the recipients of the batch's
// visibility and the alerts for its alert recipients; alerts whose end has
// passed, and alerts whose start does not read as a date and time, are not
// made. The recipients are read once.
void AddViewStatus(MySqlSession& session, const ViewStatusBatch& batch);

// The view-status and alert rows of the items, cases or alerts named.
void DeleteViewStatusOfItems(MySqlSession& session, std::span<const std::string> rela_keys);
void DeleteViewStatusOfSuits(MySqlSession& session, std::span<const std::string> suit_keys);
void DeleteAlerts(MySqlSession& session, std::span<const std::string> alert_keys);
// One user's copies (view-status rows and alerts) of the items named by view key.
void DeleteViewStatusOfUser(MySqlSession& session, const std::string& user,
                            std::span<const std::string> view_keys);

}  // namespace qmx
