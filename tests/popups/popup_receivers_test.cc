/*
 * Drives the popup receivers through a HostFixture: the constructor wires them onto the fixture's
 * handler and gives it one 1920x1080 monitor, then each test sends named messages from the main
 * page or a popup and reads back the fake windows, the window register and the scripts queued for
 * the main page. TakeMainScripts empties that queue, so each check sees only what the steps since
 * the last call produced. The register holds the main window at index 0; each popup request adds
 * an entry before any view exists, and a created view fills it. The last test runs the queued
 * scripts in a real script engine to check that awkward strings arrive intact.
 */
#include "app/popup_receivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/text_conversion.h"
#include "host/testing/host_fixture.h"
#include "host/window_style.h"
#include "platform/webkit/jsc/jsc_test_context.h"
#include "windows/popup_host.h"

namespace quorvane {
namespace {

// The work area is the bounds less a panel of `panel` pixels along the bottom, so {0, 0, 1920,
// 1080} gets a work area ending at 1040.
MonitorArea Monitor(ScreenRect bounds, double scale, int panel = 40) {
  return {bounds, {bounds.left, bounds.top, bounds.right, bounds.bottom - panel}, scale, false};
}

class PopupReceiversTest : public HostFixture {
 protected:
  PopupReceiversTest() {
    WirePopupReceivers(*handler_);
    desktop_.SetMonitors({Monitor({0, 0, 1920, 1080}, 1.0)});
  }

  // The main page's scripts since the last look.
  std::vector<std::string> TakeMainScripts() {
    // Swapping leaves main_.scripts empty, so the next call returns only scripts queued after this
    // one.
    std::vector<std::string> scripts;
    scripts.swap(main_.scripts);
    return scripts;
  }

  // Counts the main window's entry as well: it is 1 once every popup has closed and 0 only after
  // the main window closes.
  std::size_t Count() const { return handler_->window_register().size(); }

