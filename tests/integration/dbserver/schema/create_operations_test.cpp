// The three creations against the private server: what they reply, and the
// tables, columns, keys, indexes, account and folder they leave behind, read
// back from the server's own catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/field_list.h"
#include "common/guid.h"
#include "dbserver/runner/db_create.h"
#include "dbserver/runner/server_context.h"
#include "private_mariadb.h"

namespace qmx::testing {
namespace {

// Every office table as built, in creation order: per column its type and
// "key" (primary key), "index" (its own index), "auto" (auto-increment) or
// "default=<literal>". Written out here, not taken from the code under test.
constexpr std::string_view kExpectedTables = R"(
tbl_suits
  suit_key VARCHAR(80) key index; suit_no VARCHAR(50) index; suit_name VARCHAR(100) index;
  suit_num VARCHAR(100) index; suit_kind VARCHAR(20) index; suit_kind_detail VARCHAR(40);
  suit_kind_code VARCHAR(10); suit_client VARCHAR(100); suit_other VARCHAR(100);
  suit_status VARCHAR(10); suim_dt VARCHAR(10) index; nomi VARCHAR(50) index;
  lawyer VARCHAR(50) index; unch_date VARCHAR(10); judg_date VARCHAR(10);
  moti_subject VARCHAR(50); moti_date VARCHAR(10); ctrl_loc VARCHAR(10); b_text VARCHAR(30);
  b_value VARCHAR(30); sn_year VARCHAR(4); sn_gubn VARCHAR(10); sn_num VARCHAR(30);
  sn_name VARCHAR(50); sn_sctime TIMESTAMP; control_suit VARCHAR(50); cham VARCHAR(50);
  judge VARCHAR(30); chief VARCHAR(30); court VARCHAR(50); grade VARCHAR(20);
  price_suit BIGINT; cost_accept BIGINT; memo TEXT; write_user VARCHAR(50) index;
  view_type VARCHAR(10) index; view_group VARCHAR(80) index; write_date VARCHAR(10) index;
  edit_date VARCHAR(10) index; cl_type VARCHAR(10); cl_typetext VARCHAR(50);
  cl_key VARCHAR(80) index; work_key VARCHAR(80) index; cl_note TEXT;
  chk ENUM('Y','N') default='N';
tbl_unch_fixed
  suit_key VARCHAR(80) index; unch_key VARCHAR(80) key index; base_date VARCHAR(10);
  unch_date VARCHAR(10) index; unch_content VARCHAR(100); unch_result VARCHAR(100);
  unch_kind VARCHAR(30); write_date VARCHAR(10) index; edit_date VARCHAR(10);
  chk ENUM('Y','N') default='N';
tbl_judg_fixed
  suit_key VARCHAR(80) index; judg_key VARCHAR(80) key index; judg_date VARCHAR(10) index;
  judg_time VARCHAR(6); judg_content VARCHAR(100); judg_result VARCHAR(100);
  judg_kind VARCHAR(30) index; judg_place VARCHAR(30) index; write_date VARCHAR(10) index;
  edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_proc_fixed
  suit_key VARCHAR(80) index; proc_key VARCHAR(80) key index; proc_date VARCHAR(10) index;
  c_content TEXT; l_content TEXT; j_content TEXT; write_date VARCHAR(10) index;
  edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_prepare_suit
  suit_key VARCHAR(80) index; prep_key VARCHAR(80) key index; prep_date VARCHAR(10);
  c_content TEXT; l_content TEXT; write_date VARCHAR(10) index; edit_date VARCHAR(10);
  chk ENUM('Y','N') default='N';
tbl_motion_suit
  suit_key VARCHAR(80) index; moti_key VARCHAR(80) key index; moti_date VARCHAR(10) index;
  subject VARCHAR(50) index; content TEXT; outcome VARCHAR(100); alram ENUM('Y','N');
  alram_date VARCHAR(10); alram_kind VARCHAR(10); alram_start VARCHAR(10);
  alram_end VARCHAR(10); msg ENUM('Y','N'); msg_time VARCHAR(30); msg_text TEXT;
  msg_take VARCHAR(30); msg_send VARCHAR(30); msg_result ENUM('Y','N');
  write_date VARCHAR(10) index; edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_relate_suit
  rela_key VARCHAR(80) key index; suit_key VARCHAR(80) index; rela_suit_key VARCHAR(80) index;
  data TEXT; note TEXT; write_date VARCHAR(10) index; edit_date VARCHAR(10);
  chk ENUM('Y','N') default='N';
tbl_files_suit
  suit_key VARCHAR(80) index; file_key VARCHAR(80) key index; file_date VARCHAR(10) index;
  date_type VARCHAR(50); doc_name VARCHAR(20) index; doc_content TEXT; doc_ext VARCHAR(10);
  doc_exist ENUM('Y','N') default='N'; write_date VARCHAR(10) index; edit_date VARCHAR(10);
  chk ENUM('Y','N') default='N';
tbl_files_suit_doc
  file_key VARCHAR(80) key index; doc LONGBLOB;
tbl_client
  cl_key VARCHAR(80) key index; cl_kind VARCHAR(20); cl_name VARCHAR(80) index;
  cl_num VARCHAR(14) index; cl_addr_1 VARCHAR(100); cl_addr_2 VARCHAR(100);
  cl_post VARCHAR(10); tax_name VARCHAR(80); tax_owner VARCHAR(50); tax_num VARCHAR(20) index;
  tax_status VARCHAR(50); tax_item VARCHAR(50); tax_addr_1 VARCHAR(100);
  tax_addr_2 VARCHAR(100); cl_noseq BIGINT index; cl_type VARCHAR(20) index;
  cl_grade SMALLINT index; cl_memo TEXT; write_user VARCHAR(50) index;
  view_type VARCHAR(10) index; view_group VARCHAR(80) index; write_date VARCHAR(10) index;
  edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_client_work
  cl_key VARCHAR(80) index; work_key VARCHAR(80) key index; work_name VARCHAR(80) index;
  work_phone VARCHAR(20); work_fax VARCHAR(20); work_post VARCHAR(10);
  work_addr_1 VARCHAR(100); work_addr_2 VARCHAR(100); work_dept VARCHAR(20);
  work_position VARCHAR(20); home_phone VARCHAR(20); work_mobile VARCHAR(20);
  work_email VARCHAR(100); work_homep VARCHAR(100); write_date VARCHAR(10) index;
  edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_person
  per_key VARCHAR(80) key index; per_kind VARCHAR(20) index; per_name VARCHAR(80) index;
  per_num VARCHAR(14); per_addr_1 VARCHAR(100); per_addr_2 VARCHAR(100); per_post VARCHAR(10);
  branch_kind VARCHAR(30); branch_name VARCHAR(50); branch_post VARCHAR(10);
  branch_addr_1 VARCHAR(100); branch_addr_2 VARCHAR(100); tax_name VARCHAR(80);
  tax_owner VARCHAR(50); tax_num VARCHAR(20); tax_status VARCHAR(50); tax_item VARCHAR(50);
  tax_addr_1 VARCHAR(100); tax_addr_2 VARCHAR(100); valid_per ENUM('Y','N');
  write_date VARCHAR(10) index; edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_per_work
  per_key VARCHAR(80) index; work_key VARCHAR(80) key index; work_name VARCHAR(80) index;
  work_phone VARCHAR(20); work_fax VARCHAR(20); work_post VARCHAR(10);
  work_addr_1 VARCHAR(100); work_addr_2 VARCHAR(100); work_dept VARCHAR(20);
  work_position VARCHAR(20); home_phone VARCHAR(20); work_mobile VARCHAR(20);
  work_email VARCHAR(100); work_homep VARCHAR(100); write_date VARCHAR(10) index;
  edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_per_agent
  per_key VARCHAR(80) index; agent_key VARCHAR(80) key index; agent_kind VARCHAR(10);
  agent_enti VARCHAR(50); agent_name VARCHAR(50); agent_num VARCHAR(14);
  agent_post VARCHAR(10); agent_addr_1 VARCHAR(100); agent_addr_2 VARCHAR(100);
  write_date VARCHAR(10) index; edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_suit_per
  suit_per_key VARCHAR(80) key index; input_od INT(11) index; req_per VARCHAR(10) index;
  req_suit VARCHAR(30) index; delivery_post VARCHAR(10); delivery_1 VARCHAR(100);
  delivery_2 VARCHAR(100); agent_kind VARCHAR(30); agent_name VARCHAR(60);
  ref_suit VARCHAR(100); suit_key VARCHAR(80) index; per_key VARCHAR(80); work_key VARCHAR(80);
  write_date VARCHAR(10) index; edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_schedule
  sch_key VARCHAR(80) key index; sch_date VARCHAR(10) index; subject VARCHAR(40) index;
  content TEXT; alram ENUM('Y','N'); alram_kind VARCHAR(10); alram_date VARCHAR(10);
  alram_start VARCHAR(10); alram_end VARCHAR(10); msg ENUM('Y','N'); msg_time VARCHAR(30);
  msg_text TEXT; msg_take VARCHAR(20); msg_send VARCHAR(20); msg_result ENUM('Y','N');
  suit_key VARCHAR(80); client_key VARCHAR(80); write_user VARCHAR(50) index;
  view_type VARCHAR(10) index; view_group VARCHAR(80) index; write_date VARCHAR(10) index;
  edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_anniversary
  anni_key VARCHAR(80) key index; anni_date VARCHAR(10) index; subject VARCHAR(40) index;
  content TEXT; alram ENUM('Y','N'); alram_kind VARCHAR(10); alram_date VARCHAR(10);
  alram_start VARCHAR(10); alram_end VARCHAR(10); msg ENUM('Y','N'); msg_time VARCHAR(30);
  msg_text TEXT; msg_take VARCHAR(20); msg_send VARCHAR(20); msg_result ENUM('Y','N');
  suit_key VARCHAR(80); client_key VARCHAR(80); write_user VARCHAR(50) index;
  view_type VARCHAR(10) index; view_group VARCHAR(80) index; write_date VARCHAR(10) index;
  edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_view_status
  seq BIGINT key auto index; view_key VARCHAR(80) index; view_date VARCHAR(10) index;
  kind VARCHAR(10) index; subject VARCHAR(40) index; content TEXT;
  write_user VARCHAR(50) index; suit_key VARCHAR(80); client_key VARCHAR(80);
  rela_key VARCHAR(80) index; chk ENUM('Y','N') default='N';
tbl_alert_status
  alert_key VARCHAR(80) key index; view_key VARCHAR(80) index; rela_key VARCHAR(80) index;
  suit_key VARCHAR(80) index; alram_start TIMESTAMP index; alram_end TIMESTAMP index;
  view_user VARCHAR(50) index; chk ENUM('Y','N') default='N';
tbl_user_files
  user_key VARCHAR(80) key index; suit_kind VARCHAR(10) index; suit_kind_code VARCHAR(4);
  doc_name VARCHAR(20) index; doc_content TEXT; doc_ext VARCHAR(10);
  write_user VARCHAR(50) index; view_type VARCHAR(10) index; view_group VARCHAR(80) index;
  write_date VARCHAR(10) index; edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_user_files_doc
  user_key VARCHAR(80) key index; doc LONGBLOB;
tbl_books
  books_key VARCHAR(80) key index; books_date VARCHAR(10) index; act_date VARCHAR(10) index;
  kind VARCHAR(10) index; kind_doc VARCHAR(10) index; method VARCHAR(10) index;
  organ VARCHAR(50); subject VARCHAR(50); content TEXT; suit_key VARCHAR(80) index;
  write_date VARCHAR(10); edit_date VARCHAR(10); chk ENUM('Y','N') default='N';
tbl_books_suitrst
  suitrst_key VARCHAR(80) key index; books_key VARCHAR(80) index; rst_key VARCHAR(80) index;
  rst_kind VARCHAR(20); rst_date VARCHAR(10); rst_subject VARCHAR(50); rst_data TEXT;
  chk ENUM('Y','N') default='N';
tbl_group
  groupid VARCHAR(80) key index; groupname VARCHAR(50) index; grouptype VARCHAR(10) index;
  tempData TEXT; chk ENUM('Y','N') default='N';
tbl_group_user
  seq INT key auto index; groupId VARCHAR(80) index; userId VARCHAR(80) index;
  chkSuit ENUM('Y','N') default='Y'; chkSch ENUM('Y','N') default='Y';
  chkClient ENUM('Y','N') default='Y'; chkAlert ENUM('Y','N') default='Y';
  chk ENUM('Y','N') default='N';
tbl_user_note
  seq BIGINT key auto index; send_user VARCHAR(80) index; send_name VARCHAR(50);
  send_nick VARCHAR(50); post_user VARCHAR(50) index; send_date VARCHAR(10); content TEXT;
  readchk ENUM('Y','N') default='N'; chk ENUM('Y','N') default='N';
tbl_user
  userId VARCHAR(50) key index; nickname VARCHAR(50) index; userName VARCHAR(50) index;
  mobile VARCHAR(20); linenum VARCHAR(20); postion VARCHAR(20) index; email VARCHAR(100);
  firm_owner VARCHAR(50); firm_name VARCHAR(80); firm_phone VARCHAR(20);
  firm_mobile VARCHAR(20); firm_fax VARCHAR(20); firm_pos1 VARCHAR(4); firm_pos2 VARCHAR(4);
  firm_addr_1 VARCHAR(100); firm_addr_2 VARCHAR(100); tax_name VARCHAR(80);
  tax_owner VARCHAR(50); tax_num VARCHAR(20); tax_addr_1 VARCHAR(100); tax_addr_2 VARCHAR(100);
  tax_status VARCHAR(50); tax_item VARCHAR(50);
)";

// One table block of kExpectedTables in the form the checks compare. Each column and index becomes
// a finished line of text, so a table read back from the catalogue matches when two string vectors
// are equal, and a mismatch prints readably. Columns stay in their written order because the order
// in the table is checked too; indexes have no order worth checking, so both sides are sorted.
struct ExpectedTable {
  std::string name;
  std::vector<std::string> columns;  // as ColumnDescription gives them
  std::vector<std::string> indexes;  // as IndexDescription gives them, sorted
};

// Works on its own copy, so the caller's text stays as it was. The lambda takes an unsigned char
// because std::tolower is undefined for negative values, which a plain char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The type word in lower case, as the server shows it; integer display
// widths ("int(11)") say nothing about the column. ENUM values keep their case.
std::string CanonicalType(const std::string& type) {
  // A type without a parenthesis makes find return npos; clamping it to the length keeps the
  // substr calls in range. "TEXT" gives open = 4, the word "text" and an empty rest.
  const size_t open = std::min(type.find('('), type.size());
  const std::string word = Lower(type.substr(0, open));
  // "INT(11)" becomes "int" and "BIGINT" becomes "bigint", while "VARCHAR(80)" becomes
  // "varchar(80)" with its length kept, since there the number is part of the column. Only the
  // part before the parenthesis is lowered, so ENUM('Y','N') becomes enum('Y','N').
  return word.ends_with("int") ? word : word + type.substr(open);
}

// Both the expected tables and the catalogue rows pass through here, so the format is free to
// change as long as both keep using it. "suit_key VARCHAR(80) key" ends as "suit_key varchar(80)
// not null", and the usual chk column as "chk enum('Y','N') default 'N'". An empty default or
// extra means there is none. The column name is not lowered, so the case of names like tempData is
// checked as well.
std::string ColumnDescription(const std::string& name, const std::string& type, bool nullable,
                              const std::string& default_value, const std::string& extra) {
  std::string text = name + " " + CanonicalType(type);
  if (!nullable) text += " not null";
  if (!default_value.empty()) text += " default " + default_value;
  if (!extra.empty()) text += " " + Lower(extra);
  return text;
}

// The index name comes first and its single column in parentheses: "suit_no(suit_no)" for a
// column's own index, "PRIMARY(suit_key) unique" for a primary key. One column is enough because
// ExpectTablesAsBuilt rejects indexes that have more.
std::string IndexDescription(const std::string& index, const std::string& column, bool unique) {
  return index + "(" + column + ")" + (unique ? " unique" : "");
}

// Keeps empty parts: "a;b;" gives "a", "b" and "", and an empty text gives one empty part. The
// loop runs while start <= size so that the part after a trailing separator is still produced;
// after the last part start is size + 1, which ends it.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Drops the empty parts that indentation and repeated blanks leave. It splits at blanks alone, so
// a type or default in kExpectedTables must not contain one: ENUM('Y','N') has to be written
// without a blank after the comma.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (std::string& word : Split(text, ' ')) {
    if (!word.empty()) words.push_back(std::move(word));
  }
  return words;
}

