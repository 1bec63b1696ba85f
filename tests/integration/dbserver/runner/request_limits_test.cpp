// What one request may make DsQMX do: counts, key lists and "%" lists above
// the limit are refused with the operation's failure status before any
// statement runs; at the limit they are taken.
#include "dbserver/runner/request_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "common/field_list.h"
#include "common/line_io.h"
#include "common/wire_codec.h"
#include "people_test_database.h"

namespace qmx::testing {
namespace {

std::string Repeated(std::string_view item, size_t count, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += item;
    text += std::to_string(i);
    text += separator;
  }
  return text;
}

// A request line cut into pieces, as the clients send long lines.
std::string LongRequest(std::string_view proc, std::string_view field_value) {
  MemoryStream line("");
  WriteLongLine(line, EncodeRequestLine("DBUse", proc, "", field_value));
  return line.Output();
}

class RequestLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.AddUser("kim", "Kim", "L");
    db_.Execute("insert into tbl_group (groupid, groupname) values ('g1', 'Team')");
    db_.Execute("insert into tbl_group_user (groupId, userId) values ('g1', 'kim')");
  }

  // Nothing of the office changed.
  void ExpectUntouched(const std::string& what) {
    EXPECT_EQ(db_.One("select count(*) from tbl_group"), "1") << what;
    EXPECT_EQ(db_.One("select count(*) from tbl_group_user"), "1") << what;
    EXPECT_EQ(db_.One("select count(*) from tbl_user_note"), "0") << what;
  }

  DbReply Call(std::string_view proc, const std::string& fields) {
    return Request(db_.Installation().Port(), LongRequest(proc, fields + db_.RootFieldsText()));
  }

  PeopleTestDatabase db_{"qmx_request_limits"};
};

TEST_F(RequestLimitsTest, RequestsAboveTheLimitFailBeforeAnyStatement) {
  const std::string over = std::to_string(kMaxRequestItems + 1);
  const struct {
    const char* proc;
    std::string field_value;
  } cases[] = {
      {"addGroupUser", "groupId=g2\r\ngroupname=Two\r\nnCnt=" + over + "\r\n"},
      {"addGroupUser", "groupId=g2\r\ngroupname=Two\r\nnCnt=99999999999999999999999\r\n"},
      {"findSuits", "write_user=kim\r\nschCnt=" + over + "\r\n"},
      {"addClientsPerson", "per_name=A\r\nperagent_cnt=" + over + "\r\n"},
      {"addUserNote", "send_user=kim\r\ncontent=x\r\npost_user=" +
                          Repeated("u", kMaxRequestItems + 1, "%") + "\r\n"},
      {"delGroup", "g1\r\n" + Repeated("g", kMaxRequestItems, "\r\n")},
  };
  for (const auto& c : cases) {
    const DbReply reply = Call(c.proc, c.field_value);
    ASSERT_TRUE(reply.Received()) << c.proc << reply.failure;
    EXPECT_EQ(reply.Status(), "Error") << c.proc;
    EXPECT_TRUE(reply.file.empty()) << c.proc;
    ExpectUntouched(c.proc);
  }
}

TEST_F(RequestLimitsTest, ListsAtTheLimitAreTaken) {
  // The session lines that the test adds are no keys: exactly the limit.
  const DbReply reply = Call("delGroup", "g1\r\n" + Repeated("g", kMaxRequestItems - 1, "\r\n"));
  ASSERT_EQ(reply.Status(), "delGroup") << reply.failure;
  EXPECT_EQ(db_.One("select count(*) from tbl_group"), "0");
}

}  // namespace
}  // namespace qmx::testing
