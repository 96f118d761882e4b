// The program's own windows as a person sees them under Xvfb with openbox,
// read back pixel by pixel; and a subclassed popup's keys and focus: one
// relay per key press, and the keyboard given to the popup when the page
// asks for it (and only then).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/x_pixels.h"
#include "tests/e2e/x_properties.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

// Where the page's title goes on from a step's report to its callback log.
constexpr std::string_view kLogMark = " log:";

class NativeWindowsE2eTest : public PageStepsTest {
 protected:
  void Start() {
    ConnectAndStartPage(
        "native_windows", "e2e:nw:", /*with_window_manager=*/true,
        {{"popup.html", ReadSourceFile("tests/e2e/pages/native_windows/popup.html")}});
  }

  // The page's report for `step` (its log left out), or what the title was
  // at the deadline.
  std::string Report(int step, std::chrono::milliseconds timeout) override {
    const std::string report = PageStepsTest::Report(step, timeout);
    if (report.rfind("<no report", 0) == 0) return report;
    return report.substr(0, report.find(kLogMark));
  }

  // The page's log of callbacks (startup.js), empty while it has none.
  nlohmann::json Log() {
    const std::string title = Title(main_window_);
    const std::size_t mark = title.find(kLogMark);
    if (mark == std::string::npos) return nlohmann::json::array();
    return nlohmann::json::parse(title.substr(mark + kLogMark.size()), nullptr,
                                 /*allow_exceptions=*/false);
  }

  bool LogHas(const nlohmann::json& entry) {
    return WaitFor(
        [&] {
          const nlohmann::json log = Log();
          return log.is_array() && std::find(log.begin(), log.end(), entry) != log.end();
        },
        20s);
  }

  // Presses and releases `key` while `modifiers` are held, wherever the
  // keyboard is.
  void Key(const char* key, const std::vector<const char*>& modifiers = {}) {
    auto code = [&](const char* name) { return XKeysymToKeycode(display_, XStringToKeysym(name)); };
    for (const char* modifier : modifiers) XTestFakeKeyEvent(display_, code(modifier), True, 0);
    XTestFakeKeyEvent(display_, code(key), True, 0);
    XTestFakeKeyEvent(display_, code(key), False, 0);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
      XTestFakeKeyEvent(display_, code(*it), False, 0);
    }
    XSync(display_, False);
  }

  void FocusAndKey(Window window, const char* key) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    Key(key);
  }

  void Click(int x, int y, unsigned button) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XTestFakeButtonEvent(display_, button, True, 0);
    XTestFakeButtonEvent(display_, button, False, 0);
    XSync(display_, False);
  }

  // Where a window's corner is on the screen.
  void ScreenCorner(Window window, int* x, int* y) {
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, x, y, &child);
  }

  // Whether the keyboard focus is on `window` or on a window of its own
  // (GTK takes the focus on a small child window when the window manager
  // hands it over).
  bool HasFocus(Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (focus != window && focus > 1 &&
        XQueryTree(display_, focus, &root, &parent, &children, &count)) {
      if (children != nullptr) XFree(children);
      focus = parent;
    }
    return focus == window;
  }

  // The shown menus, lowest first: override-redirect windows of the popup
  // menu type, straight under the root.
  std::vector<Window> Menus() {
    std::vector<Window> menus;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
      return menus;
    const Atom menu_type = Intern("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes) ||
          !attributes.override_redirect || attributes.map_state != IsViewable) {
        continue;
      }
      for (long type : Property(children[i], Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM)) {
        if (static_cast<Atom>(type) == menu_type) menus.push_back(children[i]);
      }
    }
    if (children != nullptr) XFree(children);
    return menus;
  }

  // The `level`th shown menu (0 the menu, 1 its submenu), 0 while fewer show.
  Window MenuAtLevel(std::size_t level) {
    const std::vector<Window> menus = Menus();
    return menus.size() > level ? menus[level] : 0;
  }

  // A shown window, found by `find`, once it shows text; what it last looked
  // like otherwise. The picture goes to $VELMORA_E2E_PICTURES/<name>.ppm
  // when that is set.
  ::testing::AssertionResult ShowsTextSoon(const std::string& name,
                                           const std::function<Window()>& find) {
    if (!WaitFor([&] { return find() != 0; }, 20s)) {
      return ::testing::AssertionFailure() << name << ": no window";
    }
    std::optional<Picture> picture;
    Look look;
    Window window = 0;
    const bool drawn = WaitFor(
        [&] {
          window = find();
          picture = window != 0 ? ReadPicture(display_, window) : std::nullopt;
          if (!picture) return false;
          look = LookAt(*picture);
          return ShowsText(look);
        },
        20s);
    if (const char* folder = std::getenv("VELMORA_E2E_PICTURES"); folder != nullptr && picture) {
      SavePicture(*picture, std::string(folder) + "/" + name + ".ppm");
    }
    if (!drawn) {
      return ::testing::AssertionFailure()
             << name << ": shows no text (" << (picture ? Describe(look) : "not viewable") << ")";
    }
    // A window of another visual than the screen's own is one an X server
    // may keep off the screen (redirected) however it draws: the boxes and
    // menus of GTK's GL visual were seen black so. Pixels pass where the
    // server does show them; the visual is checked as well.
    if (const VisualID visual = VisualOf(window); visual != ScreenVisual()) {
      return ::testing::AssertionFailure() << name << ": drawn with visual " << Hex(visual)
                                           << ", not the screen's " << Hex(ScreenVisual());
    }
    return ::testing::AssertionSuccess() << name << ": " << Describe(look);
  }

  VisualID VisualOf(Window window) { return WindowVisual(display_, window); }

  static std::string Hex(VisualID visual) {
    std::ostringstream text;
    text << "0x" << std::hex << visual;
    return text.str();
  }

  VisualID ScreenVisual() { return velmora_e2e::ScreenVisual(display_); }
};