  // The first number is the view's id, which the activation test reads back through Id().
  FakeBrowserView a_{2, "file:///opt/velmora/popup.html"};
  FakeBrowserView b_{3, "file:///opt/velmora/popup.html"};
  FakeBrowserView c_{4, "file:///opt/velmora/popup.html"};
};

TEST_F(PopupReceiversTest, RegisterLife) {
  // A request counts before its view exists; commands that need a window
  // do nothing for it, the focusable flag already works.
  Send(main_, "SetPopupNextGUID", {"a"});
  // The request makes an entry before any view exists, so the count asked for next is 2: the main
  // window and this pending popup.
  handler_->OnBeforePopup(main_);
  Send(main_, "AskWindowCount", {1, 2});
  EXPECT_EQ(TakeMainScripts(), std::vector<std::string>{"onAppAskWindowCount(2);"});
  Send(main_, "SetPopupFocusable", {"a", true});
  // The pending entry sits at index 1, right after the main window, and already takes the flag.
  EXPECT_TRUE(handler_->window_register()[1].focusable);
  Send(main_, "SetPopupSize", {"a", 10.0, 10.0});
  // SetPopupSize needs a window, so nothing answers yet.
  EXPECT_TRUE(TakeMainScripts().empty());

  // Only the created view makes the main page hear of the popup, with ratios of 1 because the DPI
  // flag is off.
  handler_->OnAfterCreated(a_, &main_);
  EXPECT_EQ(TakeMainScripts(),
            std::vector<std::string>{R"(onAppCreatePopupWindow("a", 1.000000, 1.000000);)"});
  // Closing reports the popup's name and drops its entry, leaving only the main window's.
  handler_->OnBeforeClose(a_);
  EXPECT_EQ(TakeMainScripts(), std::vector<std::string>{R"(onAppPopupClose("a");)"});
  EXPECT_EQ(Count(), 1u);
}

TEST_F(PopupReceiversTest, DuplicateNamesReachTheNewerPopupAndLeaveNoEntryBehind) {
  OpenPopup(a_, u"same");
  // Three entries result: the main window plus one per request, although both requests carry the
  // same name.
  OpenPopup(b_, u"same");  // no new name in between
  EXPECT_EQ(Count(), 3u);
  // A lookup by the shared name gives the newer view.
  EXPECT_EQ(handler_->FindBrowserByName(u"same"), &b_);
  TakeMainScripts();

  Send(main_, "ShowPopup", {"same", true});
  EXPECT_TRUE(b_.window.visible);
  EXPECT_FALSE(a_.window.visible);

  // The displaced popup reports no name and takes the entry its successor's
  // request left without a view.
  handler_->OnBeforeClose(a_);
  EXPECT_EQ(TakeMainScripts(), std::vector<std::string>{R"(onAppPopupClose("");)"});
  // Two remain: the main window and b.
  Send(main_, "AskWindowCount");
  EXPECT_EQ(TakeMainScripts(), std::vector<std::string>{"onAppAskWindowCount(2);"});

  handler_->OnBeforeClose(b_);
  EXPECT_EQ(TakeMainScripts(), std::vector<std::string>{R"(onAppPopupClose("same");)"});
  EXPECT_EQ(Count(), 1u);
  // Closing the last popup does not quit the loop; only closing the main window empties the
  // register and quits, once.
  EXPECT_EQ(loop_.quit_count, 0);
  handler_->OnBeforeClose(main_);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(loop_.quit_count, 1);
}

TEST_F(PopupReceiversTest, DuplicateNamesClosedNewestFirst) {
  OpenPopup(a_, u"same");
  OpenPopup(b_, u"same");
  // b took a's entry and goes with it; the entry b's request made waits for a.
  handler_->OnBeforeClose(b_);
  // The main window and the entry without a view remain, and only a's close removes that one.
  EXPECT_EQ(Count(), 2u);
  handler_->OnBeforeClose(a_);
  EXPECT_EQ(Count(), 1u);
}

TEST_F(PopupReceiversTest, SetPopupInfoBounds) {
  OpenPopup(a_, u"a");
  struct Case {
    int index;
    bool changed;
  } cases[] = {{-1, false}, {2, false}, {1, true}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // A copy, because `after` refers to the live register that Send changes.
    std::vector<WindowRecord> before = handler_->window_register();
    // The two trues are expected on the entry as focusable and info_flag.
    Send(main_, "SetPopupInfo", {c.index, "renamed" + std::to_string(c.index), true, true});
    const std::vector<WindowRecord>& after = handler_->window_register();
    ASSERT_EQ(after.size(), before.size());
    if (!c.changed) {
      for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].name, before[i].name);
      continue;
    }
    const WindowRecord& entry = after[static_cast<std::size_t>(c.index)];
    EXPECT_EQ(entry.name, Utf8ToWide("renamed" + std::to_string(c.index)));
    EXPECT_TRUE(entry.focusable);
    EXPECT_TRUE(entry.info_flag);
  }
  // The main window renamed: the empty name finds nothing any more.
  Send(main_, "ShowPopup", {"", false});
  // Made visible by hand, so the next call would show a change if "" still matched the main
  // window.
  main_.window.visible = true;
  Send(main_, "ShowPopup", {"", false});
  EXPECT_TRUE(main_.window.visible);
  Send(main_, "ShowPopup", {"renamed0", false});
  EXPECT_FALSE(main_.window.visible);
}

