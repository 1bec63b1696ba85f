/*
 * Holds the reference store's schema as constant SQL and runs it against a store. Each row of
 * kTables pairs a CREATE TABLE text with a span of CREATE INDEX texts, empty where the primary key
 * is the only index. CreateReferenceTables walks the rows in order; since the statements say "if
 * not exists", a second run on a complete store changes nothing.
 */
#include "office/isam_tables.h"

namespace qmx {
namespace {

// The index arrays stand apart from kTables because a row holds just a span, which needs storage
// that outlives it. With lee first, this index serves a search by lee alone or by lee and city,
// but not one by city alone.
constexpr SqlFixed kAddressIndexes[] = {
    "create index if not exists addrcode_lee_city on tbl_qmb_addrcode (lee, city)",
};
constexpr SqlFixed kCourtIndexes[] = {
    "create index if not exists scourt_ctrl_loc on tbl_qmb_scourt (ctrl_loc)",
};
constexpr SqlFixed kProsecutorIndexes[] = {
    "create index if not exists spo_ctrl_loc on tbl_qmb_spo (ctrl_loc)",
};
constexpr SqlFixed kSuitCodeIndexes[] = {
    "create index if not exists suitcode_kind_code on tbl_qmb_suitcode (kind_code)",
};
constexpr SqlFixed kLinkIndexes[] = {
    "create index if not exists link_code on tbl_link (code)",
};
constexpr SqlFixed kSystemTemplateIndexes[] = {
    "create index if not exists qmb_infohmf_kind_code on tbl_qmb_infohmf (kind_code)",
};
constexpr SqlFixed kOfficeTemplateIndexes[] = {
    "create index if not exists user_infohmf_kind_code on tbl_user_infohmf (kind_code)",
};

// Texts without a stated width hold any length; the widths given are those
// the clients' fields take.
constexpr IsamTable kTables[] = {
    {"tbl_qmb_addrcode",
     "create table if not exists tbl_qmb_addrcode (code varchar(10) primary key, "
     "city varchar(40), gugun varchar(40), dong varchar(40), lee varchar(40))",
     kAddressIndexes},
    {"tbl_qmb_scourt",
     "create table if not exists tbl_qmb_scourt (ctrl_loc varchar(10), control_suit varchar(60), "
     "b_text varchar(20), b_value varchar(60))",
     kCourtIndexes},
    {"tbl_qmb_spo",
     "create table if not exists tbl_qmb_spo (ctrl_loc varchar(10), control_suit varchar(60), "
     "b_text varchar(20), b_value varchar(60))",
     kProsecutorIndexes},
    {"tbl_qmb_suitcode",
     "create table if not exists tbl_qmb_suitcode (kind_code varchar(4), code varchar(20))",
     kSuitCodeIndexes},
    {"tbl_link", "create table if not exists tbl_link (code varchar(20), jiga text, hs text)",
     kLinkIndexes},
    {"tbl_option",
     "create table if not exists tbl_option (Kind varchar(40), User_Id varchar(40), "
     "\"Values\" blob, primary key (User_Id, Kind))",
     {}},
    {"tbl_qmb_infohmf",
     "create table if not exists tbl_qmb_infohmf (Seq integer primary key, subject varchar(100), "
     "content text, kind varchar(40), kind_detail varchar(40), kind_code varchar(10), "
     "grade varchar(10), chk boolean)",
     kSystemTemplateIndexes},
    {"tbl_qmb_hmf",
     "create table if not exists tbl_qmb_hmf (Seq integer primary key, hmf blob)",
     {}},
    {"tbl_user_infohmf",
     "create table if not exists tbl_user_infohmf (Seq integer primary key, "
     "subject varchar(100), content text, kind varchar(40), kind_detail varchar(40), "
     "kind_code varchar(10), grade varchar(10), chk boolean)",
     kOfficeTemplateIndexes},
    {"tbl_user_hmf",
     "create table if not exists tbl_user_hmf (Seq integer primary key, hmf blob)",
     {}},
};

}  // namespace

// The span views a constant with static storage, so callers may keep it for the life of the
// program.
std::span<const IsamTable> ReferenceTables() {
  return kTables;
}

// An existing table is recognised by its name alone: a column added to a text above does not reach
// a store that already has that table.
void CreateReferenceTables(IsamStore& store) {
  IsamTransaction transaction(store);
  for (const IsamTable& table : kTables) {
    store.Execute(table.create);
    // An index can be made only once its table exists, so these follow the table's own statement.
    for (const SqlFixed& index : table.indexes) store.Execute(index);
  }
  transaction.Commit();
}

}  // namespace qmx