TEST_F(NativeWindowsE2eTest, EveryWindowTheProgramOpensShowsItsText) {
  Start();
  EXPECT_EQ(Hex(VisualOf(main_window_)), Hex(ScreenVisual())) << "the main window's visual";
  ASSERT_EQ(Run("call", R"(["App_SetShortcutMenu",
      [{"label": "More choices", "sub": [{"label": "Inner one", "command": "in1"},
                                         {"label": "Inner two", "command": "in2"}]},
       {"separator": true},
       {"label": "First choice", "command": "one", "checked": true},
       {"label": "Greyed choice", "command": "grey", "enabled": false}]])"),
            "done");
  const auto call = [&](const std::string& arguments) {
    return [this, arguments] { ASSERT_EQ(Run("call", arguments), "done"); };
  };
  const auto titled = [&](const std::string& prefix) {
    return [this, prefix] { return FindTitledWindow(display_, prefix); };
  };
  const auto titled_exactly = [&](const std::string& title) {
    return [this, title] { return FindTitledWindow(display_, title, /*whole_title=*/true); };
  };
  const auto menu = [&](std::size_t level) { return [this, level] { return MenuAtLevel(level); }; };
  // GTK drops a menu whose pointer grab fails (a grab a closing menu still
  // holds, say) and expects the person to ask again; so does this test, once.
  const auto asked_until_shown = [&](std::function<void()> ask) {
    return [this, ask] {
      ask();
      if (!WaitFor([&] { return MenuAtLevel(0) != 0; }, 10s)) ask();
    };
  };
  // Where the main window is at the time: the window manager may move it.
  const auto right_click = asked_until_shown([this] {
    int main_x = 0, main_y = 0;
    ScreenCorner(main_window_, &main_x, &main_y);
    Click(main_x + 60, main_y + 60, 3);
  });
  const auto box = [&](int type) {
    return call(R"(["App_MessageBox", "Save the entry before closing?", "e2e box )" +
                std::to_string(type) + R"(", )" + std::to_string(type) + R"(, "t"])");
  };

  struct Kind {
    std::string name;
    std::function<void()> open;
    std::function<Window()> find;
    // Typed into the window to close it; none: it stays.
    std::vector<const char*> close_keys;
  };
  const Kind kinds[] = {
      {"context-menu", right_click, menu(0), {"Escape"}},
      // Its first entry opens the submenu once the menu shows.
      {"context-submenu",
       [&] {
         right_click();
         ASSERT_TRUE(ShowsTextSoon("context-menu-again", menu(0)));
         Key("Down");
         Key("Right");
       },
       menu(1),
       {"Escape", "Escape"}},
      {"system-menu",
       asked_until_shown(call(R"(["App_ShowSystemMenu", 300, 200])")),
       menu(0),
       {"Escape"}},
      {"tray-menu",
       asked_until_shown(call(
           R"(["App_SystemTrayContext", [{"id": 1, "label": "Open the diary"}, {"separator": true},
                                          {"id": 2, "label": "Quit"}]])")),
       menu(0),
       {"Escape"}},
      {"box-ok", box(0), titled("e2e box 0"), {"Return"}},
      {"box-ok-cancel", box(1), titled("e2e box 1"), {"Return"}},
      {"box-abort-retry-ignore", box(2), titled("e2e box 2"), {"Return"}},
      {"box-yes-no-cancel", box(3), titled("e2e box 3"), {"Return"}},
      {"box-yes-no", box(4), titled("e2e box 4"), {"Return"}},
      {"box-retry-cancel", box(5), titled("e2e box 5"), {"Return"}},
      {"box-cancel-try-continue", box(6), titled("e2e box 6"), {"Return"}},
      {"box-question-icon", box(0x23), titled("e2e box 35"), {"Return"}},
      {"password",
       call(R"(["App_ShowPasswordDialog", "eA==", "e2e password", "OK", "Cancel", "Forgot"])"),
       titled("e2e password"),
       {"Escape"}},
      {"open-chooser",
       call(R"(["App_FileSelect", false, "Text|*.txt", "txt", "", "/", 0, "o"])"),
       titled_exactly("Open"),
       {"Escape"}},
      {"save-chooser",
       call(R"(["App_FileSelect", true, "", "txt", "draft", "/", 2, "s"])"),
       titled_exactly("Save As"),
       {"Escape"}},
      {"folder-chooser",
       call(R"(["App_FolderSelect", "e2e folder", "f"])"),
       titled("e2e folder"),
       {"Escape"}},
      {"source-view", call(R"(["App_ViewSource"])"), titled("Source of "), {}},
      {"popup", [&] { ASSERT_EQ(Run("popup", "[600, 80]"), "shown"); }, titled("e2e-nw-popup"), {}},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    kind.open();
    EXPECT_TRUE(ShowsTextSoon(kind.name, kind.find));
    for (const char* key : kind.close_keys) {
      if (Window window = kind.find(); window != 0 && Menus().empty()) {
        FocusAndKey(window, key);
      } else {
        Key(key);  // a menu holds the keyboard
      }
    }
    if (!kind.close_keys.empty()) {
      EXPECT_TRUE(WaitFor([&] { return kind.find() == 0 && Menus().empty(); }, 20s))
          << kind.name << " did not close";
    }
  }
}

