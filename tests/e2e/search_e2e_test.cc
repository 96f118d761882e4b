// The real program, from its start-up script, writes entries into an
// encrypted diary and finds them with App_BeginSearch and REGEXP. The page
// reports every step in its title.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_harness.h"

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

TEST(SearchE2eTest, StartupScriptFindsEntriesWithRegexp) {
  XvfbServer xvfb;
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
  ProgramFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.PackArchive({{"startup.js", PageScript("search")}});

  RunningProgram program(folder.path(), xvfb.display_name());
  ASSERT_TRUE(program.started());
  DisplayClient client(xvfb.display_name());
  ASSERT_TRUE(client.ok());
  const WindowInfo window = WaitForTitledWindow(client, program, "e2e:search:", 60s);
  ASSERT_NE(window.id, 0u) << "the start-up script did not report";

  // Hits sorted by date; the REGEXP operator is case-sensitive and anchored.
  EXPECT_EQ(window.title,
            "e2e:search:create=true;written=[true,true,true,true];begin=undefined;type=9;days=3;"
            R"(hits=["e0@2024-06-01 08:00:00@me","e1@2024-06-01 19:00:00@me",)"
            R"("e3@2024-06-03 07:30:00@me"];none=0;end=true)");

  client.PressKey(window.id, "q");
  RunResult result = program.Wait(30s);
  EXPECT_TRUE(result.exited) << "Close did not end the program";
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace velmora_e2e
