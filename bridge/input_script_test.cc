// The seventeen input and clipboard functions from real JavaScript on a fake
// desktop: what reaches the "X server", what the page reads back, bad calls,
// and the failure values when no display can be reached.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge/app_v8_handler.h"
#include "bridge/testing/script_install.h"
#include "platform/fake/fake_desktop.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

using Event = FakeDesktop::InputEvent;

constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kKeysymA = 0x61;

Event Key(std::uint32_t keysym, bool down) { return {Event::Kind::kKey, keysym, down, {5, 6}}; }
Event Button(std::uint32_t button, bool down) {
  return {Event::Kind::kButton, button, down, {5, 6}};
}

class InputScriptTest : public ::testing::Test {
 protected:
  InputScriptTest() {
    desktop_->SetPointer(ScreenPoint{5, 6});
    InstallAppV8Handler(context_.get(), std::make_shared<AppV8Handler>(nullptr, desktop_));
  }

  std::string Eval(const std::string& code) { return context_.Evaluate(code); }
  std::string Json(const std::string& code) { return context_.EvaluateJson(code); }

  std::shared_ptr<FakeDesktop> desktop_ = std::make_shared<FakeDesktop>();
  JscTestContext context_;
};

TEST_F(InputScriptTest, KeysGoOutAsTheirKeysyms) {
  EXPECT_EQ(Eval("App_KeyDown(0x41)"), "undefined");
  EXPECT_EQ(Eval("App_KeyUp(65)"), "undefined");
  Eval("App_KeyUp(65536 + 13)");  // low 16 bits: Return
  Eval("App_KeyDown(0xE8)");      // no mapping: nothing
  EXPECT_EQ(desktop_->TakeEvents(),
            (std::vector<Event>{Key(kKeysymA, true), Key(kKeysymA, false), Key(kReturn, false)}));
}

TEST_F(InputScriptTest, EnterWithShiftLeavesShiftReleased) {
  desktop_->PressKey(0x10, true);  // the user holds Shift
  ASSERT_EQ(Eval("App_GetKeyState(0x10)"), "true");
  Eval("App_InputEnterWithShift('ignored', 1)");
  EXPECT_EQ(desktop_->TakeEvents(), (std::vector<Event>{Key(kShiftL, true), Key(kReturn, true),
                                                        Key(kReturn, false), Key(kShiftL, false)}));
  EXPECT_EQ(Eval("App_GetKeyState(0x10)"), "false");
}

TEST_F(InputScriptTest, AsyncKeyStateTellsAPressOnce) {
  desktop_->PressKey(0x41, false);
  EXPECT_EQ(Eval("App_GetAsyncKeyState(0x41)"), "true");
  EXPECT_EQ(Eval("App_GetAsyncKeyState(0x41)"), "false");
  EXPECT_EQ(Eval("App_GetKeyState(0x41)"), "false");
  // The page's own synthetic press counts as a press.
  Eval("App_KeyDown(0x41); App_KeyUp(0x41)");
  EXPECT_EQ(Eval("App_GetAsyncKeyState(65536 + 0x41)"), "true");
  EXPECT_EQ(Eval("App_GetAsyncKeyState(0x41)"), "false");
}

TEST_F(InputScriptTest, ButtonsAndWheelNotches) {
  const struct {
    const char* call;
    std::vector<Event> events;
  } kCases[] = {
      {"App_MouseDown(0)", {Button(1, true)}},
      {"App_MouseUp(0)", {Button(1, false)}},
      {"App_MouseDown(1)", {Button(2, true)}},
      {"App_MouseDown(2)", {Button(3, true)}},
      {"App_MouseDown(3)", {Button(8, true)}},
      {"App_MouseUp(4)", {Button(9, false)}},
      {"App_MouseDown(7)", {}},
      {"App_MouseUp(-1)", {}},
      {"App_MouseWheel(-3)", {Button(4, true), Button(4, false)}},
      {"App_MouseWheel(0)", {Button(5, true), Button(5, false)}},
      {"App_MouseWheel(5)", {Button(5, true), Button(5, false)}},
      {"App_MouseHWheel(-1)", {Button(7, true), Button(7, false)}},
      {"App_MouseHWheel(2)", {Button(6, true), Button(6, false)}},
  };
  for (const auto& test : kCases) {
    EXPECT_EQ(Eval(test.call), "undefined") << test.call;
    EXPECT_EQ(desktop_->TakeEvents(), test.events) << test.call;
  }
}

TEST_F(InputScriptTest, PointerAndSystemValues) {
  EXPECT_EQ(Json("App_GetCursorPos()"), R"({"x":5,"y":6})");
  EXPECT_EQ(Eval("App_MouseMove(-300, 2000)"), "undefined");
  EXPECT_EQ(desktop_->TakeEvents(),
            (std::vector<Event>{{Event::Kind::kWarp, 0, false, {-300, 2000}}}));
  EXPECT_EQ(Json("App_GetCursorPos(1, 2)"), R"({"x":-300,"y":2000})");
  EXPECT_EQ(Json("App_GetCursorSize()"), R"({"x":24,"y":24})");
  EXPECT_EQ(Eval("App_GetDoubleClickTime()"), "400");
  desktop_->SetPointer(std::nullopt);
  EXPECT_EQ(Json("App_GetCursorPos()"), R"({"x":0,"y":0})");
}