TEST_F(PopupReceiversTest, StylesBecomeHints) {
  OpenPopup(a_, u"a");
  // Caption and thick frame are expected to become decoration and resizing.
  Send(main_, "AddPopupStyle", {"a", static_cast<int>(kStyleCaption | kStyleThickFrame)});
  EXPECT_TRUE(a_.window.hints.decorated);
  EXPECT_TRUE(a_.window.hints.resizable);
  // With the thick-frame bit in both arguments, the test expects resizing off and the caption left
  // on.
  Send(main_, "SetPopupStyle",
       {"a", static_cast<int>(kStyleThickFrame), static_cast<int>(kStyleThickFrame)});
  EXPECT_FALSE(a_.window.hints.resizable) << "a bit in both ends cleared";
  EXPECT_TRUE(a_.window.hints.decorated);
  // Removing no-activate and tool-window lets the popup take focus and appear in the taskbar.
  Send(main_, "RemovePopupStyleEx",
       {"a", static_cast<int>(kExStyleNoActivate | kExStyleToolWindow)});
  EXPECT_TRUE(a_.window.hints.accept_focus);
  EXPECT_FALSE(a_.window.hints.skip_taskbar);
  Send(main_, "AddPopupStyleEx", {"a", static_cast<int>(kExStyleTransparent)});
  EXPECT_TRUE(a_.window.hints.input_passes_through);
  // The popup's own style word keeps the caption bit after the frame bit was cleared.
  EXPECT_EQ(handler_->WindowStateOf(a_).style.style, 0x86000000u | kStyleCaption);
  // Another window's words stay.
  EXPECT_EQ(handler_->WindowStateOf(main_).style, kMainWindowStyle);
}

// Rows run in order: 255 on a window that is not layered changes nothing, 300 and -1 lie outside
// 0..255 and change nothing, 0 and 128 make the window layered with opacity alpha/255 (128 gives
// about 0.502), and a final 255 drops the layered bit with opacity back at 1.
TEST_F(PopupReceiversTest, AlphaByItsThreeCases) {
  OpenPopup(a_, u"a");
  struct Case {
    int alpha;
    double opacity;
    bool layered;
  } cases[] = {{255, 1.0, false},  // not layered: nothing
               {300, 1.0, false},        {-1, 1.0, false}, {0, 0.0, true},
               {128, 128 / 255.0, true}, {255, 1.0, false}};
  // Full opacity at the start, so the rows that change nothing expect 1.0.
  a_.window.opacity = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    Send(main_, "SetPopupAlpha", {"a", c.alpha});
    EXPECT_DOUBLE_EQ(a_.window.opacity, c.opacity);
    EXPECT_EQ((handler_->WindowStateOf(a_).style.ex_style & kExStyleLayered) != 0, c.layered);
  }
  EXPECT_FALSE(a_.window.visible) << "fully transparent is not hidden, nor shown";
}

TEST_F(PopupReceiversTest, OwnerFallsBackToTheMainWindow) {
  OpenPopup(a_, u"a");
  OpenPopup(b_, u"b");
  // True makes the named window the owner, an unknown name falls back to the main window, and
  // false leaves no owner whatever the name.
  Send(main_, "SetPopupOwnerWindow", {"a", "b", true});
  EXPECT_EQ(a_.window.owner, &b_.window);
  Send(main_, "SetPopupOwnerWindow", {"a", "nobody", true});
  EXPECT_EQ(a_.window.owner, &main_.window);
  Send(main_, "SetPopupOwnerWindow", {"a", "b", false});
  EXPECT_EQ(a_.window.owner, nullptr);
}

TEST_F(PopupReceiversTest, ShowFocusAndGrab) {
  OpenPopup(a_, u"a");
  Send(main_, "ShowPopup", {"a", true});
  EXPECT_TRUE(a_.window.visible);
  EXPECT_EQ(a_.window.present_count, 0) << "shown without the focus";
  // A shown popup is also kept above other windows.
  EXPECT_TRUE(a_.window.hints.keep_above);
  Send(main_, "ShowPopup", {"a", false});
  EXPECT_FALSE(a_.window.visible);
  Send(main_, "SetPopupActive", {"a"});
  EXPECT_TRUE(a_.window.content_focused);
  Send(main_, "SetPopupUnactive", {"a"});
  EXPECT_FALSE(a_.window.content_focused);
  Send(main_, "SetPopupCapture", {"a"});
  EXPECT_TRUE(a_.window.grabbed);
  // An unknown name grabs nothing: a's grab count stays at the single grab before.
  Send(main_, "SetPopupCapture", {"nobody"});
  EXPECT_EQ(a_.window.grab_count, 1);
}

