// The run routine's one call: every call counted under its family and
// registered name by the status it ended with, unknown names in one shared
// row, and an operation that throws leaving exactly one line on stderr that
// names it and shows none of the request's values.
#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/call_stats.h"
#include "dbserver/runner/data_base.h"

namespace qmx {
namespace {

// A handler family without a session, with one operation for each ending.
class TDBTest : public TDataBase {
 public:
  explicit TDBTest(const DbServerContext& context) : context_(context) {}

  void ChooseAccount(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {}
  void OpenSession() override {}
  void CloseSession() override {}
  const DbServerContext& Context() const override { return context_; }

  static constexpr std::string_view kFamily = "DBTest";
  static std::span<const OperationEntry<TDBTest>> Operations() {
    static constexpr OperationEntry<TDBTest> kOperations[] = {
        {"_answers", [](TDBTest& db, const OperationRequest&) { db.Answer(); }},
        {"_refuses", [](TDBTest& db, const OperationRequest&) { db.EndOperation("ErrorUser"); }},
        // As MySQL does, the text names the value it complains about.
        {"_throws",
         [](TDBTest&, const OperationRequest& request) {
           throw std::runtime_error("Duplicate entry '" + request.Get("user_pw") + "' for key");
         }},
    };
    return kOperations;
  }

 private:
  const DbServerContext& context_;
};

std::string StatusOf(const DbServerContext& context, std::string_view proc,
                     const std::string& fields = "") {
  TDBTest handler(context);
  RunOperation(handler, proc, fields);
  return handler.ReplyStatus;
}

TEST(OperationCallTest, EveryCallCountsByItsStatusAndUnknownNamesShareOneRow) {
  const DbServerContext context;
  testing::internal::CaptureStderr();
  EXPECT_EQ(StatusOf(context, "answers"), "answers");
  EXPECT_EQ(StatusOf(context, "ANSWERS"), "answers");
  EXPECT_EQ(StatusOf(context, "refuses"), "ErrorUser");
  EXPECT_EQ(StatusOf(context, "throws"), "Error");
  EXPECT_EQ(StatusOf(context, "noSuchOperation"), "ErrorDb");
  EXPECT_EQ(StatusOf(context, "another_made_up_name"), "ErrorDb");
  // Only the exception leaves a line; answered statuses are no errors.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "DBTest _throws: Duplicate entry '?' for key\n");

  std::vector<CallFigures> figures = context.operation_stats->Figures();
  ASSERT_EQ(figures.size(), 4u);
  using Outcomes = std::vector<std::pair<std::string, uint64_t>>;
  const std::vector<std::pair<std::string, Outcomes>> expected = {
      {std::string(kUnknownCallName), {{"ErrorDb", 2}}},
      {"_answers", {{"answers", 2}}},
      {"_refuses", {{"ErrorUser", 1}}},
      {"_throws", {{"Error", 1}}},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(figures[i].group, "DBTest");
    EXPECT_EQ(figures[i].name, expected[i].first);
    EXPECT_EQ(figures[i].outcomes, expected[i].second) << figures[i].name;
    EXPECT_LE(figures[i].largest, figures[i].total);
  }
}

TEST(OperationCallTest, AThrowingOperationLeavesOneLineNamingItWithoutTheRequestsValues) {
  const DbServerContext context;
  testing::internal::CaptureStderr();
  const std::string status = StatusOf(context, "throws", "user_id=kim\r\nuser_pw=hunter2\r\n");
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, "Error");
  EXPECT_EQ(printed, "DBTest _throws: Duplicate entry '?' for key\n");
  EXPECT_EQ(context.operation_stats->Figures().at(0).calls, 1u);
}

}  // namespace
}  // namespace qmx