// Parses kExpectedTables anew on every call. A line that starts in the first column names a table,
// and indented lines add columns to the table named last, so a table may spread over as many lines
// as it needs.
std::vector<ExpectedTable> ExpectedTables() {
  std::vector<ExpectedTable> tables;
  for (const std::string& line : Split(kExpectedTables, '\n')) {
    // The raw string starts and ends with a line break, which gives an empty first and last part.
    // Skipping them also makes the look at line[0] below valid.
    if (line.empty()) continue;
    if (line[0] != ' ') {
      tables.push_back({line, {}, {}});
      continue;
    }
    // Needs a table name before the first indented line, since back() on an empty vector is
    // undefined.
    ExpectedTable& table = tables.back();
    for (const std::string& entry : Split(line, ';')) {
      const std::vector<std::string> words = Words(entry);
      // Each column line ends with a semicolon, so its last entry is empty and has no words.
      if (words.empty()) continue;
      const std::string& name = words[0];
      bool key = false;
      std::string default_value;
      std::string extra;
      // Word 0 is the name and word 1 the type; the marks start at word 2 and may come in any
      // order.
      for (size_t i = 2; i < words.size(); ++i) {
        if (words[i] == "key") key = true;
        if (words[i] == "auto") extra = "auto_increment";
        // "key" and "index" are independent marks. A column with both, like suit_key of tbl_suits,
        // is expected to have two indexes: the primary key and a plain index named after the
        // column.
        if (words[i] == "index") table.indexes.push_back(IndexDescription(name, name, false));
        // Cuts off the 8 characters of "default=", so default='N' leaves 'N' with its quotes,
        // which is the form compared with COLUMN_DEFAULT.
        if (words[i].starts_with("default=")) default_value = words[i].substr(8);
      }
      if (key) table.indexes.push_back(IndexDescription("PRIMARY", name, true));
      // Only the key column is expected to be not null; all others, the TIMESTAMP columns
      // included, are expected to accept NULL.
      table.columns.push_back(ColumnDescription(name, words[1], !key, default_value, extra));
    }
    // Runs after every column line of a table, so the list is in order whichever line turns out to
    // be the last one.
    std::sort(table.indexes.begin(), table.indexes.end());
  }
  return tables;
}

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Throws instead of returning a status, so a failed preparation or catalogue query ends the test
// with the statement and the server's message, and no check runs on a half-prepared server. A
// statement that yields rows must go through Query, which fetches them; otherwise the connection
// cannot take the next statement.
void Exec(MYSQL* db, const std::string& sql) {
  if (mysql_real_query(db, sql.data(), sql.size()) != 0) {
    throw std::runtime_error(sql + ": " + mysql_error(db));
  }
}

