// The operations that take an upload block, run in this process on a store
// of its own: an upload file that exists but is empty, which no client over
// TCP can produce (a block of size 0 makes no file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbserver/runner/db_use_isam.h"
#include "office/isam_tables.h"
#include "sql/isam_store.h"
#include "test_support.h"

namespace qmx {
namespace {

class IsamUploadsTest : public ::testing::Test {
 protected:
  IsamUploadsTest() : store_(folder_.Path() / "ISAM.db", IsamOpen::kCreate) {
    CreateReferenceTables(store_);
    context_.temp_folder = folder_.Path();
    context_.isam = &store_;
  }

  // Runs `proc` with an empty upload file; the handler's reply status.
  std::string RunWithEmptyUpload(std::string_view proc, const std::string& fields) {
    const std::filesystem::path upload = folder_.Path() / "{EMPTY}.$$$";
    test::WriteTextFile(upload, "");
    TDBUseIsam handler(context_);
    handler.UploadFile = upload.string();
    RunOperation(handler, proc, fields);
    EXPECT_FALSE(std::filesystem::exists(upload)) << proc;
    EXPECT_EQ(handler.Result().Size(), 0u) << proc;
    return handler.ReplyStatus;
  }

  size_t Rows(const SqlText& sql) { return store_.Query(sql).rows.size(); }

  test::TempFolder folder_;
  IsamStore store_;
  DbServerContext context_;
};

TEST_F(IsamUploadsTest, SetOptionWithAnEmptyBlockStoresNothing) {
  EXPECT_EQ(RunWithEmptyUpload("SetOption", "User_Id=kim\r\nnCnt=1\r\nKind1=grid\r\nFileSize1=0"),
            "Error");
  EXPECT_EQ(Rows("select * from tbl_option"), 0u);
}

TEST_F(IsamUploadsTest, DocAddAndDocEditWithAnEmptyBlockLeaveTheFileAlone) {
  EXPECT_EQ(RunWithEmptyUpload("DocAdd", "User=kim\r\nseq=3\r\nsubject=a"), "DocAdd");
  EXPECT_EQ(Rows("select * from tbl_user_infohmf where Seq = 3"), 1u);
  EXPECT_EQ(Rows("select * from tbl_user_hmf"), 0u);
  store_.Execute("insert into tbl_user_hmf (Seq, hmf) values (3, x'0102')");
  EXPECT_EQ(RunWithEmptyUpload("DocEdit", "User=kim\r\nseq=3\r\nsubject=b"), "DocEdit");
  EXPECT_EQ(store_.Query("select hmf from tbl_user_hmf where Seq = 3").rows[0][0],
            std::string("\x01\x02"));
}

}  // namespace
}  // namespace qmx
