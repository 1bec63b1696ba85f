// The registries of the database server's handler classes: every name is
// found again, whatever its letter case, as its own entry.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "dbserver/runner/db_create.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/db_use_isam.h"
#include "dbserver/transfer/db_transfer.h"

namespace qmx {
namespace {

template <typename Handler>
void ExpectDistinctUnderscoredNames(std::span<const OperationEntry<Handler>> table) {
  for (const OperationEntry<Handler>& entry : table) {
    ASSERT_FALSE(entry.name.empty());
    EXPECT_EQ(entry.name[0], '_') << entry.name;
    std::string upper(entry.name.substr(1));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A name registered twice would leave the second entry unreachable.
    EXPECT_EQ(FindOperation(table, upper), &entry) << entry.name;
  }
}

TEST(OperationRegistry, NamesAreDistinctAndFoundInAnyCase) {
  ExpectDistinctUnderscoredNames(TDBUse::Operations());
  ExpectDistinctUnderscoredNames(TDBCreate::Operations());
  ExpectDistinctUnderscoredNames(TDBUseIsam::Operations());
  ExpectDistinctUnderscoredNames(TDBTransfer::Operations());
  EXPECT_NE(FindOperation(TDBUse::Operations(), "GETALLUSERMDB"), nullptr);
  EXPECT_EQ(FindOperation(TDBUse::Operations(), "_getAllUserMdb"), nullptr);
}

TEST(OperationRegistry, TransferAnswersErrorDbForAnUnknownOperation) {
  const DbServerContext context;
  TDBTransfer transfer(context);
  transfer.ReplyText = "left over";
  transfer.Run("noSuchOperation", "SocDir=/tmp\r\n");
  EXPECT_EQ(transfer.ReplyCmd, "End");
  EXPECT_EQ(transfer.ReplyStatus, "ErrorDb");
  EXPECT_EQ(transfer.ReplyText, "");
}

}  // namespace
}  // namespace qmx