Rows Query(MYSQL* db, const std::string& sql) {
  Exec(db, sql);
  // Reads the whole result into the client at once, which leaves the connection free for another
  // query while the caller walks the rows. It is null for a statement that yields no rows by
  // nature, such as an insert, and that counts as misuse here.
  MYSQL_RES* result = mysql_store_result(db);
  if (result == nullptr) throw std::runtime_error(sql + ": no result");
  Rows rows;
  const unsigned count = mysql_num_fields(result);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    // The lengths belong to the current row and must be fetched again after each mysql_fetch_row.
    // Using them instead of a terminating zero keeps values that contain zero bytes whole.
    const unsigned long* lengths = mysql_fetch_lengths(result);
    auto& values = rows.emplace_back();
    for (unsigned i = 0; i < count; ++i) {
      // SQL NULL becomes nullopt and stays distinct from an empty string, so callers decide for
      // themselves what a missing value means.
      values.push_back(row[i] ? std::optional<std::string>(std::string(row[i], lengths[i]))
                              : std::nullopt);
    }
  }
  mysql_free_result(result);
  return rows;
}

std::string Literal(MYSQL* db, const std::string& text) {
  // Escaping can double every byte and adds a terminating zero, hence twice the size plus one. The
  // call returns the length really written, and the resize cuts the buffer back to it.
  std::string escaped(text.size() * 2 + 1, '\0');
  escaped.resize(mysql_real_escape_string(db, escaped.data(), text.data(), text.size()));
  return "'" + escaped + "'";
}

