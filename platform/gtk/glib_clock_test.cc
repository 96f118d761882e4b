#include "platform/gtk/glib_clock.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(GlibClockTest, TicksOnTheMainLoopUntilStoppedFromItsOwnTick) {
  GlibClock clock;
  int ticks = 0;
  unsigned id = 0;
  id = clock.StartTimer(1, [&] {
    if (++ticks == 3) clock.StopTimer(id);
  });
  ASSERT_NE(id, 0u);
  const uint64_t start = clock.NowMilliseconds();
  // Bounded: the loop ends after three ticks or five seconds.
  while (ticks < 3 && clock.NowMilliseconds() - start < 5000) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(ticks, 3);
  // Stopped: more iterations change nothing.
  for (int i = 0; i < 5; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(ticks, 3);
  clock.StopTimer(id);  // stopping twice is harmless
}

TEST(GlibClockTest, StoppingOneTimerLeavesTheOthers) {
  GlibClock clock;
  int a = 0, b = 0;
  unsigned first = clock.StartTimer(1, [&] { ++a; });
  unsigned second = clock.StartTimer(1, [&] { ++b; });
  EXPECT_NE(first, second);
  clock.StopTimer(first);
  const uint64_t start = clock.NowMilliseconds();
  while (b < 2 && clock.NowMilliseconds() - start < 5000) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(a, 0);
  EXPECT_GE(b, 2);
}

}  // namespace
}  // namespace quorvane