TEST_F(InputScriptTest, ClipboardBothWays) {
  EXPECT_EQ(Eval("App_SetClipboardText('日本語 \\uD83D\\uDE00 text')"), "undefined");
  EXPECT_EQ(desktop_->clipboard().text, "日本語 \xF0\x9F\x98\x80 text");
  EXPECT_EQ(Eval("App_GetClipboardText()"), "日本語 😀 text");
  // Only plain text: the HTML reader gives the text.
  EXPECT_EQ(Eval("App_GetClipboardHTML()"), "日本語 😀 text");

  const std::string html =
      "'Version:0.9\\r\\nStartHTML:0000000105\\r\\nEndHTML:0000000199\\r\\nStartFragment:"
      "0000000141\\r\\n"
      "EndFragment:0000000163\\r\\n<html><body><!--StartFragment--><b>太字</b><!--EndFragment--></"
      "body></html>'";
  EXPECT_EQ(Eval("App_SetClipboardTextAndHTML('plain', " + html + ")"), "undefined");
  EXPECT_EQ(desktop_->clipboard().text, "plain");
  EXPECT_EQ(Eval("App_GetClipboardHTML()"), "<b>太字</b>");
  EXPECT_EQ(Eval("App_GetClipboardText()"), "plain");
}

TEST_F(InputScriptTest, ClipboardHtmlFragments) {
  const struct {
    const char* html;
    const char* read;
  } kCases[] = {
      {"<p><!--StartFragment-->x<!--EndFragment--></p>", "x"},
      {"<!--StartFragment--><!--EndFragment-->", ""},
      {"<p><!--StartFragment-->no end</p>", "<p><!--StartFragment-->no end</p>"},
      {"<p>no start<!--EndFragment--></p>", "<p>no start<!--EndFragment--></p>"},
      {"<!--EndFragment-->a<!--StartFragment-->tail", "tail"},
      {"<i>plain html</i>", "<i>plain html</i>"},
      {"", ""},
  };
  for (const auto& test : kCases) {
    desktop_->SetClipboard(ClipboardContent{true, std::string(test.html), std::string("text")});
    EXPECT_EQ(Eval("App_GetClipboardHTML()"), test.read) << test.html;
  }
  // Nothing at all on the clipboard: undefined; an unreadable one: "".
  desktop_->SetClipboard(ClipboardContent{true, std::nullopt, std::nullopt});
  EXPECT_EQ(Eval("App_GetClipboardHTML()"), "undefined");
  EXPECT_EQ(Json("App_GetClipboardText()"), R"("")");
  desktop_->SetClipboard(ClipboardContent{false, std::nullopt, std::nullopt});
  EXPECT_EQ(Json("App_GetClipboardHTML()"), R"("")");
  EXPECT_EQ(Json("App_GetClipboardText()"), R"("")");
}

TEST_F(InputScriptTest, BadCallsDoNothing) {
  desktop_->SetClipboard(ClipboardContent{true, std::nullopt, std::string("kept")});
  const char* kCalls[] = {
      "App_KeyDown()",
      "App_KeyDown('65')",
      "App_KeyDown(1.5)",
      "App_KeyUp(true)",
      "App_KeyUp(65, 66)",
      "App_KeyDown(4294967296 + 65)",
      "App_MouseDown(null)",
      "App_MouseUp({})",
      "App_MouseWheel(-0.5)",
      "App_MouseHWheel(NaN)",
      "App_MouseMove(1)",
      "App_MouseMove(1, '2')",
      "App_MouseMove(1, 2.5)",
      "App_MouseMove(2147483648, 0)",
      "App_GetKeyState()",
      "App_GetAsyncKeyState('a')",
      "App_SetClipboardText(5)",
      "App_SetClipboardText()",
      "App_SetClipboardText('a', 'b')",
      "App_SetClipboardTextAndHTML('only one')",
      "App_SetClipboardTextAndHTML('a', 5)",
  };
  for (const char* call : kCalls) EXPECT_EQ(Eval(call), "undefined") << call;
  EXPECT_TRUE(desktop_->TakeEvents().empty());
  EXPECT_EQ(desktop_->clipboard().text, "kept");
}

TEST(InputScriptWithoutDesktopTest, FailureValues) {
  JscTestContext context;
  InstallAppV8Handler(context.get(), std::make_shared<AppV8Handler>(nullptr));
  const struct {
    const char* call;
    const char* json;
  } kCases[] = {
      {"App_GetAsyncKeyState(65)", "false"},      {"App_GetKeyState(65)", "false"},
      {"App_GetCursorPos()", R"({"x":0,"y":0})"}, {"App_GetCursorSize()", R"({"x":0,"y":0})"},
      {"App_GetDoubleClickTime()", "0"},          {"App_GetClipboardText()", R"("")"},
      {"App_GetClipboardHTML()", R"("")"},        {"App_KeyDown(65)", "undefined"},
      {"App_MouseWheel(1)", "undefined"},         {"App_SetClipboardText('x')", "undefined"},
  };
  for (const auto& test : kCases)
    EXPECT_EQ(context.EvaluateJson(test.call), test.json) << test.call;
}

}  // namespace
}  // namespace quorvane