// Quotes a name for use as a database or table name, doubling backticks inside it: "qmx`other;
// drop" becomes "`qmx``other; drop`". Literal is for values and does not fit here, because names
// and strings are quoted differently.
std::string Identifier(const std::string& name) {
  std::string quoted = "`";
  for (char c : name) quoted += c == '`' ? std::string("``") : std::string(1, c);
  return quoted + "`";
}

// The first value of every row.
std::vector<std::string> Column(const Rows& rows) {
  std::vector<std::string> values;
  // NULL turns into the text "NULL" so that every row yields one string. Further columns are
  // ignored, which is why queries that need several values join them with concat first.
  for (const auto& row : rows) values.push_back(row.at(0).value_or("NULL"));
  return values;
}

// A database that does not exist gives an empty list, not an error, because information_schema
// simply has no rows for it. Tests rely on this to say "no tables" whether or not the database was
// made. The sorting matches that of OfficeTableNames, so the two lists compare directly.
std::vector<std::string> TablesOf(MYSQL* db, const std::string& database) {
  std::vector<std::string> names =
      Column(Query(db, "select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA = " +
                           Literal(db, database)));
  std::sort(names.begin(), names.end());
  return names;
}

// The tables of `database` whose names end with `suffix`.
std::vector<std::string> SuffixedTablesOf(MYSQL* db, const std::string& database,
                                          const std::string& suffix) {
  std::vector<std::string> names = TablesOf(db, database);
  // The suffix is lowered because the tables are expected under lower-case names: a code C0003 is
  // looked for as "_c0003". The filter also leaves out tbl_qmb_customer and whatever else lives in
  // the same database.
  std::erase_if(names, [&](const std::string& name) { return !name.ends_with(Lower(suffix)); });
  return names;
}

std::vector<std::string> DatabasesOf(MYSQL* db) {
  return Column(Query(db, "show databases"));
}

// The names of the first `count` office tables with `suffix`, sorted.
std::vector<std::string> OfficeTableNames(const std::string& suffix, size_t count = 27) {
  // Picks the first tables in creation order and only then sorts, so a count of 11 means the first
  // eleven made, tbl_suits to tbl_client_work, and not the first eleven by name. A count beyond
  // the list throws from at().
  const std::vector<ExpectedTable> expected = ExpectedTables();
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back(expected.at(i).name + Lower(suffix));
  std::sort(names.begin(), names.end());
  return names;
}

