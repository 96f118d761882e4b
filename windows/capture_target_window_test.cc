/*
 * Puts each kind of skipped window above an ordinary full-screen window and checks which one is
 * found at {10,10}. It also checks the edge rule and an empty list.
 */
#include "windows/capture_target_window.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(CaptureTargetWindowTest, TheTopmostClickableWindowUnderThePoint) {
  const ScreenRect everywhere{0, 0, 1000, 1000};
  auto window = [&](std::uint64_t id) {
    return CaptureWindowInfo{id, everywhere, true, false, false, false};
  };
  struct Case {
    const char* what;
    CaptureWindowInfo above;
    bool skipped;
  };
  // Every window starts viewable and covering {0,0,1000,1000}; each variant then changes one
  // field.
  CaptureWindowInfo unmapped = window(1), desktop = window(2), input_transparent = window(3),
                    invisible = window(4), elsewhere = window(5), plain = window(6);
  unmapped.viewable = false;
  desktop.desktop_or_dock = true;
  input_transparent.input_transparent = true;
  invisible.fully_transparent = true;
  elsewhere.frame = {500, 500, 600, 600};
  const Case cases[] = {
      {"not shown", unmapped, true},
      {"desktop or dock", desktop, true},
      {"clicks pass through", input_transparent, true},
      {"opacity 0", invisible, true},
      {"not under the point", elsewhere, true},
      {"an ordinary window", plain, false},
  };
  // The fallback found whenever the window above is skipped.
  const CaptureWindowInfo below = window(99);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<CaptureWindowInfo> found =
        FindCaptureTargetWindow({c.above, below}, {10, 10});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, c.skipped ? 99u : c.above.id);
  }
  // Right and bottom edges are outside.
  EXPECT_FALSE(FindCaptureTargetWindow({elsewhere}, {600, 550}));
  EXPECT_TRUE(FindCaptureTargetWindow({elsewhere}, {599, 599}));
  // No windows give no target.
  EXPECT_FALSE(FindCaptureTargetWindow({}, {1, 1}));
}

}  // namespace
}  // namespace quorvane
