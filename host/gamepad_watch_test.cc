/*
 * Drives GamepadWatch with a test clock and fake pads that log each read's time. It checks that
 * reads start only after a plug check, are spaced at least 20 ms apart, give callbacks only while
 * a pad is active, and stop after unplugging.
 */
#include "host/gamepad_watch.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/testing/host_fixture.h"
#include "platform/gamepads.h"

namespace quorvane {
namespace {

class FakeGamepads : public Gamepads {
 public:
  explicit FakeGamepads(const Clock& clock) : clock_(clock) {}
  bool AnyConnected() override { return connected; }
  bool AnyActive() override {
    // Each AnyActive call counts as one read, stamped with the clock's time.
    reads.push_back(clock_.NowMilliseconds());
    return active;
  }
  bool connected = false;
  bool active = false;
  std::vector<std::uint64_t> reads;

 private:
  const Clock& clock_;
};

class GamepadWatchTest : public HostFixture {
 protected:
  int Callbacks() {
    int count = 0;
    for (const std::string& script : main_.scripts) count += script == "onAppInputGamepad();";
    return count;
  }
  FakeGamepads pads_{clock_};
};

TEST_F(GamepadWatchTest, ReadsOnlyWhilePluggedAndNeverTwiceWithin20Ms) {
  GamepadWatch watch(*handler_, pads_);
  clock_.Advance(3000);
  EXPECT_TRUE(pads_.reads.empty()) << "nothing plugged in";

  pads_.connected = true;
  // The plug check runs once a second, so this advance lets it see the pad and start the poll
  // timer.
  clock_.Advance(1000);  // seen at the next look
  pads_.reads.clear();
  clock_.Advance(200);
  // 200 ms at one read per 20 ms gives 10 reads.
  EXPECT_EQ(pads_.reads.size(), 10u);
  for (std::size_t i = 1; i < pads_.reads.size(); ++i)
    EXPECT_GE(pads_.reads[i] - pads_.reads[i - 1], 20u);
  EXPECT_EQ(Callbacks(), 0) << "idle pads";

  pads_.active = true;
  clock_.Advance(100);
  // 100 ms is five polls, each finding an active pad and running one callback.
  EXPECT_EQ(Callbacks(), 5);

  pads_.connected = false;
  clock_.Advance(1000);
  pads_.reads.clear();
  clock_.Advance(1000);
  EXPECT_TRUE(pads_.reads.empty()) << "unplugged";
}

}  // namespace
}  // namespace quorvane
