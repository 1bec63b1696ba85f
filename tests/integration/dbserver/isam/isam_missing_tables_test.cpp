// A reference store without its installed tables: every operation of the
// family fails with "Error" and sends no result file, and the operations
// that take an upload block delete it all the same.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "isam_test_program.h"

namespace qmx::testing {
namespace {

class IsamMissingTablesTest : public IsamProgramTest {
 protected:
  IsamMissingTablesTest() : IsamProgramTest(/*with_tables=*/false) {}
};

TEST_F(IsamMissingTablesTest, EveryOperationAnswersErrorWithoutAFile) {
  const struct {
    const char* proc;
    FieldList fields;
    std::optional<std::string> upload;
  } kCases[] = {
      {"getAddr", Fields({{"city", "x"}, {"lee", "y"}}), std::nullopt},
      {"getAddr", Fields({{"lee", "y"}}), std::nullopt},
      {"getbValue", Fields({{"loc_kind", "CI"}, {"ctrl_loc", "11"}}), std::nullopt},
      {"getbValue", Fields({{"loc_kind", "SP"}, {"ctrl_loc", "11"}}), std::nullopt},
      {"getGubn", Fields({{"kind_code", "1"}}), std::nullopt},
      {"GetLinkWeb", Fields({{"code", "a"}, {"stype", "2"}}), std::nullopt},
      {"DocView", Fields({{"User", "QMX"}}), std::nullopt},
      {"DocGet", Fields({{"Seq", "1"}, {"svFileName", "a"}}), std::nullopt},
      {"DocGetFile", Fields({{"kind_code", "A1"}}), std::nullopt},
      {"DocAdd", Fields({{"seq", "1"}, {"User", "kim"}}), "template"},
      {"DocEdit", Fields({{"seq", "1"}, {"User", "kim"}}), "template"},
      {"DocDel", Fields({{"seq", "1"}, {"User", "kim"}}), std::nullopt},
      {"GetOption", Fields({{"nCnt", "1"}, {"Kind1", "a"}}), std::nullopt},
      {"SetOption", Fields({{"nCnt", "1"}, {"Kind1", "a"}, {"FileSize1", "3"}}), "abc"},
  };
  for (const auto& c : kCases) {
    const DbReply reply = Send(c.proc, c.fields, c.upload);
    ASSERT_TRUE(reply.Received()) << c.proc << ": " << reply.failure;
    EXPECT_EQ(reply.Status(), "Error") << c.proc;
    EXPECT_FALSE(reply.fields.Has("FileSize")) << c.proc;
    EXPECT_TRUE(reply.file.empty()) << c.proc;
    EXPECT_TRUE(UploadsGone()) << c.proc;
  }
  // Nothing was created on the way.
  EXPECT_TRUE(Store().Query("select name from sqlite_master").rows.empty());
}

}  // namespace
}  // namespace qmx::testing
