/*
 * Describes the office database's tables as constant data and turns that data into MySQL
 * statements. Small helper functions build the columns, arrays of columns make the tables, and
 * kOfficeTables lists the tables under their names. CreateTableStatements renders one table and
 * SchemaStatements strings together the results for the whole list, both with a suffix added to
 * the table names. DeclaredTextLength reads the same data the other way, from a column's type text
 * back to its width, so a width changed in an array changes both the created column and the length
 * reported for it.
 */
#include "office/office_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "sql/sql_text.h"

namespace qmx {
namespace {

// The values are positional: name, type, default, primary key, indexed. The empty default makes
// CreateTableStatements leave out the DEFAULT clause, so a row that does not set the column holds
// NULL.
constexpr SchemaColumn Column(SqlFixed name, SqlFixed type) {
  return {name, type, {}, false, false};
}
// The index covers the whole column, so this does not suit TEXT or LONGBLOB columns: MySQL refuses
// an index on those without a prefix length.
constexpr SchemaColumn Indexed(SqlFixed name, SqlFixed type) {
  return {name, type, {}, false, true};
}
// Key columns get an index of their own besides the primary key.
constexpr SchemaColumn PrimaryKey(SqlFixed name, SqlFixed type) {
  // The fourth value puts the column into the PRIMARY KEY clause, the fifth adds the separate
  // CREATE INDEX.
  return {name, type, {}, true, true};
}
// The default is SQL text and carries its own quotes: "'N'" becomes DEFAULT 'N'. Without one the
// column starts as NULL, so it has three states and a test for 'N' misses the rows that were never
// set.
constexpr SchemaColumn YesNo(SqlFixed name, SqlFixed default_value = {}) {
  return {name, "ENUM('Y','N')", default_value, false, false};
}

// The columns of `head` followed by those of `tail`, for tables that share
// most of their columns.
template <size_t N, size_t M>
constexpr std::array<SchemaColumn, N + M> Join(const std::array<SchemaColumn, N>& head,
                                               const std::array<SchemaColumn, M>& tail) {
  // The lengths add up at compile time: one owner key joined to the 16 contact columns gives an
  // array of 17. The order of the arguments is the column order of the table.
  std::array<SchemaColumn, N + M> joined{};
  std::copy(head.begin(), head.end(), joined.begin());
  // The tail starts at index N, right behind the head, so the two copies fill the N + M places
  // without a gap.
  std::copy(tail.begin(), tail.end(), joined.begin() + N);
  return joined;
}

// Shared by the tables that carry this flag; it renders as chk ENUM('Y','N') DEFAULT 'N', so new
// rows start at 'N' when the insert leaves it out.
constexpr SchemaColumn kChk = YesNo("chk", "'N'");
// NULL keeps a server without explicit_defaults_for_timestamp from giving the
// first TIMESTAMP column ON UPDATE CURRENT_TIMESTAMP, which would overwrite
// alert times whenever their row is updated.
constexpr SqlFixed kTimestamp = "TIMESTAMP NULL";

// One column a line, in table order; the formatter would pack short tables into a grid.
// clang-format off
constexpr SchemaColumn kSuits[] = {
    PrimaryKey("suit_key", "VARCHAR(80)"),
    Indexed("suit_no", "VARCHAR(50)"),
    Indexed("suit_name", "VARCHAR(100)"),
    Indexed("suit_num", "VARCHAR(100)"),
    Indexed("suit_kind", "VARCHAR(20)"),
    Column("suit_kind_detail", "VARCHAR(40)"),
    Column("suit_kind_code", "VARCHAR(10)"),
    Column("suit_client", "VARCHAR(100)"),
    Column("suit_other", "VARCHAR(100)"),
    Column("suit_status", "VARCHAR(10)"),
    Indexed("suim_dt", "VARCHAR(10)"),
    Indexed("nomi", "VARCHAR(50)"),
    Indexed("lawyer", "VARCHAR(50)"),
    Column("unch_date", "VARCHAR(10)"),
    Column("judg_date", "VARCHAR(10)"),
    Column("moti_subject", "VARCHAR(50)"),
    Column("moti_date", "VARCHAR(10)"),
    Column("ctrl_loc", "VARCHAR(10)"),
    Column("b_text", "VARCHAR(30)"),
    Column("b_value", "VARCHAR(30)"),
    Column("sn_year", "VARCHAR(4)"),
    Column("sn_gubn", "VARCHAR(10)"),
    Column("sn_num", "VARCHAR(30)"),
    Column("sn_name", "VARCHAR(50)"),
    Column("sn_sctime", kTimestamp),
    Column("control_suit", "VARCHAR(50)"),
    Column("cham", "VARCHAR(50)"),
    Column("judge", "VARCHAR(30)"),
    Column("chief", "VARCHAR(30)"),
    Column("court", "VARCHAR(50)"),
    Column("grade", "VARCHAR(20)"),
    Column("price_suit", "BIGINT"),
    Column("cost_accept", "BIGINT"),
    Column("memo", "TEXT"),
    Indexed("write_user", "VARCHAR(50)"),
    Indexed("view_type", "VARCHAR(10)"),
    Indexed("view_group", "VARCHAR(80)"),
    Indexed("write_date", "VARCHAR(10)"),
    Indexed("edit_date", "VARCHAR(10)"),
    Column("cl_type", "VARCHAR(10)"),
    Column("cl_typetext", "VARCHAR(50)"),
    Indexed("cl_key", "VARCHAR(80)"),
    Indexed("work_key", "VARCHAR(80)"),
    Column("cl_note", "TEXT"),
    kChk,
};

// suit_key is indexed but not unique, so one suit_key can have many rows here; unch_key tells them
// apart. No foreign key is declared in this schema, so the server neither checks that a suit_key
// exists in tbl_suits nor removes these rows along with it.
constexpr SchemaColumn kUnchFixed[] = {
    Indexed("suit_key", "VARCHAR(80)"),
    PrimaryKey("unch_key", "VARCHAR(80)"),
    Column("base_date", "VARCHAR(10)"),
    Indexed("unch_date", "VARCHAR(10)"),
    Column("unch_content", "VARCHAR(100)"),
    Column("unch_result", "VARCHAR(100)"),
    Column("unch_kind", "VARCHAR(30)"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// Date and time are separate text columns, and text compares character by character: "9:30" sorts
// after "10:00", while "09:30" sorts before it. Only judg_date has an index, so ordering within a
// day is left to a sort.
constexpr SchemaColumn kJudgFixed[] = {
    Indexed("suit_key", "VARCHAR(80)"),
    PrimaryKey("judg_key", "VARCHAR(80)"),
    Indexed("judg_date", "VARCHAR(10)"),
    Column("judg_time", "VARCHAR(6)"),
    Column("judg_content", "VARCHAR(100)"),
    Column("judg_result", "VARCHAR(100)"),
    Indexed("judg_kind", "VARCHAR(30)"),
    Indexed("judg_place", "VARCHAR(30)"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// The three content columns are TEXT, so DeclaredTextLength returns nothing for them.
constexpr SchemaColumn kProcFixed[] = {
    Indexed("suit_key", "VARCHAR(80)"),
    PrimaryKey("proc_key", "VARCHAR(80)"),
    Indexed("proc_date", "VARCHAR(10)"),
    Column("c_content", "TEXT"),
    Column("l_content", "TEXT"),
    Column("j_content", "TEXT"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// Unlike proc_date in kProcFixed, prep_date has no index, so a search by that date alone reads the
// whole table.
constexpr SchemaColumn kPrepareSuit[] = {
    Indexed("suit_key", "VARCHAR(80)"),
    PrimaryKey("prep_key", "VARCHAR(80)"),
    Column("prep_date", "VARCHAR(10)"),
    Column("c_content", "TEXT"),
    Column("l_content", "TEXT"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// The alram and msg columns resemble those of kAppointmentColumns but cannot be shared with them:
// here alram_date comes before alram_kind, and msg_take and msg_send are 30 wide instead of 20.
constexpr SchemaColumn kMotionSuit[] = {
    Indexed("suit_key", "VARCHAR(80)"),
    PrimaryKey("moti_key", "VARCHAR(80)"),
    Indexed("moti_date", "VARCHAR(10)"),
    Indexed("subject", "VARCHAR(50)"),
    Column("content", "TEXT"),
    Column("outcome", "VARCHAR(100)"),
    YesNo("alram"),
    Column("alram_date", "VARCHAR(10)"),
    Column("alram_kind", "VARCHAR(10)"),
    Column("alram_start", "VARCHAR(10)"),
    Column("alram_end", "VARCHAR(10)"),
    YesNo("msg"),
    Column("msg_time", "VARCHAR(30)"),
    Column("msg_text", "TEXT"),
    Column("msg_take", "VARCHAR(30)"),
    Column("msg_send", "VARCHAR(30)"),
    YesNo("msg_result"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// Both suit keys are indexed, so a link can be found from either end. Nothing stops the same pair
// from being stored twice, since only rela_key is unique.
constexpr SchemaColumn kRelateSuit[] = {
    PrimaryKey("rela_key", "VARCHAR(80)"),
    Indexed("suit_key", "VARCHAR(80)"),
    Indexed("rela_suit_key", "VARCHAR(80)"),
    Column("data", "TEXT"),
    Column("note", "TEXT"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// Holds what describes a file, while its bytes are in kFilesSuitDoc under the same file_key.
// doc_exist starts as 'N' and is an ordinary column: the server does not change it when a row with
// the bytes appears.
constexpr SchemaColumn kFilesSuit[] = {
    Indexed("suit_key", "VARCHAR(80)"),
    PrimaryKey("file_key", "VARCHAR(80)"),
    Indexed("file_date", "VARCHAR(10)"),
    Column("date_type", "VARCHAR(50)"),
    Indexed("doc_name", "VARCHAR(20)"),
    Column("doc_content", "TEXT"),
    Column("doc_ext", "VARCHAR(10)"),
    YesNo("doc_exist", "'N'"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// With the LONGBLOB in a table of its own, a query on tbl_files_suit, even one selecting every
// column, does not read the documents. Deleting a row there leaves its bytes here, as no
// constraint joins the two.
constexpr SchemaColumn kFilesSuitDoc[] = {
    PrimaryKey("file_key", "VARCHAR(80)"),
    Column("doc", "LONGBLOB"),
};

// cl_noseq has a plain index and no AUTO_INCREMENT, so the server neither hands out its numbers
// nor keeps them unique; whoever inserts a row must supply the value.
constexpr SchemaColumn kClient[] = {
    PrimaryKey("cl_key", "VARCHAR(80)"),
    Column("cl_kind", "VARCHAR(20)"),
    Indexed("cl_name", "VARCHAR(80)"),
    Indexed("cl_num", "VARCHAR(14)"),
    Column("cl_addr_1", "VARCHAR(100)"),
    Column("cl_addr_2", "VARCHAR(100)"),
    Column("cl_post", "VARCHAR(10)"),
    Column("tax_name", "VARCHAR(80)"),
    Column("tax_owner", "VARCHAR(50)"),
    Indexed("tax_num", "VARCHAR(20)"),
    Column("tax_status", "VARCHAR(50)"),
    Column("tax_item", "VARCHAR(50)"),
    Column("tax_addr_1", "VARCHAR(100)"),
    Column("tax_addr_2", "VARCHAR(100)"),
    Indexed("cl_noseq", "BIGINT"),
    Indexed("cl_type", "VARCHAR(20)"),
    Indexed("cl_grade", "SMALLINT"),
    Column("cl_memo", "TEXT"),
    Indexed("write_user", "VARCHAR(50)"),
    Indexed("view_type", "VARCHAR(10)"),
    Indexed("view_group", "VARCHAR(80)"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// Contact records of clients and of persons differ only in the owner's key.
constexpr std::array kWorkColumns = {
    PrimaryKey("work_key", "VARCHAR(80)"),
    Indexed("work_name", "VARCHAR(80)"),
    Column("work_phone", "VARCHAR(20)"),
    Column("work_fax", "VARCHAR(20)"),
    Column("work_post", "VARCHAR(10)"),
    Column("work_addr_1", "VARCHAR(100)"),
    Column("work_addr_2", "VARCHAR(100)"),
    Column("work_dept", "VARCHAR(20)"),
    Column("work_position", "VARCHAR(20)"),
    Column("home_phone", "VARCHAR(20)"),
    Column("work_mobile", "VARCHAR(20)"),
    Column("work_email", "VARCHAR(100)"),
    Column("work_homep", "VARCHAR(100)"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// The owner's key comes first in the table, but work_key from the shared part is the primary key,
// so one client can have several contact rows. A change to kWorkColumns alters tbl_per_work as
// well.
constexpr auto kClientWork = Join(std::array{Indexed("cl_key", "VARCHAR(80)")}, kWorkColumns);

// valid_per has no default, so a row inserted without it holds NULL, neither 'Y' nor 'N'. tax_num
// is not indexed here, though it is in kClient.
constexpr SchemaColumn kPerson[] = {
    PrimaryKey("per_key", "VARCHAR(80)"),
    Indexed("per_kind", "VARCHAR(20)"),
    Indexed("per_name", "VARCHAR(80)"),
    Column("per_num", "VARCHAR(14)"),
    Column("per_addr_1", "VARCHAR(100)"),
    Column("per_addr_2", "VARCHAR(100)"),
    Column("per_post", "VARCHAR(10)"),
    Column("branch_kind", "VARCHAR(30)"),
    Column("branch_name", "VARCHAR(50)"),
    Column("branch_post", "VARCHAR(10)"),
    Column("branch_addr_1", "VARCHAR(100)"),
    Column("branch_addr_2", "VARCHAR(100)"),
    Column("tax_name", "VARCHAR(80)"),
    Column("tax_owner", "VARCHAR(50)"),
    Column("tax_num", "VARCHAR(20)"),
    Column("tax_status", "VARCHAR(50)"),
    Column("tax_item", "VARCHAR(50)"),
    Column("tax_addr_1", "VARCHAR(100)"),
    Column("tax_addr_2", "VARCHAR(100)"),
    YesNo("valid_per"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// Same shape as kClientWork with per_key as the owner. The two tables are separate, so a work_key
// is unique within each of them but may occur in both.
constexpr auto kPerWork = Join(std::array{Indexed("per_key", "VARCHAR(80)")}, kWorkColumns);

// per_key links a row to tbl_person by value and is not unique, so a person may have several
// agents.
constexpr SchemaColumn kPerAgent[] = {
    Indexed("per_key", "VARCHAR(80)"),
    PrimaryKey("agent_key", "VARCHAR(80)"),
    Column("agent_kind", "VARCHAR(10)"),
    Column("agent_enti", "VARCHAR(50)"),
    Column("agent_name", "VARCHAR(50)"),
    Column("agent_num", "VARCHAR(14)"),
    Column("agent_post", "VARCHAR(10)"),
    Column("agent_addr_1", "VARCHAR(100)"),
    Column("agent_addr_2", "VARCHAR(100)"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// The 11 in INT(11) is a display width and does not limit the value; DeclaredTextLength passes
// over the type because it is no text. per_key and work_key are unindexed, so finding every row of
// one person reads the whole table, while finding those of one suit_key does not.
constexpr SchemaColumn kSuitPer[] = {
    PrimaryKey("suit_per_key", "VARCHAR(80)"),
    Indexed("input_od", "INT(11)"),
    Indexed("req_per", "VARCHAR(10)"),
    Indexed("req_suit", "VARCHAR(30)"),
    Column("delivery_post", "VARCHAR(10)"),
    Column("delivery_1", "VARCHAR(100)"),
    Column("delivery_2", "VARCHAR(100)"),
    Column("agent_kind", "VARCHAR(30)"),
    Column("agent_name", "VARCHAR(60)"),
    Column("ref_suit", "VARCHAR(100)"),
    Indexed("suit_key", "VARCHAR(80)"),
    Column("per_key", "VARCHAR(80)"),
    Column("work_key", "VARCHAR(80)"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// Appointments and anniversaries differ only in their key and date columns.
constexpr std::array kAppointmentColumns = {
    Indexed("subject", "VARCHAR(40)"),
    Column("content", "TEXT"),
    YesNo("alram"),
    Column("alram_kind", "VARCHAR(10)"),
    Column("alram_date", "VARCHAR(10)"),
    Column("alram_start", "VARCHAR(10)"),
    Column("alram_end", "VARCHAR(10)"),
    YesNo("msg"),
    Column("msg_time", "VARCHAR(30)"),
    Column("msg_text", "TEXT"),
    Column("msg_take", "VARCHAR(20)"),
    Column("msg_send", "VARCHAR(20)"),
    YesNo("msg_result"),
    Column("suit_key", "VARCHAR(80)"),
    Column("client_key", "VARCHAR(80)"),
    Indexed("write_user", "VARCHAR(50)"),
    Indexed("view_type", "VARCHAR(10)"),
    Indexed("view_group", "VARCHAR(80)"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// Two columns of its own and the 21 shared ones make 23. sch_key must stay in the head, as the
// shared part marks no primary key and the table would be created without one.
constexpr auto kSchedule = Join(
    std::array{PrimaryKey("sch_key", "VARCHAR(80)"), Indexed("sch_date", "VARCHAR(10)")},
    kAppointmentColumns);

// A column added to kAppointmentColumns appears in this table and in tbl_schedule, at the same
// distance from the end.
constexpr auto kAnniversary = Join(
    std::array{PrimaryKey("anni_key", "VARCHAR(80)"), Indexed("anni_date", "VARCHAR(10)")},
    kAppointmentColumns);

// The type text carries the column's attributes too. MySQL accepts AUTO_INCREMENT only on a column
// that is a key when the table is made, so seq depends on the PRIMARY KEY clause inside CREATE
// TABLE; the index created afterwards would come too late.
constexpr SchemaColumn kViewStatus[] = {
    PrimaryKey("seq", "BIGINT NOT NULL AUTO_INCREMENT"),
    Indexed("view_key", "VARCHAR(80)"),
    Indexed("view_date", "VARCHAR(10)"),
    Indexed("kind", "VARCHAR(10)"),
    Indexed("subject", "VARCHAR(40)"),
    Column("content", "TEXT"),
    Indexed("write_user", "VARCHAR(50)"),
    Column("suit_key", "VARCHAR(80)"),
    Column("client_key", "VARCHAR(80)"),
    Indexed("rela_key", "VARCHAR(80)"),
    kChk,
};

// alram_start and alram_end are real timestamps here, whereas the columns of the same names in
// tbl_motion_suit and the appointment tables are VARCHAR(10) text. A value taken from one to the
// other has to be converted.
constexpr SchemaColumn kAlertStatus[] = {
    PrimaryKey("alert_key", "VARCHAR(80)"),
    Indexed("view_key", "VARCHAR(80)"),
    Indexed("rela_key", "VARCHAR(80)"),
    Indexed("suit_key", "VARCHAR(80)"),
    Indexed("alram_start", kTimestamp),
    Indexed("alram_end", kTimestamp),
    Indexed("view_user", "VARCHAR(50)"),
    kChk,
};

// suit_kind_code is 4 wide here and 10 wide in tbl_suits, so a longer code that fits there does
// not fit here.
constexpr SchemaColumn kUserFiles[] = {
    PrimaryKey("user_key", "VARCHAR(80)"),
    Indexed("suit_kind", "VARCHAR(10)"),
    Column("suit_kind_code", "VARCHAR(4)"),
    Indexed("doc_name", "VARCHAR(20)"),
    Column("doc_content", "TEXT"),
    Column("doc_ext", "VARCHAR(10)"),
    Indexed("write_user", "VARCHAR(50)"),
    Indexed("view_type", "VARCHAR(10)"),
    Indexed("view_group", "VARCHAR(80)"),
    Indexed("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// Split from tbl_user_files in the same way as kFilesSuitDoc from kFilesSuit: the two rows of a
// file share user_key, and whoever writes or deletes one must see to the other.
constexpr SchemaColumn kUserFilesDoc[] = {
    PrimaryKey("user_key", "VARCHAR(80)"),
    Column("doc", "LONGBLOB"),
};

// write_date has no index in this table; books_date and act_date are the indexed dates.
constexpr SchemaColumn kBooks[] = {
    PrimaryKey("books_key", "VARCHAR(80)"),
    Indexed("books_date", "VARCHAR(10)"),
    Indexed("act_date", "VARCHAR(10)"),
    Indexed("kind", "VARCHAR(10)"),
    Indexed("kind_doc", "VARCHAR(10)"),
    Indexed("method", "VARCHAR(10)"),
    Column("organ", "VARCHAR(50)"),
    Column("subject", "VARCHAR(50)"),
    Column("content", "TEXT"),
    Indexed("suit_key", "VARCHAR(80)"),
    Column("write_date", "VARCHAR(10)"),
    Column("edit_date", "VARCHAR(10)"),
    kChk,
};

// books_key leads back to tbl_books and may repeat, so one entry there can have several rows here.
constexpr SchemaColumn kBooksSuitrst[] = {
    PrimaryKey("suitrst_key", "VARCHAR(80)"),
    Indexed("books_key", "VARCHAR(80)"),
    Indexed("rst_key", "VARCHAR(80)"),
    Column("rst_kind", "VARCHAR(20)"),
    Column("rst_date", "VARCHAR(10)"),
    Column("rst_subject", "VARCHAR(50)"),
    Column("rst_data", "TEXT"),
    kChk,
};

// The key is spelled groupid here and groupId in kGroupUser. MySQL ignores case in column names,
// but DeclaredTextLength compares exactly and finds each only under its own spelling.
constexpr SchemaColumn kGroup[] = {
    PrimaryKey("groupid", "VARCHAR(80)"),
    Indexed("groupname", "VARCHAR(50)"),
    Indexed("grouptype", "VARCHAR(10)"),
    Column("tempData", "TEXT"),
    kChk,
};

// The four flags before chk start as 'Y', so a row inserted with nothing but its two ids has them
// all on. The pair of groupId and userId is not unique: the same user can be entered twice in a
// group under different seq values.
constexpr SchemaColumn kGroupUser[] = {
    PrimaryKey("seq", "INT NOT NULL AUTO_INCREMENT"),
    Indexed("groupId", "VARCHAR(80)"),
    Indexed("userId", "VARCHAR(80)"),
    YesNo("chkSuit", "'Y'"),
    YesNo("chkSch", "'Y'"),
    YesNo("chkClient", "'Y'"),
    YesNo("chkAlert", "'Y'"),
    kChk,
};

// readchk starts as 'N', so an insert need not mention it. seq is numbered by the server and grows
// with each note, which gives an order finer than send_date.
constexpr SchemaColumn kUserNote[] = {
    PrimaryKey("seq", "BIGINT NOT NULL AUTO_INCREMENT"),
    Indexed("send_user", "VARCHAR(80)"),
    Column("send_name", "VARCHAR(50)"),
    Column("send_nick", "VARCHAR(50)"),
    Indexed("post_user", "VARCHAR(50)"),
    Column("send_date", "VARCHAR(10)"),
    Column("content", "TEXT"),
    YesNo("readchk", "'N'"),
    kChk,
};

// Has no chk column, so a statement that sets or tests chk across the tables must leave this one
// out, like the two document tables. Names reach the server exactly as spelled, "postion"
// included.
constexpr SchemaColumn kUser[] = {
    PrimaryKey("userId", "VARCHAR(50)"),
    Indexed("nickname", "VARCHAR(50)"),
    Indexed("userName", "VARCHAR(50)"),
    Column("mobile", "VARCHAR(20)"),
    Column("linenum", "VARCHAR(20)"),
    Indexed("postion", "VARCHAR(20)"),
    Column("email", "VARCHAR(100)"),
    Column("firm_owner", "VARCHAR(50)"),
    Column("firm_name", "VARCHAR(80)"),
    Column("firm_phone", "VARCHAR(20)"),
    Column("firm_mobile", "VARCHAR(20)"),
    Column("firm_fax", "VARCHAR(20)"),
    Column("firm_pos1", "VARCHAR(4)"),
    Column("firm_pos2", "VARCHAR(4)"),
    Column("firm_addr_1", "VARCHAR(100)"),
    Column("firm_addr_2", "VARCHAR(100)"),
    Column("tax_name", "VARCHAR(80)"),
    Column("tax_owner", "VARCHAR(50)"),
    Column("tax_num", "VARCHAR(20)"),
    Column("tax_addr_1", "VARCHAR(100)"),
    Column("tax_addr_2", "VARCHAR(100)"),
    Column("tax_status", "VARCHAR(50)"),
    Column("tax_item", "VARCHAR(50)"),
};

// An array of columns takes effect only through its row here: without one its table is neither
// created nor found by DeclaredTextLength. The names are the plain ones; a suffix is added when
// statements are made. The order of the rows is the order of creation, but no table depends on
// another, as there are no foreign keys.
constexpr SchemaTable kOfficeTables[] = {
    {"tbl_suits", kSuits},
    {"tbl_unch_fixed", kUnchFixed},
    {"tbl_judg_fixed", kJudgFixed},
    {"tbl_proc_fixed", kProcFixed},
    {"tbl_prepare_suit", kPrepareSuit},
    {"tbl_motion_suit", kMotionSuit},
    {"tbl_relate_suit", kRelateSuit},
    {"tbl_files_suit", kFilesSuit},
    {"tbl_files_suit_doc", kFilesSuitDoc},
    {"tbl_client", kClient},
    {"tbl_client_work", kClientWork},
    {"tbl_person", kPerson},
    {"tbl_per_work", kPerWork},
    {"tbl_per_agent", kPerAgent},
    {"tbl_suit_per", kSuitPer},
    {"tbl_schedule", kSchedule},
    {"tbl_anniversary", kAnniversary},
    {"tbl_view_status", kViewStatus},
    {"tbl_alert_status", kAlertStatus},
    {"tbl_user_files", kUserFiles},
    {"tbl_user_files_doc", kUserFilesDoc},
    {"tbl_books", kBooks},
    {"tbl_books_suitrst", kBooksSuitrst},
    {"tbl_group", kGroup},
    {"tbl_group_user", kGroupUser},
    {"tbl_user_note", kUserNote},
    {"tbl_user", kUser},
};
// clang-format on

SqlText Joined(const std::vector<SqlText>& parts, SqlFixed separator) {
  SqlText text;
  // The separator goes in front of every part but the first: a, b and c with "," give "a,b,c". One
  // part comes back without a separator, and an empty list gives an empty text.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

}  // namespace

std::span<const SchemaTable> OfficeTables() {
  return kOfficeTables;
}

// The first statement returned creates the table and the rest its indexes, so they must run in
// this order. For tbl_files_suit_doc that is two: the table with file_key, doc and PRIMARY
// KEY(file_key), then the index file_key. There is no IF NOT EXISTS, so the server reports an
// error when the table is already there.
std::vector<SqlText> CreateTableStatements(const SchemaTable& table, std::string_view suffix) {
  // The suffix comes from the caller, so the finished name is quoted as one identifier. Column
  // names go into the statements unquoted and so must not be reserved words.
  const SqlText name = QuoteIdentifier(std::string(table.name.view()) + std::string(suffix));
  std::vector<SqlText> definitions;
  std::vector<SqlText> key;
  for (const SchemaColumn& column : table.columns) {
    SqlText definition = column.name + " " + column.type;
    // An empty default means no clause at all: DEFAULT with nothing behind it would be a syntax
    // error.
    if (!column.default_value.view().empty()) definition += " DEFAULT " + column.default_value;
    definitions.push_back(std::move(definition));
    // Collected in column order, so two marked columns a and b would give one combined PRIMARY
    // KEY(a,b) rather than two clauses, which MySQL rejects.
    if (column.primary_key) key.emplace_back(column.name);
  }
  // Skipped when no column is marked, since an empty PRIMARY KEY() does not parse. It joins the
  // list as one more definition and so gets its comma from the same call as the columns.
  if (!key.empty()) definitions.push_back("PRIMARY KEY(" + Joined(key, ",") + ")");

  std::vector<SqlText> statements = {"CREATE TABLE " + name + " (" + Joined(definitions, ", ") +
                                     ")"};
  // Each index takes the name of its column. That works because MySQL keeps index names per table,
  // so suit_key can name an index in many tables.
  for (const SchemaColumn& column : table.columns) {
    if (!column.indexed) continue;
    statements.push_back("CREATE INDEX " + column.name + " ON " + name + " (" + column.name +
                         " ASC)");
  }
  return statements;
}

// The list is flat, with each table's CREATE TABLE directly before its own indexes. Running it
// from front to back therefore meets every table before the statements that need it; the same
// suffix goes to all of them.
std::vector<SqlText> SchemaStatements(std::string_view suffix) {
  std::vector<SqlText> statements;
  for (const SchemaTable& table : kOfficeTables) {
    std::vector<SqlText> more = CreateTableStatements(table, suffix);
    statements.insert(statements.end(), more.begin(), more.end());
  }
  return statements;
}

// Gives the width in characters, as MySQL counts VARCHAR, not in bytes: "tbl_client" with "cl_num"
// gives 14. The result is empty for an unknown table or column and for types without a stated text
// width, such as TEXT, BIGINT or ENUM. Names must match in case, and the table name must come
// without a suffix.
std::optional<size_t> DeclaredTextLength(std::string_view table, std::string_view column) {
  for (const SchemaTable& schema : OfficeTables()) {
    if (schema.name.view() != table) continue;
    for (const SchemaColumn& declared : schema.columns) {
      if (declared.name.view() != column) continue;
      const std::string_view type = declared.type.view();
      // The test is made at the start of the type, so "VARCHAR(80)" does not also count as
      // "CHAR(". It is case-sensitive, so types in the arrays must be written in capitals to be
      // recognised.
      for (std::string_view text_type : {"VARCHAR(", "CHAR("}) {
        if (!type.starts_with(text_type)) continue;
        size_t length = 0;
        const char* first = type.data() + text_type.size();
        // from_chars stops at the first character that is no digit: for "VARCHAR(80)" it starts at
        // the 8, sets length to 80 and leaves `end` on the closing bracket. It needs no
        // terminating null, which a string_view does not promise.
        const auto [end, error] = std::from_chars(first, type.data() + type.size(), length);
        // The error covers missing digits and a number too large for size_t. `end` is compared
        // with the end of the text before it is read, so an unclosed "VARCHAR(80" yields no
        // length.
        if (error == std::errc() && end < type.data() + type.size() && *end == ')') return length;
      }
    }
  }
  return std::nullopt;
}

}  // namespace qmx
