// One state event split into the program's change and the user's.
#include "platform/gtk/window_state_steps.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

constexpr WindowStateFlags kNormal{false, false};
constexpr WindowStateFlags kIconified{true, false};
constexpr WindowStateFlags kMaximized{false, true};
constexpr WindowStateFlags kBoth{true, true};

struct Case {
  const char* what;
  WindowStateFlags before, after;
  AskedWindowState asked;
  std::vector<WindowStateStep> steps;
  AskedWindowState asked_after;
};

TEST(WindowStateStepsTest, EachChangeReachesTheObserverAsWhoeverMadeIt) {
  const Case cases[] = {
      {"nothing changed", kNormal, kNormal, {false, std::nullopt}, {}, {false, std::nullopt}},
      {"the program's restore", kIconified, kNormal, {false, std::nullopt},
       {{kIconified, kNormal, true}}, {}},
      {"the user's maximize", kNormal, kMaximized, {}, {{kNormal, kMaximized, false}}, {}},
      // The program restored the window and the window manager maximized it
      // before the program read the state: two steps, the program's first.
      {"asked restore, then the manager's maximize", kIconified, kMaximized, {false, std::nullopt},
       {{kIconified, kNormal, true}, {kNormal, kMaximized, false}}, {}},
      {"asked maximize, then the manager's iconify", kNormal, kBoth, {std::nullopt, true},
       {{kNormal, kMaximized, true}, {kMaximized, kBoth, false}}, {}},
      {"both asked", kIconified, kMaximized, {false, true}, {{kIconified, kMaximized, true}}, {}},
      {"neither asked", kIconified, kMaximized, {}, {{kIconified, kMaximized, false}}, {}},
      // A request the other way stays until the window goes that way.
      {"asked the opposite", kNormal, kIconified, {false, std::nullopt},
       {{kNormal, kIconified, false}}, {false, std::nullopt}},
      {"an asked flag that did not change stays asked", kNormal, kIconified, {true, false},
       {{kNormal, kIconified, true}}, {std::nullopt, false}},
  };
  for (const Case& c : cases) {
    AskedWindowState asked = c.asked;
    EXPECT_EQ(SplitStateChange(c.before, c.after, asked), c.steps) << c.what;
    EXPECT_EQ(asked.iconified, c.asked_after.iconified) << c.what;
    EXPECT_EQ(asked.maximized, c.asked_after.maximized) << c.what;
  }
}

}  // namespace
}  // namespace quorvane