TEST_F(PopupReceiversTest, SizeAndPositionAnswers) {
  OpenPopup(a_, u"a");
  TakeMainScripts();
  // A fractional size rounds up, so 100.2 gives 101, and -0.5 gives 0; each call answers with the
  // size applied.
  Send(main_, "SetPopupSize", {"a", 100.2, 50.0});
  EXPECT_EQ(a_.window.ClientSize(), (WindowSize{101, 50}));
  Send(main_, "SetPopupSize", {"a", -0.5, 1.0});
  EXPECT_EQ(TakeMainScripts(), (std::vector<std::string>{R"(onAppPopupSetSize("a", 101, 50);)",
                                                         R"(onAppPopupSetSize("a", 0, 1);)"}));

  // The answer waits until the window system applied the move.
  a_.window.hold_moves = true;
  // With moves held nothing answers; once the window manager shifts the frame to 31 and the held
  // move applies, the answer gives 31, where the window is, rather than the 30 asked for.
  Send(main_, "SetPopupPosition", {"a", 30, 40});
  EXPECT_TRUE(TakeMainScripts().empty());
  a_.window.frame.left = 31;  // where the window manager put it
  a_.window.ApplyHeldMoves();
  EXPECT_EQ(TakeMainScripts(), std::vector<std::string>{R"(onAppPopupSetPosition("a", 31, 40);)"});

  // Placements take the size last set, not the frame the window system has
  // not resized yet.
  Send(main_, "SetPopupSize", {"a", 300.0, 200.0});
  a_.window.frame = {0, 0, 10, 10};
  TakeMainScripts();
  // The 300-wide popup at cursor x 1800 with offset 10 would end at 2110, past the 1920 monitor,
  // so it goes left: 1800 - 10 - 300 = 1490; y stays at 100.
  Send(main_, "SetPopupPositionByCursor", {"a", 1800, 100, 10, 0, 0, "", "", false});
  EXPECT_EQ(TakeMainScripts(),
            std::vector<std::string>{R"(onAppPopupSetPosition("a", 1490, 100);)"});
  EXPECT_EQ(a_.window.frame.left, 1490);

  // Names without windows keep right and down.
  Send(main_, "SetPopupPositionByCursor", {"a", 100, 100, 10, 10, 0, "a", "nobody", false});
  // Trace: 100 + 10 = 110 on both axes.
  EXPECT_EQ(TakeMainScripts(),
            std::vector<std::string>{R"(onAppPopupSetPosition("a", 110, 110);)"});
  // Both named: a left of the main window goes left, above goes up.
  a_.window.frame = {-500, -500, -490, -490};
  // Neither an empty second name nor "renamed" changes the direction here: both answers are 1000 +
  // 10 and 800 + 10.
  Send(main_, "SetPopupPositionByCursor", {"a", 1000, 800, 10, 10, 0, "a", "", false});
  Send(main_, "SetPopupPositionByCursor", {"a", 1000, 800, 10, 10, 0, "a", "renamed", false});
  EXPECT_EQ(TakeMainScripts(),
            (std::vector<std::string>{R"(onAppPopupSetPosition("a", 1010, 810);)",
                                      R"(onAppPopupSetPosition("a", 1010, 810);)"}));
  // Frames are reset before each call because every placement moves a.
  a_.window.frame = {-500, -500, -490, -490};
  // a compared with itself is neither left nor above, so it keeps right and down at 1010, 810.
  Send(main_, "SetPopupPositionByCursor", {"a", 1000, 800, 10, 10, 0, "a", "a", false});
  a_.window.frame = {-500, -500, -490, -490};
  main_.window.frame = {0, 0, 800, 600};
  // Gives the main window a name, so it can serve as the second base.
  Send(main_, "SetPopupInfo", {0, "main", false, false});
  // a at -500 lies left of and above the 800x600 main window, so it goes left and up: 1000 - 10 -
  // 300 = 690 and 800 - 10 - 200 = 590.
  Send(main_, "SetPopupPositionByCursor", {"a", 1000, 800, 10, 10, 0, "a", "main", false});
  EXPECT_EQ(TakeMainScripts(),
            (std::vector<std::string>{R"(onAppPopupSetPosition("a", 1010, 810);)",
                                      R"(onAppPopupSetPosition("a", 690, 590);)"}));

  // Without fixedY the rect placement answers nothing; with it added, the popup is placed at left
  // and top 1, 1.
  ValueTree no_fixed_y = {
      {"left", 1},     {"top", 1},     {"width", 1},           {"height", 1},
      {"offsetX", 0},  {"offsetY", 0}, {"horizontalBase", ""}, {"verticalBase", ""},
      {"fixedX", true}};
  Send(main_, "SetPopupPositionByRect", {"a", {no_fixed_y}, true});
  EXPECT_TRUE(TakeMainScripts().empty());
  no_fixed_y["fixedY"] = false;
  Send(main_, "SetPopupPositionByRect", {"a", {no_fixed_y}, true});
  EXPECT_EQ(TakeMainScripts(), std::vector<std::string>{R"(onAppPopupSetPosition("a", 1, 1);)"});

  desktop_.SetMonitors({Monitor({0, 0, 1920, 1080}, 1.0), Monitor({1920, 0, 3840, 1080}, 2.0)});
  // a's frame lies on the second monitor, so the answer is that monitor's full bounds, not its
  // work area.
  a_.window.frame = {2000, 10, 2300, 210};
  Send(main_, "AskPopupRectWhenFullScreen", {"a"});
  EXPECT_EQ(
      TakeMainScripts(),
      std::vector<std::string>{R"(onAppAskPopupRectWhenFullScreen("a", 1920, 0, 3840, 1080);)"});
}

