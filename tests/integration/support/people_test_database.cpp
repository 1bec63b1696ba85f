/*
 * Gives a test its own database and a DsQMX process to call, and removes both afterwards. Seeding
 * and checking go through session_, while Call and CallText go over TCP to the server, so a test
 * can compare what the server did with what the tables hold. Both routes meet in name_, which the
 * session selects and the root fields of each request carry.
 */
#include "people_test_database.h"

#include <gtest/gtest.h>

#include <exception>

#include "office/office_tables.h"
#include "sql/sql_text.h"

namespace qmx::testing {

// Uses name_ throughout the body, because the parameter has been moved from by then. If a step
// here throws, the destructor does not run and the database stays behind.
PeopleTestDatabase::PeopleTestDatabase(std::string name, const DsQmxSettings& settings)
    : name_(std::move(name)), dsqmx_(settings) {
  const PrivateMariaDb& server = dsqmx_.Server();
  session_.Connect({server.host, server.port, server.socket, "root", server.root_password, ""});
  // Clears what an interrupted earlier run may have left under the same name.
  session_.Execute("drop database if exists " + QuoteIdentifier(name_));
  session_.Execute("create database " + QuoteIdentifier(name_));
  // Connects again with the new database selected, so that the table statements land in it; this
  // can only follow the create.
  session_.Connect({server.host, server.port, server.socket, "root", server.root_password, name_});
  for (const SqlText& statement : SchemaStatements("")) session_.Execute(statement);
  EXPECT_TRUE(dsqmx_.Start());
}

PeopleTestDatabase::~PeopleTestDatabase() {
  // The server ends before its database is dropped, so no request can still be using the tables.
  dsqmx_.Stop();
  // A destructor must not throw; a failed drop fails the test instead.
  try {
    session_.Execute("drop database if exists " + QuoteIdentifier(name_));
  } catch (const std::exception& error) {
    ADD_FAILURE() << "dropping " << name_ << ": " << error.what();
  }
}

void PeopleTestDatabase::Execute(const SqlText& sql, std::span<const SqlParam> params) {
  session_.Execute(sql, params);
}

SqlResult PeopleTestDatabase::Query(const SqlText& sql, std::span<const SqlParam> params) {
  return session_.Query(sql, params);
}

std::string PeopleTestDatabase::One(const SqlText& sql, std::span<const SqlParam> params) {
  const SqlResult result = session_.Query(sql, params);
  // No row and a NULL first column both give "", so a caller cannot tell them from an empty text.
  if (result.rows.empty() || !result.rows[0][0]) return {};
  return *result.rows[0][0];
}

void PeopleTestDatabase::AddUser(std::string_view user_id, std::string_view name,
                                 std::string_view postion) {
  // The nickname is derived, so "Kim" gets "Kim-nick"; firm and tax names are the same for each
  // user.
  const SqlParam params[] = {SqlParam::Text(user_id),
                             SqlParam::Text(name),
                             SqlParam::Text(std::string(name) + "-nick"),
                             SqlParam::Text(postion),
                             SqlParam::Text("Firm One"),
                             SqlParam::Text("Tax One")};
  session_.Execute(
      "insert into tbl_user (userId, userName, nickname, postion, firm_name, tax_name) "
      "values (?, ?, ?, ?, ?, ?)",
      params);
}

DbReply PeopleTestDatabase::Call(std::string_view proc, const FieldList& fields) {
  return CallText(proc, fields.Text());
}

DbReply PeopleTestDatabase::CallText(std::string_view proc, std::string_view field_value) {
  // The two texts are joined as they are, with no separator added between them.
  const std::string text = std::string(field_value) + RootFieldsText();
  return Request(dsqmx_.Port(), RequestLine("DBUse", proc, text));
}

std::string PeopleTestDatabase::RootFieldsText() const {
  return RootFields(name_);
}

}  // namespace qmx::testing