// Checks columns, nullability, defaults, keys and indexes of the first
// `count` office tables in `database`, named with `suffix`.
void ExpectTablesAsBuilt(MYSQL* db, const std::string& database, const std::string& suffix,
                         size_t count = 27) {
  const std::vector<ExpectedTable> expected = ExpectedTables();
  // Guards the unchecked expected[i] below and catches a table lost while editing kExpectedTables.
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(expected.size(), 27u);
  for (size_t i = 0; i < count; ++i) {
    const std::string table = expected[i].name + Lower(suffix);
    // Both catalogue queries share this condition. The names are compared as string values here,
    // so they are quoted with Literal even though they name a database and a table.
    const std::string where = " where TABLE_SCHEMA = " + Literal(db, database) +
                              " and TABLE_NAME = " + Literal(db, table);
    std::vector<std::string> columns;
    // Sorting by ORDINAL_POSITION makes the column order part of the check; a column added in the
    // wrong place fails even if its type is right.
    for (const auto& row : Query(db,
                                 "select COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, "
                                 "EXTRA from information_schema.COLUMNS" +
                                     where + " order by ORDINAL_POSITION")) {
      // "No default" can arrive in two ways, as SQL NULL or as the text NULL. Both end as an empty
      // string here, which ColumnDescription leaves out.
      std::string default_value = row[3].value_or("");
      if (default_value == "NULL") default_value.clear();  // how MariaDB shows "no default"
      columns.push_back(
          ColumnDescription(*row[0], *row[1], *row[2] == "YES", default_value, *row[4]));
    }
    EXPECT_EQ(columns, expected[i].columns) << table;

    std::vector<std::string> indexes;
    for (const auto& row : Query(db,
                                 "select INDEX_NAME, COLUMN_NAME, NON_UNIQUE, SEQ_IN_INDEX, "
                                 "COLLATION from information_schema.STATISTICS" +
                                     where)) {
      // STATISTICS has one row per indexed column, numbered from 1 within its index. If every row
      // says 1, each row is a whole index and can be described by its single column.
      EXPECT_EQ(*row[3], "1") << table << ": " << *row[0] << " has more than one column";
      EXPECT_EQ(row[4].value_or(""), "A") << table << ": " << *row[0] << " is not ascending";
      // The catalogue stores the opposite of what IndexDescription takes: NON_UNIQUE is 0 for a
      // unique index. Only PRIMARY is expected to be one.
      indexes.push_back(IndexDescription(*row[0], *row[1], *row[2] == "0"));
    }
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, expected[i].indexes) << table;
  }
}

// The two reply texts of an operation, copied out of the handler so they outlive it. The status
// alone does not tell the outcomes apart: "makeDataBase" comes with "LocalDb", "OtherDb" or
// "TarvoDb" after a build, but also with "ExisitDb" when nothing was built.
struct Reply {
  std::string status;
  std::string detail;
};

// The request's field list for the server's administrator account.
FieldList RootRequest(const PrivateMariaDb& server) {
  FieldList fields;
  // The account name travels under "$mySQL$" and its password under "Password". The OtherCreate
  // tests add "DBName" to this list.
  fields.Set("$mySQL$", "root");
  fields.Set("Password", server.root_password);
  fields.Set("cust_code", "A0001");
  return fields;
}

// The request's field list for the central connection.
FieldList CentralRequest(const std::string& cust_code) {
  FieldList fields;
  // Carries no account or password; those of the central server are in the settings the fixture
  // fills. The code goes in exactly as given, blanks included, so a test can check how it is
  // trimmed.
  fields.Set("Host", "WAN");
  fields.Set("cust_code", cust_code);
  return fields;
}

// CleanUp and the queries on mysql.user and the grants spell this account out as
// 'opQMB'@'localhost', so a new name has to be changed there too.
constexpr std::string_view kLocalUser = "opQMB";
constexpr std::string_view kLocalPassword = "qmx4821";

// Runs the operations against a real server and looks at the result over a connection of its own,
// root_, so no check depends on the handler's view of things. Every test starts and ends with
// CleanUp, and tests that loop over cases call it between them when a case would disturb the next.
// Tests steer an operation by changing context_.settings before Run.
class DbCreateOperations : public ::testing::Test {
 protected:
  // The members are built in the order of their declaration, and each needs the one before: root_
  // connects with server_, and data_dir_ is asked for over root_. Reordering the declarations
  // would read members that are not yet built.
  DbCreateOperations()
      : server_(LoadPrivateMariaDb()),
        root_(ConnectAsRoot(server_)),
        data_dir_(*Query(root_.get(), "select @@datadir").at(0).at(0)) {
    ServerSettings& settings = context_.settings;
    // The client library reaches "localhost" through the Unix socket, not over TCP, so the socket
    // set below decides which server answers. It also matches the host part of the account,
    // 'opQMB'@'localhost'.
    settings.mysql_host = "localhost";
    settings.mysql_port = static_cast<int>(server_.port);
    settings.mysql_socket = server_.socket;
    settings.local_user = kLocalUser;
    settings.local_password = kLocalPassword;
    // The central server of the tests is the private one, reached over TCP.
    settings.central_host = server_.host;
    settings.central_port = static_cast<int>(server_.port);
    settings.central_user = "root";
    settings.central_password = server_.root_password;
  }

  // Notes whether "test" exists before CleanUp runs, because CleanUp drops that database when the
  // flag is false. A "test" database that was there beforehand therefore survives the tests.
  // Cleaning first also clears what an interrupted earlier run left of the local account and
  // dataqmb.
  void SetUp() override {
    const std::vector<std::string> databases = DatabasesOf(db());
    had_test_database_ = std::find(databases.begin(), databases.end(), "test") != databases.end();
    CleanUp();
  }
  void TearDown() override { CleanUp(); }

  MYSQL* db() { return root_.get(); }

  // Each call gets a new handler, so the reply of an earlier run cannot leak into the next. The
  // fields are passed on as one text, the form a request has.
  Reply Run(std::string_view proc, const FieldList& fields) {
    TDBCreate handler(context_);
    RunOperation(handler, proc, fields.Text());
    return {handler.ReplyStatus, handler.ReplyText};
  }