TEST_F(PopupReceiversTest, BirthWithTheDpiFlagParksThePopup) {
  desktop_.SetMonitors({Monitor({0, 0, 1920, 1080}, 1.0), Monitor({1920, 0, 4800, 1620}, 1.5)});
  // The pointer lies off both monitors.
  desktop_.SetPointer(ScreenPoint{5000, 5000});
  Send(main_, "SetCalcDpi", {true});
  Send(main_, "SetPopupNextPosition", {2500, 100});
  Send(main_, "SetPopupNextPosition", {1.5, 100});  // a double stores nothing
  TakeMainScripts();
  // The test expects the popup parked 1x1 at the second monitor's top-left corner, with that
  // monitor's scale, 1.5, as the ratio.
  OpenPopup(a_, u"a");
  EXPECT_EQ(a_.window.frame, (ScreenRect{1920, 0, 1921, 1}));
  EXPECT_EQ(TakeMainScripts(),
            std::vector<std::string>{R"(onAppCreatePopupWindow("a", 1.500000, 1.500000);)"});

  // Without the flag nothing moves and the ratio is 1.
  Send(main_, "SetCalcDpi", {false});
  // A frame set beforehand, to show that the popup's birth leaves it in place.
  b_.window.frame = {5, 5, 805, 605};
  OpenPopup(b_, u"b");
  EXPECT_EQ(b_.window.frame, (ScreenRect{5, 5, 805, 605}));
  EXPECT_EQ(TakeMainScripts(),
            std::vector<std::string>{R"(onAppCreatePopupWindow("b", 1.000000, 1.000000);)"});
}

