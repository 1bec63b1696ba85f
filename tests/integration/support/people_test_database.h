// Test support for the directory, group and note operations: a private
// office database with the office schema, seeded through a root session, and
// a running DsQMX that the tests call over TCP with root session fields.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "dsqmx_under_test.h"
#include "sql/mysql_session.h"
#include "sql/sql_text.h"

namespace qmx::testing {

class PeopleTestDatabase {
 public:
  // Creates `name` anew with every office table and starts DsQMX with
  // `settings`.
  explicit PeopleTestDatabase(std::string name, const DsQmxSettings& settings = {});
  ~PeopleTestDatabase();
  PeopleTestDatabase(const PeopleTestDatabase&) = delete;
  PeopleTestDatabase& operator=(const PeopleTestDatabase&) = delete;

  // Seeding and checking, straight on the database.
  void Execute(const SqlText& sql, std::span<const SqlParam> params = {});
  SqlResult Query(const SqlText& sql, std::span<const SqlParam> params = {});
  // The first column of the first row, or "" when none.
  std::string One(const SqlText& sql, std::span<const SqlParam> params = {});

  const DsQmxInstallation& Installation() const { return dsqmx_.Installation(); }

  void AddUser(std::string_view user_id, std::string_view name, std::string_view postion);

  // Runs a DBUse operation with `fields` followed by the session fields.
  DbReply Call(std::string_view proc, const FieldList& fields = {});
  DbReply CallText(std::string_view proc, std::string_view field_value);
  // The session fields that Call appends: root on this database.
  std::string RootFieldsText() const;

 private:
  std::string name_;
  DsQmxUnderTest dsqmx_;
  MySqlSession session_;
};

}  // namespace qmx::testing