  // Lies inside the folder the server keeps for the dataqmb database. It is the place expected
  // when the settings name no folder for user files.
  std::filesystem::path DefaultUserFileFolder() const { return data_dir_ / "dataqmb" / "UserFile"; }

  // The central database "test" with a registry table of two offices.
  void MakeCentralDatabase(const std::string& cust_code) {
    // Leaves an existing "test" database in place and only adds to it.
    Exec(db(), "create database if not exists test");
    Exec(db(),
         "create or replace table test.tbl_qmb_customer (cust_code VARCHAR(20), WanDB "
         "ENUM('Y','N'))");
    // Both offices start with the mark 'N'. B0002 is never requested by a test; it is there to
    // show that an operation changes the mark of the requested office alone.
    Exec(db(), "insert into test.tbl_qmb_customer values (" + Literal(db(), cust_code) +
                   ", 'N'), ('B0002', 'N')");
    // Tells CleanUp which suffixed tables to look for and that the registry table is this test's
    // own.
    central_codes_.push_back(cust_code);
  }

  // One "code=mark" text per office, ordered by code, for example "B0002=N" and "C0003=Y". Tests
  // list B0002 first because their own codes sort after it.
  std::vector<std::string> WanDbMarks() {
    return Column(Query(db(),
                        "select concat(cust_code, '=', WanDB) from test.tbl_qmb_customer "
                        "order by cust_code"));
  }

  PrivateMariaDb server_;
  MysqlConnection root_;
  std::filesystem::path data_dir_;
  DbServerContext context_;
  std::vector<std::string> made_databases_;  // dropped after the test

  // A clean server for the local database: no local account, no dataqmb, and
  // no user-file folder, which would keep the server from dropping dataqmb.
  void CleanUp() {
    // Every step tolerates that its target is missing, so this can run before a test, between
    // cases and after a test, whatever the operation got done.
    Exec(db(), "drop user if exists 'opQMB'@'localhost'");
    std::filesystem::remove_all(DefaultUserFileFolder());
    Exec(db(), "drop database if exists dataqmb");
    // Tests enter a name here before the database is made, so it is dropped even when the test
    // fails halfway.
    for (const std::string& name : made_databases_) {
      Exec(db(), "drop database if exists " + Identifier(name));
    }
    // Drops the office tables one by one by name instead of the whole database, since "test" may
    // have existed before. For the code C0003 that means tbl_suits_c0003 and so on, the same names
    // OfficeTableNames gives the checks.
    for (const std::string& code : central_codes_) {
      for (const std::string& table : OfficeTableNames("_" + code)) {
        Exec(db(), "drop table if exists test." + Identifier(table));
      }
    }
    // An empty list means this test made no registry table, and then one that is already there is
    // left alone.
    if (!central_codes_.empty()) Exec(db(), "drop table if exists test.tbl_qmb_customer");
    if (!had_test_database_) Exec(db(), "drop database if exists test");
  }

 private:
  // Set in SetUp before the first CleanUp; true protects a "test" database these tests did not
  // make.
  bool had_test_database_ = false;
  std::vector<std::string> central_codes_;
};

// Opens a separate connection over the server's socket and closes it again on return, so it tests
// the account without touching root_. The views are copied into strings because the client library
// needs zero-terminated text; the copies live until the call has returned.
bool CanLogIn(const PrivateMariaDb& server, std::string_view user, std::string_view password) {
  MysqlConnection connection(mysql_init(nullptr), mysql_close);
  return mysql_real_connect(connection.get(), "localhost", std::string(user).c_str(),
                            std::string(password).c_str(), nullptr, 0, server.socket.c_str(),
                            0) != nullptr;
}

TEST_F(DbCreateOperations, LocalCreateBuildsTheOfficeDatabaseAndItsAccount) {
  const Reply reply = Run("LocalCreate", RootRequest(server_));
  EXPECT_EQ(reply.status, "makeDataBase");
  EXPECT_EQ(reply.detail, "LocalDb");

  // Asks with "show tables" as well as information_schema, so the tables must also be visible the
  // ordinary way. The list comes sorted by name, which puts tbl_view_status last although it is
  // the eighteenth table made.
  const std::vector<std::string> shown = Column(Query(db(), "show tables from dataqmb"));
  ASSERT_EQ(shown.size(), 27u);
  EXPECT_EQ(shown.back(), "tbl_view_status");
  EXPECT_EQ(TablesOf(db(), "dataqmb"), OfficeTableNames(""));
  ExpectTablesAsBuilt(db(), "dataqmb", "");

  EXPECT_TRUE(CanLogIn(server_, kLocalUser, kLocalPassword));
  // Shows that the password is really checked; an account made without one would pass the line
  // above just as well.
  EXPECT_FALSE(CanLogIn(server_, kLocalUser, "wrong12"));
  const std::vector<std::string> grants =
      Column(Query(db(), "show grants for 'opQMB'@'localhost'"));
  ASSERT_EQ(grants.size(), 1u);
  // Only the start and the end of the grant are compared, because the server puts the password
  // hash between them.
  EXPECT_TRUE(grants[0].starts_with("GRANT ALL PRIVILEGES ON *.* TO `opQMB`@`localhost`"))
      << grants[0];
  EXPECT_TRUE(grants[0].ends_with("WITH GRANT OPTION")) << grants[0];
  const Rows limits = Query(db(),
                            "select max_questions, max_updates, max_connections, "
                            "max_user_connections from mysql.user "
                            "where User = 'opQMB' and Host = 'localhost'");
  ASSERT_EQ(limits.size(), 1u);
  // Zero means "no limit" in all four columns.
  EXPECT_EQ(limits[0], (std::vector<std::optional<std::string>>{"0", "0", "0", "0"}));
  EXPECT_TRUE(std::filesystem::is_directory(DefaultUserFileFolder()));
}