TEST_F(PopupReceiversTest, TheProcedureRelaysKeysFocusAndActivationOnce) {
  std::vector<std::pair<int, int>> activations;  // (window, other)
  // Records each activation as (window id, other id), with 0 when other is null; every call must
  // be an activation.
  handler_->set_activation_step([&](BrowserView& window, bool active, BrowserView* other) {
    EXPECT_TRUE(active);
    activations.emplace_back(window.Id(), other ? other->Id() : 0);
  });
  OpenPopup(a_, u"a");
  OpenPopup(b_, u"b");
  TakeMainScripts();

  Send(main_, "SetPopupUnactive", {"a"});  // not subclassed yet: no activation
  EXPECT_TRUE(activations.empty());
  Send(main_, "SetPopupSubClass", {"a"});
  Send(main_, "SetPopupSubClass", {"a"});
  Send(main_, "SetPopupSubClass", {"b"});
  EXPECT_EQ(a_.window.observe_count, 1) << "a second request installs nothing";
  EXPECT_EQ(b_.window.observe_count, 1);

  auto press = [](FakeWindow& window, std::uint32_t keysym, bool alt = false,
                  bool control = false) {
    window.events.key_pressed(KeyDown{keysym, alt, control});
  };
  // Expected codes in order: 13, 13 again for the repeat, 65 from b, then 16 and 66 from a under
  // its new name.
  press(a_.window, 0xff0d);  // Return
  press(a_.window, 0xff0d);  // held: repeated
  press(a_.window, 0x00e9);  // no code: nothing
  press(b_.window, 0x0041);
  // Renames entry 1, so keys from a's window arrive under the name "a2" afterwards.
  Send(main_, "SetPopupInfo", {1, "a2", false, false});
  press(a_.window, 0xffe2);
  // System keys are not relayed: Alt, keys with Alt held, F10; with Ctrl
  // held too they are ordinary keys.
  press(a_.window, 0xffe9);              // Alt
  press(a_.window, 0x0062, true);        // Alt+B
  press(a_.window, 0xffc7);              // F10
  press(a_.window, 0x0062, true, true);  // Ctrl+Alt+B
  EXPECT_EQ(
      TakeMainScripts(),
      (std::vector<std::string>{R"(onAppPopupKeydown("a", 13);)", R"(onAppPopupKeydown("a", 13);)",
                                R"(onAppPopupKeydown("b", 65);)", R"(onAppPopupKeydown("a2", 16);)",
                                R"(onAppPopupKeydown("a2", 66);)"}));

  // The focus leaving a subclassed popup runs the focus routine once.
  ASSERT_NE(a_.window.observer, nullptr);
  // Focus leaving a's window must queue onAppKillFocus exactly once.
  a_.window.observer->OnWindowFocusChanged(false);
  std::vector<std::string> scripts = TakeMainScripts();
  EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "onAppKillFocus();"), 1);
  // The test expects three activation steps in this order, each with the window of id 1 first.
  a_.window.events.activation_changed(false);
  b_.window.events.activation_changed(true);
  Send(main_, "SetPopupUnactive", {"a2"});
  EXPECT_EQ(activations, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 2}}));

  // A popup gone from the register reports no keys.
  handler_->OnBeforeClose(b_);
  TakeMainScripts();
  // b's window still delivers the key, but without a register entry nothing is relayed.
  press(b_.window, 0x0041);
  EXPECT_TRUE(TakeMainScripts().empty());
}

TEST_F(PopupReceiversTest, ExecuteJavaScriptInThePopup) {
  Send(main_, "SetPopupNextGUID", {"a"});
  handler_->OnBeforePopup(main_);
  Send(main_, "PopupExecuteJavaScript", {"a", "x();"});  // no view yet
  handler_->OnAfterCreated(a_, &main_);
  Send(main_, "PopupExecuteJavaScript", {"a", "y();"});
  // Only the script sent after the view existed reached a; the earlier one was dropped, not
  // queued.
  EXPECT_EQ(a_.scripts, std::vector<std::string>{"y();"});
  TakeMainScripts();
  // Sent from the popup, the empty name reaches the main page.
  Send(a_, "PopupExecuteJavaScript", {"", "z();"});
  EXPECT_EQ(TakeMainScripts(), std::vector<std::string>{"z();"});
}

