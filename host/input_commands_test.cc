/*
 * Checks WheelDeltaOf's sign mapping, and that both pointer receivers send their events to
 * FakeDesktop at its own pointer position.
 */
#include "host/input_commands.h"

#include <gtest/gtest.h>

#include "host/testing/host_fixture.h"

namespace quorvane {
namespace {

TEST(WheelDeltaTest, NegativeTurnsAwayFromTheUser) {
  EXPECT_EQ(WheelDeltaOf(-3), 120);
  EXPECT_EQ(WheelDeltaOf(-1), 120);
  // Zero is not negative, so it turns towards the user like the positive values.
  EXPECT_EQ(WheelDeltaOf(0), -120);
  EXPECT_EQ(WheelDeltaOf(5), -120);
}

class PointerInputTest : public HostFixture {};

TEST_F(PointerInputTest, WheelAndClickGoWhereThePointerIs) {
  desktop_.SetPointer(ScreenPoint{300, 200});
  struct Case {
    ValueTree argument;
    std::uint32_t button;  // X: 4 up, 5 down
  } cases[] = {{-3, 4}, {0, 5}, {5, 5}, {"text", 5}, {true, 5}};
  for (const Case& c : cases) {
    desktop_.TakeEvents();
    Send(main_, "MouseWheel", ValueTree::array({c.argument}));
    std::vector<FakeDesktop::InputEvent> events = desktop_.TakeEvents();
    ASSERT_FALSE(events.empty()) << c.argument.dump();
    EXPECT_EQ(events.front().code, c.button) << c.argument.dump();
  }

  desktop_.TakeEvents();
  Send(main_, "MouseLeftDownUp", ValueTree::array({"x", 2}));
  // A text first argument yields no event. Two numbers give a press and a release of button 1 at
  // 300,200, not at 40,50.
  EXPECT_TRUE(desktop_.TakeEvents().empty());
  Send(main_, "MouseLeftDownUp", ValueTree::array({40, 50}));
  std::vector<FakeDesktop::InputEvent> events = desktop_.TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, 1u);
  EXPECT_TRUE(events[0].down);
  EXPECT_FALSE(events[1].down);
  EXPECT_EQ(events[0].position, (ScreenPoint{300, 200})) << "the page's point moves nothing";
}

}  // namespace
}  // namespace quorvane
