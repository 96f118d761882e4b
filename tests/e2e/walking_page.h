// The real program on a page that walks its steps by itself as it starts
// and reports them all at once in its title (the walking pages of
// tests/e2e/pages, which share note() and finish()).
#ifndef VELMORA_TESTS_E2E_WALKING_PAGE_H_
#define VELMORA_TESTS_E2E_WALKING_PAGE_H_

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_harness.h"

namespace velmora_e2e {

// Starts the program in `folder` (its page packed, its files written) on a
// display of its own, takes the title the page reports under `tag`, then
// ends the program with "q" and expects it to exit cleanly. The whole title,
// or "" (with a failure) when the page did not report.
inline std::string RunWalkingPage(ProgramFolder& folder, const std::string& tag) {
  using namespace std::chrono_literals;
  XvfbServer xvfb;
  if (!xvfb.ok()) {
    ADD_FAILURE() << "Xvfb did not start";
    return "";
  }
  RunningProgram program(folder.path(), xvfb.display_name());
  DisplayClient client(xvfb.display_name());
  if (!program.started() || !client.ok()) {
    ADD_FAILURE() << "the program or the display client did not start";
    return "";
  }
  const WindowInfo window = WaitForTitledWindow(client, program, tag, 60s);
  if (window.id == 0) {
    ADD_FAILURE() << "the start-up script did not report";
    return "";
  }
  client.PressKey(window.id, "q");
  const RunResult result = program.Wait(30s);
  EXPECT_TRUE(result.exited) << "Close did not end the program";
  EXPECT_EQ(result.exit_code, 0);
  return window.title;
}

}  // namespace velmora_e2e

#endif  // VELMORA_TESTS_E2E_WALKING_PAGE_H_
