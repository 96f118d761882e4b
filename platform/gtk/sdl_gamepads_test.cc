/*
 * Tests SdlGamepads against SDL's virtual joysticks, attached as game controllers with every
 * standard axis and button. The fixture creates the SdlGamepads first, and in TearDown closes the
 * test's own joystick handles and detaches every virtual device before destroying it. Cases move
 * one axis or button at a time away from rest, expect AnyActive to match, then restore rest and
 * expect it idle again.
 */
#include "platform/gtk/sdl_gamepads.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

// SDL's virtual controllers: no hardware, the same reading path.
class SdlGamepadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gamepads_ = SdlGamepads::Create();
    ASSERT_NE(gamepads_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    for (SDL_Joystick* joystick : joysticks_) SDL_JoystickClose(joystick);
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    gamepads_.reset();
  }

  // A controller at rest: sticks centred, triggers at their raw rest.
  SDL_Joystick* Attach() {
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    joysticks_.push_back(joystick);
    // Triggers rest at the raw minimum, which the controller mapping reads as a trigger of 0.
    SetAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SetAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    return joystick;
  }

  static void SetAxis(SDL_Joystick* joystick, int axis, Sint16 value) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, axis, value), 0) << SDL_GetError();
  }

  std::unique_ptr<SdlGamepads> gamepads_;
  std::vector<SDL_Joystick*> joysticks_;
};

TEST_F(SdlGamepadsTest, APadIsActiveByTheDeadZonesButtonsAndTriggers) {
  EXPECT_FALSE(gamepads_->AnyConnected());
  SDL_Joystick* pad = Attach();
  EXPECT_TRUE(gamepads_->AnyConnected());
  struct Case {
    int axis;  // -1: a button
    Sint16 value;
    bool active;
  } cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 7848, false},
      {SDL_CONTROLLER_AXIS_LEFTX, 7849, true},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, true},
      {SDL_CONTROLLER_AXIS_LEFTY, -7848, false},
      {SDL_CONTROLLER_AXIS_RIGHTX, 8688, false},
      {SDL_CONTROLLER_AXIS_RIGHTY, 8689, true},
      // The smallest step off the raw rest that reads as a trigger of 1.
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32765, true},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32765, true},
      {-1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " at " << c.value);
    if (c.axis < 0) {
      // Button A stands for any button.
      ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1), 0);
    } else {
      SetAxis(pad, c.axis, c.value);
    }
    EXPECT_EQ(gamepads_->AnyActive(), c.active);
    // Back to rest.
    if (c.axis < 0) {
      SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    } else {
      const bool trigger =
          c.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || c.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      SetAxis(pad, c.axis, trigger ? -32768 : 0);
    }
    // Each case must leave the pad idle, or the next case would read leftover activity.
    EXPECT_FALSE(gamepads_->AnyActive());
  }
}

TEST_F(SdlGamepadsTest, ALaterPadCountsBesideAnIdleFirstAndUnpluggingIsSeen) {
  Attach();
  Attach();
  SDL_Joystick* third = Attach();
  // Three pads at rest, all within the four that are read.
  EXPECT_FALSE(gamepads_->AnyActive());
  // Only the third pad moves, so AnyActive must look past the idle ones before it.
  SetAxis(third, SDL_CONTROLLER_AXIS_LEFTX, 20000);
  EXPECT_TRUE(gamepads_->AnyActive()) << "pad 2 active beside an idle pad 0";

  for (SDL_Joystick* joystick : joysticks_) SDL_JoystickClose(joystick);
  joysticks_.clear();
  while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
  // With every device detached, Refresh must close and forget all the controllers it opened.
  EXPECT_FALSE(gamepads_->AnyConnected());
  EXPECT_FALSE(gamepads_->AnyActive());
}

}  // namespace
}  // namespace quorvane
