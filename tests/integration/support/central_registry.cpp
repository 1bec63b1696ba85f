/*
 * Builds and removes the registry tables over a session the caller has connected. Creation drops
 * old tables first, so it can be repeated and always starts from empty ones.
 */
#include "central_registry.h"

namespace qmx::testing {
namespace {

// Only the drops use this list. A table added to CreateCentralRegistry belongs here too, or the
// second creation fails because it exists.
constexpr SqlFixed kRegistryTables[] = {"tbl_qmb_userinfo", "tbl_qmb_customer",
                                        "tbl_qmb_serverinfo"};

}  // namespace

void CreateCentralRegistry(MySqlSession& session) {
  session.Execute("create database if not exists " + kCentralDatabase);
  // The create table statements below use bare names and depend on this selection.
  session.Execute("use " + kCentralDatabase);
  DropCentralRegistry(session);
  session.Execute(
      "create table tbl_qmb_userinfo (user_id varchar(50), user_pw varchar(255), "
      "cust_code varchar(20), nickname varchar(50), mobile varchar(30), phone varchar(30), "
      "group_key varchar(30), level varchar(10), db_view enum('Y','N'), "
      "db_edit enum('Y','N'), db_del enum('Y','N'))");
  session.Execute(
      "create table tbl_qmb_customer (cust_code varchar(20), aduser_id varchar(50), "
      "aduser_pw varchar(255), LocalDB enum('Y','N'), WanDB enum('Y','N'))");
  session.Execute(
      "create table tbl_qmb_serverinfo (cust_code varchar(20), real_Ip varchar(50), "
      "gost_Ip varchar(50))");
}

void DropCentralRegistry(MySqlSession& session) {
  for (SqlFixed table : kRegistryTables) {
    // The qualified name makes the drop work whichever database the session is using. The database
    // itself stays.
    session.Execute("drop table if exists " + kCentralDatabase + "." + table);
  }
}

}  // namespace qmx::testing
