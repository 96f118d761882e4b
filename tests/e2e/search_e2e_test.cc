// The real program, from its start-up script, writes entries into an
// encrypted diary and finds them with App_BeginSearch and REGEXP. The page
// reports every step in its title.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/walking_page.h"

namespace velmora_e2e {
namespace {

TEST(SearchE2eTest, StartupScriptFindsEntriesWithRegexp) {
  ProgramFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.PackArchive({{"startup.js", PageScript("search")}});

  const std::string title = RunWalkingPage(folder, "e2e:search:");

  // Hits sorted by date; the REGEXP operator is case-sensitive and anchored.
  EXPECT_EQ(title,
            "e2e:search:create=true;written=[true,true,true,true];begin=undefined;type=9;days=3;"
            R"(hits=["e0@2024-06-01 08:00:00@me","e1@2024-06-01 19:00:00@me",)"
            R"("e3@2024-06-03 07:30:00@me"];none=0;end=true)");
}

}  // namespace
}  // namespace velmora_e2e
