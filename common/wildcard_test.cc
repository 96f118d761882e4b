/*
 * Checks the wildcard rules case by case, and checks that many stars do not make matching slow.
 */
#include "common/wildcard.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(WildcardTest, WindowsRules) {
  struct Case {
    std::u32string pattern, name;
    bool matches;
  } const cases[] = {
      {U"*.*", U"a.txt", true},      {U"*.*", U"noext", true},
      {U"*.*", U".", true},          {U"*", U"", true},
      {U"*.txt", U"A.TXT", true},    {U"*.txt", U"a.txt.bak", false},
      {U"a.*", U"a", true},          {U"a.*", U"ab", false},
      {U"?.txt", U"x.txt", true},    {U"?.txt", U"xy.txt", false},
      {U"ab?", U"ab", true},         {U"a?c", U"abc", true},
      {U"a?c", U"ac", false},        {U"*b*", U"aaabaaa", true},
      {U"日*", U"日記.txt", true},   {U"日?.txt", U"日記.txt", true},
      {U"x", U"X", true},            {U"x", U"y", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches);
  }
}

// The table is 201 pattern positions by 252 name positions, about 50,000 cells, rather than
// exponential backtracking.
TEST(WildcardTest, ManyStarsStayFast) {
  const std::u32string pattern(200, U'*');
  const std::u32string name(250, U'a');
  EXPECT_TRUE(MatchesWildcard(pattern + U"b", name + U"b"));
  // Without the trailing b in the name, the pattern's final b has nothing to match.
  EXPECT_FALSE(MatchesWildcard(pattern + U"b", name));
}

}  // namespace
}  // namespace quorvane