TEST_F(DbCreateOperations, SecondLocalCreateStopsAtTheAccountAndChangesNothing) {
  ASSERT_EQ(Run("LocalCreate", RootRequest(server_)).detail, "LocalDb");
  // Databases, the office tables with their columns and indexes, and the
  // account with its grants and password hash.
  const auto snapshot = [&] {
    // Flattens everything into one list of lines, so a single comparison covers it all. Each query
    // yields one text column, as Column keeps only the first, and the catalogue queries are
    // ordered so that two snapshots line up. concat_ws skips NULL, hence the ifnull: without it a
    // missing default would vanish from the line instead of showing as '-'.
    std::vector<std::string> lines = DatabasesOf(db());
    for (const std::string& sql : {
             std::string("select concat_ws(' ', TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, "
                         "ifnull(COLUMN_DEFAULT, '-'), EXTRA) from information_schema.COLUMNS "
                         "where TABLE_SCHEMA = 'dataqmb' order by TABLE_NAME, ORDINAL_POSITION"),
             std::string("select concat_ws(' ', TABLE_NAME, INDEX_NAME, COLUMN_NAME) from "
                         "information_schema.STATISTICS where TABLE_SCHEMA = 'dataqmb' "
                         "order by TABLE_NAME, INDEX_NAME"),
             std::string("show grants for 'opQMB'@'localhost'"),
             std::string("select concat_ws(' ', Host, User, authentication_string, "
                         "max_questions) from mysql.user where User = 'opQMB'"),
         }) {
      for (std::string& line : Column(Query(db(), sql))) lines.push_back(std::move(line));
    }
    return lines;
  };
  const std::vector<std::string> before = snapshot();
  // Makes sure the snapshot really holds the built tables; two nearly empty snapshots would be
  // equal and prove nothing.
  ASSERT_GT(before.size(), 27u);

  context_.settings.local_password = "abc9999";  // not applied: the account exists
  const Reply again = Run("LocalCreate", RootRequest(server_));
  EXPECT_EQ(again.status, "ErrorSQL");
  EXPECT_EQ(again.detail, "");
  EXPECT_EQ(snapshot(), before);
  // The first password still works although the settings now hold another, so the second run did
  // not touch the account.
  EXPECT_TRUE(CanLogIn(server_, kLocalUser, kLocalPassword));
}

