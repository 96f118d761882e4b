/*
 * Tests tick order and a timer that stops itself from inside its tick.
 */
#include "platform/fake/fake_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

TEST(FakeClockTest, TimersFireInOrderAndStopFromTheirOwnTick) {
  FakeClock clock;
  std::vector<int> fired;
  unsigned slow = clock.StartTimer(30, [&] { fired.push_back(30); });
  unsigned fast = 0;
  fast = clock.StartTimer(10, [&] {
    fired.push_back(10);
    if (fired.size() >= 3) clock.StopTimer(fast);
  });
  // Time runs from 1000 to 1035. Fast ticks at 1010 and 1020. At 1030 slow fires first as the
  // lower id, then fast, whose push makes four entries and stops it.
  clock.Advance(35);
  // At 30 both fall due; the timer started first fires first.
  EXPECT_EQ(fired, (std::vector<int>{10, 10, 30, 10}));
  EXPECT_FALSE(clock.IsRunning(fast));
  EXPECT_TRUE(clock.IsRunning(slow));
  clock.StopTimer(slow);
  clock.Advance(100);
  EXPECT_EQ(fired.size(), 4u);
}

}  // namespace
}  // namespace quorvane
