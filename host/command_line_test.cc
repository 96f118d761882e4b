/*
 * Checks that the show-state switch takes only exact, lowercase values, that malformed or
 * unprefixed forms leave the normal state, and that the last switch wins.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

ShowState Parse(std::initializer_list<const char*> arguments) {
  // A program name goes first because the parser's loop starts at index 1 and skips it.
  std::vector<const char*> argv = {"velmora"};
  argv.insert(argv.end(), arguments);
  return ParseInitialShowState(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineTest, InitialShowStateIsExactAndCaseSensitive) {
  EXPECT_EQ(Parse({}), ShowState::kNormal);
  EXPECT_EQ(Parse({"--initial-show-state=minimized"}), ShowState::kMinimized);
  EXPECT_EQ(Parse({"--initial-show-state=maximized"}), ShowState::kMaximized);
  EXPECT_EQ(Parse({"--initial-show-state=Maximized"}), ShowState::kNormal);
  // The trailing space keeps the value unequal to "maximized", so the state stays normal.
  EXPECT_EQ(Parse({"--initial-show-state=maximized "}), ShowState::kNormal);
  EXPECT_EQ(Parse({"--initial-show-state"}), ShowState::kNormal);
  EXPECT_EQ(Parse({"--initial-show-state=normal"}), ShowState::kNormal);
  EXPECT_EQ(Parse({"initial-show-state=maximized"}), ShowState::kNormal);
  // Minimized then maximized: the later switch overrides the earlier one.
  EXPECT_EQ(Parse({"--initial-show-state=minimized", "--initial-show-state=maximized"}),
            ShowState::kMaximized);
}

}  // namespace
}  // namespace quorvane