TEST_F(PopupReceiversTest, PopupTimersEndWithThePopup) {
  OpenPopup(a_, u"a");
  Send(a_, "SetMainLoopTimer", {true});
  // The popup's timer ends with it, leaving no running timer on the clock.
  handler_->OnBeforeClose(a_);
  EXPECT_EQ(clock_.RunningCount(), 0u);
  TakeMainScripts();
  Send(main_, "SetMainLoopTimer", {true});
  // The main page's timer fires after 16 clock units and calls onAppMainLoop.
  clock_.Advance(16);
  EXPECT_EQ(TakeMainScripts(), std::vector<std::string>{"onAppMainLoop();"});
}

// The relays, run in a real script engine: every value arrives as sent.
TEST_F(PopupReceiversTest, RelaysReachTheMainPageIntact) {
  OpenPopup(a_, u"a");
  TakeMainScripts();
  // Quotes, a backslash, a newline, U+2028 and a closing script tag, so every relay must escape
  // its strings for a script literal.
  const std::string awkward = "it's \"quoted\" \\ back\nline \u2028 sep </script>";
  struct Case {
    const char* message;
    ValueTree arguments;
    const char* function;
  } cases[] = {
      {"OnPopupClickArticleTime", {1, 2, -3, awkward, "e"}, "onAppPopupClickArticleTime"},
      {"OnPopupClickDate", {2024, 3, 15}, "onAppPopupClickDate"},
      {"OnPopupClickTab", {awkward, ""}, "onAppPopupClickTab"},
      {"OnPopupEvent", {7, awkward, "b"}, "onAppPopupEvent"},
      {"OnPopupHoverClick", {1, 2, 3, 4, 5, -6}, "onAppPopupHoverClick"},
      {"OnPopupHoverEnter", {1, 2, 3, 4, 5, 6}, "onAppPopupHoverEnter"},
      {"OnPopupHoverLeave", {1, 2, 3}, "onAppPopupHoverLeave"},
      {"OnPopupIdle", {awkward}, "onAppPopupIdle"},
      {"OnPopupLinkHoverEnter",
       {1, 2, "c", "https://x/?q='" + awkward},
       "onAppPopupLinkHoverEnter"},
      {"OnPopupLinkHoverLeave", {1, 2, awkward}, "onAppPopupLinkHoverLeave"},
      {"OnPopupPrepareForShow", {awkward}, "onAppPopupPrepareForShow"},
      {"OnPopupPrepareForWeb", {awkward}, "onAppPopupPrepareForWeb"},
      {"SearchHash", {awkward}, "onAppSearchHash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Send(a_, c.message, c.arguments);
    std::vector<std::string> scripts = TakeMainScripts();
    ASSERT_EQ(scripts.size(), 1u);
    // A fresh engine per case defines the expected function to capture its arguments, runs the
    // queued script and compares what arrived with what was sent.
    JscTestContext context;
    context.Evaluate(std::string("var got; function ") + c.function +
                     "() { got = Array.prototype.slice.call(arguments); }");
    EXPECT_EQ(context.Evaluate(scripts[0]), "undefined");
    EXPECT_EQ(ValueTree::parse(context.EvaluateJson("got")), c.arguments);
  }
  // Wrong kinds run nothing.
  Send(a_, "OnPopupHoverEnter", {1, 2, 3, 4, 5});
  Send(a_, "OnPopupHoverEnter", {1, 2, 3, 4, 5, 6.5});
  EXPECT_TRUE(TakeMainScripts().empty());

  // The popup answers too, with awkward names.
  Send(main_, "SetPopupInfo", {1, awkward, false, false});
  Send(main_, "SetPopupSize", {awkward, 5.0, 6.0});
  std::vector<std::string> scripts = TakeMainScripts();
  ASSERT_EQ(scripts.size(), 1u);
  JscTestContext context;
  context.Evaluate("var got; function onAppPopupSetSize(n, w, h) { got = [n, w, h]; }");
  context.Evaluate(scripts[0]);
  EXPECT_EQ(ValueTree::parse(context.EvaluateJson("got")), ValueTree::array({awkward, 5, 6}));
}

}  // namespace
}  // namespace quorvane