TEST_F(DbCreateOperations, LocalCreateRepliesHowFarItCame) {
  // The detail shows the progress at the failure: empty when no account was made, "Completed_A"
  // when the account was made but the database could not be.
  struct Case {
    std::string label;
    std::string local_password;
    bool database_exists;
    Reply reply;
    bool account_made;
  };
  const Case cases[] = {
      // A superuser without a password is never made.
      {"no local password", "", false, {"ErrorSQL", ""}, false},
      {"dataqmb exists", std::string(kLocalPassword), true, {"ErrorSQL", "Completed_A"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    context_.settings.local_password = c.local_password;
    if (c.database_exists) Exec(db(), "create database dataqmb");
    const Reply reply = Run("LocalCreate", RootRequest(server_));
    EXPECT_EQ(reply.status, c.reply.status);
    EXPECT_EQ(reply.detail, c.reply.detail);
    EXPECT_EQ(Query(db(), "select 1 from mysql.user where User = 'opQMB'").size(),
              c.account_made ? 1u : 0u);
    // Holds in both cases for different reasons: without a password dataqmb is never made, and an
    // existing dataqmb stays as empty as the test made it.
    EXPECT_EQ(TablesOf(db(), "dataqmb"), std::vector<std::string>{});
    // The account made in one case would stop the next run at its first step, so each case starts
    // from a clean server.
    CleanUp();
  }
}

TEST_F(DbCreateOperations, LocalCreateMakesTheUserFileFolderOnlyBesideARunningServer) {
  // Paths: {data} is the server's data folder, {tmp} a fresh folder of the test.
  struct Case {
    std::string label;
    // The process names by which a running server is looked for. With a name that no process has,
    // the operation is expected to make no folder at all, not even one named in the settings.
    std::vector<std::string> process_names;
    std::string data_dir_setting;
    std::string user_file_setting;
    std::vector<std::string> made;
    std::vector<std::string> absent;
  };
  // Copied before the loop, because each case overwrites the setting it comes from.
  const std::vector<std::string> running = context_.settings.mysql_process;
  const std::vector<std::string> missing = {"qmx-no-such-server"};
  const Case cases[] = {
      {"no server process", missing, "", "", {}, {"{data}/dataqmb/UserFile"}},
      {"own folder", running, "", "{tmp}/files", {"{tmp}/files"}, {"{data}/dataqmb/UserFile"}},
      {"own folder, no server process", missing, "", "{tmp}/files", {}, {"{tmp}/files"}},
      {"own folder's parent missing", running, "", "{tmp}/missing/files", {}, {"{tmp}/missing"}},
      {"data folder without dataqmb", running, "{tmp}", "", {}, {"{tmp}/dataqmb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Takes 36 characters from the second one on, the length of a GUID without its braces, so each
    // case gets a folder name of its own.
    const std::filesystem::path tmp =
        std::filesystem::temp_directory_path() / ("qmx-create-" + NewGuidText().substr(1, 36));
    std::filesystem::create_directory(tmp);
    // Replaces a token only at the start of the text: "{tmp}/files" becomes the files folder
    // inside tmp. Text without a token passes unchanged, so an empty setting stays empty and the
    // operation falls back to its default.
    const auto path = [&](std::string text) {
      for (const auto& [token, value] :
           {std::pair<std::string, std::string>{"{tmp}", tmp},
            std::pair<std::string, std::string>{"{data}", data_dir_}}) {
        if (text.starts_with(token)) text = value + text.substr(token.size());
      }
      return std::filesystem::path(text);
    };
    context_.settings.mysql_process = c.process_names;
    context_.settings.mysql_data_dir = path(c.data_dir_setting).string();
    context_.settings.user_file_folder = path(c.user_file_setting).string();

    const Reply reply = Run("LocalCreate", RootRequest(server_));
    // The same reply is expected in every case, with or without a folder: the missing folder does
    // not turn a finished database into an error.
    EXPECT_EQ(reply.status, "makeDataBase");
    EXPECT_EQ(reply.detail, "LocalDb");
    for (const std::string& made : c.made) EXPECT_TRUE(std::filesystem::is_directory(path(made)));
    for (const std::string& absent : c.absent) EXPECT_FALSE(std::filesystem::exists(path(absent)));

    // Also needed for the next case: LocalCreate stops with "ErrorSQL" while the account of the
    // previous run exists.
    std::filesystem::remove_all(tmp);
    CleanUp();
  }
}

TEST_F(DbCreateOperations, OtherCreateBuildsADatabaseOfTheRequestedName) {
  struct Case {
    std::string requested;
    // The outer blanks are gone and the letters lowered, so "  Qmx_Other_Made " is found as
    // "qmx_other_made". The second name has a backtick, a blank and a semicolon and must come
    // through as one name, not as the end of a statement.
    std::string database;  // as the server keeps it
  };
  const Case cases[] = {
      {"  Qmx_Other_Made ", "qmx_other_made"},
      {"qmx`other; drop", "qmx`other; drop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    // Entered before the run, so CleanUp drops the database even if the operation fails partway.
    made_databases_.push_back(c.database);
    FieldList request = RootRequest(server_);
    request.Set("DBName", c.requested);
    const Reply reply = Run("OtherCreate", request);
    EXPECT_EQ(reply.status, "makeDataBase");
    EXPECT_EQ(reply.detail, "OtherDb");
    EXPECT_EQ(TablesOf(db(), c.database), OfficeTableNames(""));
    ExpectTablesAsBuilt(db(), c.database, "");
  }
  // No account and no local database are made.
  EXPECT_FALSE(CanLogIn(server_, kLocalUser, kLocalPassword));
  const std::vector<std::string> databases = DatabasesOf(db());
  EXPECT_EQ(std::count(databases.begin(), databases.end(), "dataqmb"), 0);
}

TEST_F(DbCreateOperations, OtherCreateChangesNothingForAnExistingOrEmptyName) {
  // An existing name is recognised after trimming and regardless of case, and answers with the
  // same status as a success; only the detail "ExisitDb" tells them apart. A name that is empty or
  // all blanks is an error.
  struct Case {
    std::string requested;
    Reply reply;
  };
  const Case cases[] = {
      {"QMX_Other_Exists", {"makeDataBase", "ExisitDb"}},
      {"qmx_other_exists ", {"makeDataBase", "ExisitDb"}},
      {"", {"ErrorSQL", ""}},
      {"   ", {"ErrorSQL", ""}},
  };
  made_databases_.push_back("qmx_other_exists");
  Exec(db(), "create database qmx_other_exists");
  // Taken after the database is made, so every case must leave exactly this list, with no database
  // more or less.
  const std::vector<std::string> databases = DatabasesOf(db());
  for (const Case& c : cases) {
    // The quotes make the blanks in a requested name visible in a failure message.
    SCOPED_TRACE("'" + c.requested + "'");
    FieldList request = RootRequest(server_);
    request.Set("DBName", c.requested);
    const Reply reply = Run("OtherCreate", request);
    EXPECT_EQ(reply.status, c.reply.status);
    EXPECT_EQ(reply.detail, c.reply.detail);
    EXPECT_EQ(DatabasesOf(db()), databases);
    EXPECT_EQ(TablesOf(db(), "qmx_other_exists"), std::vector<std::string>{});
  }
}

TEST_F(DbCreateOperations, TarvoCreateBuildsTheOfficeTableSetInTheCentralDatabase) {
  // A code that only a quoted identifier keeps whole.
  const std::string code = "Q`7 x";
  MakeCentralDatabase(code);
  // The blanks around the code must be trimmed, while the one inside it belongs to the code and
  // ends up in the table names, as in "tbl_suits_q`7 x".
  const Reply reply = Run("TarvoCreate", CentralRequest("  " + code + " "));
  EXPECT_EQ(reply.status, "makeDataBase");
  EXPECT_EQ(reply.detail, "TarvoDb");

  EXPECT_EQ(SuffixedTablesOf(db(), "test", "_" + code), OfficeTableNames("_" + code));
  ExpectTablesAsBuilt(db(), "test", "_" + code);
  // The mark of the requested office turns to 'Y' once its tables stand; B0002 keeps 'N'.
  EXPECT_EQ(WanDbMarks(), (std::vector<std::string>{"B0002=N", code + "=Y"}));
}

TEST_F(DbCreateOperations, SchemaBuildStopsAtATableThatExistsAndKeepsTheOnesBefore) {
  const std::string code = "C0003";
  MakeCentralDatabase(code);
  // tbl_person is the twelfth table made.
  Exec(db(), "create table test.tbl_person_c0003 (x INT)");

  const Reply reply = Run("TarvoCreate", CentralRequest(code));
  EXPECT_EQ(reply.status, "ErrorSQL");
  EXPECT_EQ(reply.detail, "");

  // The eleven tables made before tbl_person stay, since nothing is rolled back, and none of the
  // fifteen after it is made. The blocking table is added by hand because it is there too, made by
  // the test.
  std::vector<std::string> expected = OfficeTableNames("_" + code, 11);
  expected.push_back("tbl_person_c0003");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SuffixedTablesOf(db(), "test", "_" + code), expected);
  // The tables left behind are complete, with all their columns and indexes, not just present by
  // name.
  ExpectTablesAsBuilt(db(), "test", "_" + code, 11);
  // The table that was in the way keeps its single column x, so it was neither replaced nor
  // altered.
  EXPECT_EQ(Column(Query(db(), "show columns from test.tbl_person_c0003")),
            std::vector<std::string>{"x"});
  // The mark stays 'N', so an office whose tables are incomplete is not recorded as built.
  EXPECT_EQ(WanDbMarks(), (std::vector<std::string>{"B0002=N", code + "=N"}));
}

}  // namespace
}  // namespace qmx::testing
