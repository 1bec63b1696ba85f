#include "office/isam_tables.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qmx {
namespace {

// An installation may run the creation again over a store in use: what is
// there stays.
TEST(IsamTables, CreationMakesEveryTableOnceAndKeepsRows) {
  const test::TempFolder data;
  IsamStore store(data.Path() / "ISAM.db", IsamOpen::kCreate);
  CreateReferenceTables(store);
  const SqlParam option[] = {SqlParam::Text("1"), SqlParam::Text("kim"),
                             SqlParam::Bytes(std::string("\0\1", 2))};
  store.Execute("insert into tbl_option (Kind, User_Id, \"Values\") values (?, ?, ?)", option);
  CreateReferenceTables(store);

  for (const IsamTable& table : ReferenceTables()) {
    const SqlParam name[] = {SqlParam::Text(table.name.view())};
    EXPECT_EQ(store.Query("select 1 from sqlite_master where type = 'table' and name = ?", name)
                  .rows.size(),
              1u)
        << table.name.view();
  }
  EXPECT_EQ(store.Query("select Kind from tbl_option").rows.size(), 1u);
}

}  // namespace
}  // namespace qmx
