/*
 * Checks the memory of recent logons, keyed by user id and address, and the text query that reads
 * it. Times are passed in, so the tests reach any age by adding to one start point, without
 * waiting.
 */
#include "dbserver/runner/logon_facts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace qmx {
namespace {

using namespace std::chrono_literals;
using Clock = LogonFacts::Clock;

// ASCII case and trailing spaces are ignored, leading spaces are not. Case folding must skip the
// second byte of a two-byte character: 0x41 and 0x61 there make different characters.
TEST(LogonFactsTest, IdsCompareAsTheLoginCompares) {
  const Clock::time_point start = Clock::now();
  LogonFacts facts;
  facts.Record("Kim", "10.0.0.7", start);
  facts.Record("\x81\x41", "10.0.0.7", start);  // a two-byte character ending in "A"
  struct Case {
    std::string id;
    std::string address;
    bool found;
  };
  const Case cases[] = {
      {"Kim", "10.0.0.7", true},      {"kIM", "10.0.0.7", true},       {"kim  ", "10.0.0.7", true},
      {"kim", "10.0.0.8", false},     {" kim", "10.0.0.7", false},     {"kimm", "10.0.0.7", false},
      {"\x81\x41", "10.0.0.7", true}, {"\x81\x61", "10.0.0.7", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(facts.Age(c.id, c.address, start + 5s).has_value(), c.found)
        << c.id << " " << c.address;
  }
}

TEST(LogonFactsTest, NewestFactPerIdAndAddressAndOldestDroppedPastTheBound) {
  const Clock::time_point start = Clock::now();
  // With room for three facts, the fourth distinct id pushes one out.
  LogonFacts facts(3);
  facts.Record("a", "10.0.0.1", start);
  facts.Record("b", "10.0.0.1", start + 1s);
  facts.Record("c", "10.0.0.1", start + 2s);
  facts.Record("A", "10.0.0.1", start + 3s);  // renews "a": now the newest
  facts.Record("d", "10.0.0.1", start + 4s);  // "b" is the oldest and goes
  const Clock::time_point now = start + 10s;
  // The age counts from the renewal at 3 s, not from the first record: 10 - 3 = 7.
  EXPECT_EQ(facts.Age("a", "10.0.0.1", now), 7s);
  EXPECT_EQ(facts.Age("b", "10.0.0.1", now), std::nullopt);
  EXPECT_EQ(facts.Age("c", "10.0.0.1", now), 8s);
  EXPECT_EQ(facts.Age("d", "10.0.0.1", now), 6s);
}

TEST(LogonFactsTest, LoginQueryAnswersTheAgeInSecondsOrNone) {
  const Clock::time_point start = Clock::now();
  LogonFacts facts;
  facts.Record("kim", "10.0.0.7", start);
  // 90.7 seconds are answered as 90, cut and not rounded. A query without the line break between
  // id and address gets "none".
  const Clock::time_point now = start + 90s + 700ms;
  EXPECT_EQ(AnswerLoginQuery(facts, "kim\n10.0.0.7", now), "90");
  EXPECT_EQ(AnswerLoginQuery(facts, "KIM\n10.0.0.7", now), "90");
  EXPECT_EQ(AnswerLoginQuery(facts, "kim\n10.0.0.8", now), "none");
  EXPECT_EQ(AnswerLoginQuery(facts, "lee\n10.0.0.7", now), "none");
  EXPECT_EQ(AnswerLoginQuery(facts, "kim", now), "none");
  EXPECT_EQ(AnswerLoginQuery(facts, "", now), "none");
}

}  // namespace
}  // namespace qmx