TEST_F(NativeWindowsE2eTest, EachKeyPressInASubclassedPopupRelaysOnce) {
  Start();
  ASSERT_EQ(Run("popup", "[600, 80]"), "shown");
  Window popup = 0;
  ASSERT_TRUE(
      WaitFor([&] { return (popup = FindTitledWindow(display_, "e2e-nw-popup")) != 0; }, 20s));
  struct Case {
    const char* name;
    std::vector<const char*> modifiers;
    const char* key;
    std::vector<int> relays;
  };
  // Alt held without Ctrl makes a system key, which is not relayed.
  const Case cases[] = {
      {"Return", {}, "Return", {13}}, {"arrow", {}, "Down", {40}},
      {"Escape", {}, "Escape", {27}}, {"Ctrl+C", {"Control_L"}, "c", {17, 67}},
      {"Alt+B", {"Alt_L"}, "b", {}},
  };
  // A later key, once the popup's page has seen it, marks the point by which
  // a second relay of the key before it would have come.
  constexpr int kMarker = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run("clear"), "done");
    XSetInputFocus(display_, popup, RevertToParent, CurrentTime);
    Key(c.key, c.modifiers);
    Key("m");
    ASSERT_TRUE(LogHas({"p", "keydown", kMarker, ""})) << Log().dump();
    std::vector<int> relays;
    for (const nlohmann::json& entry : Log()) {
      if (entry == nlohmann::json{"p", "keydown", kMarker, ""}) break;
      if (entry[0] == "k") relays.push_back(entry[1].get<int>());
    }
    std::vector<int> expected = c.relays;
    expected.push_back(kMarker);
    EXPECT_EQ(relays, expected) << Log().dump();
  }
}

TEST_F(NativeWindowsE2eTest, SetPopupActiveGivesThePopupTheKeyboardShowingAndClicksDoNot) {
  Start();
  // The main window has the focus once clicked; the window manager may still
  // be placing it, so the click is made again, where the window now is,
  // until it has.
  int polls = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (HasFocus(main_window_)) return true;
        if (polls++ % 20 == 0) {
          int main_x = 0, main_y = 0;
          ScreenCorner(main_window_, &main_x, &main_y);
          Click(main_x + 60, main_y + 200, 1);
        }
        return false;
      },
      20s))
      << "the main window has no focus";

  ASSERT_EQ(Run("popup", "[600, 80]"), "shown");
  Window popup = 0;
  ASSERT_TRUE(
      WaitFor([&] { return (popup = FindTitledWindow(display_, "e2e-nw-popup")) != 0; }, 20s));
  ASSERT_TRUE(ShowsTextSoon("popup", [&] { return popup; }));
  int popup_x = 0, popup_y = 0;
  ScreenCorner(popup, &popup_x, &popup_y);
  Click(popup_x + 100, popup_y + 100, 1);
  // A step of the page later, the click has long reached the window manager.
  ASSERT_EQ(Run("clear"), "done");
  EXPECT_TRUE(HasFocus(main_window_)) << "showing or clicking the popup took the focus";

  ASSERT_EQ(Run("call", R"(["App_SetPopupActive", "p1"])"), "done");
  EXPECT_TRUE(WaitFor([&] { return HasFocus(popup); }, 20s)) << "the popup did not get the focus";
  // The popup's page puts its caret in its field, then the keys come.
  Send("call", R"js(["App_PopupExecuteJavaScript", "p1",
                       "document.getElementById('field').focus()"])js");
  ASSERT_TRUE(LogHas({"p", "focus", 0, ""})) << Log().dump();
  for (const char* letter : {"a", "b", "c"}) Key(letter);
  EXPECT_TRUE(LogHas({"p", "input", 0, "abc"})) << Log().dump();
}

}  // namespace
}  // namespace velmora_e2e
