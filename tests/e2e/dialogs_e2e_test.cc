// Message boxes, the password dialog, the choosers, the context menu, the
// tray icon and shell opening of the real program under Xvfb, answered with
// XTest keys and clicks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/x_pixels.h"
#include "tests/main/test_folders.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

class DialogsE2eTest : public PageStepsTest {
 protected:
  void Start(bool with_window_manager = false) {
    ConnectAndStartPage(
        "dialogs", "e2e:dlg:", with_window_manager,
        {{"velmora-tray.png",
          ReadFile(quorvane::testing::BuildFolder() + "/program/velmora-tray.png")}});
  }

  // The first shown window, at `min_depth` or deeper below the root, that
  // `wanted` accepts.
  std::optional<Window> FindShownWindow(int min_depth, const std::function<bool(Window)>& wanted) {
    std::vector<std::pair<Window, int>> pending = {{DefaultRootWindow(display_), 0}};
    while (!pending.empty()) {
      auto [window, depth] = pending.back();
      pending.pop_back();
      if (depth >= min_depth && wanted(window) && Viewable(window)) return window;
      Window root = 0, parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(display_, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) pending.push_back({children[i], depth + 1});
        if (children != nullptr) XFree(children);
      }
    }
    return std::nullopt;
  }

  // A window embedded in another program's window (it carries _XEMBED_INFO
  // and is no top-level window).
  std::optional<Window> EmbeddedWindow() {
    return FindShownWindow(2, [&](Window window) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, window, Intern("_XEMBED_INFO"), 0, 2, False,
                             AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
          data == nullptr) {
        return false;
      }
      XFree(data);
      return count > 0;
    });
  }

  // A question `owner` asked: a shown window transient for it.
  std::optional<Window> QuestionOf(Window owner) {
    return FindShownWindow(1, [&](Window window) {
      Window transient_for = 0;
      return XGetTransientForHint(display_, window, &transient_for) && transient_for == owner;
    });
  }

  // Whether a chooser's accept button, the rightmost at its bottom, can be
  // pressed: its label is drawn dark, not greyed out. GTK makes it pressable
  // only once it has taken what was typed, a while after the last key, and
  // ignores Return until then. The chooser is first moved so that its
  // bottom right corner, where the button is, lies on the screen.
  bool AcceptButtonReady(Window chooser) {
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes window, screen;
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(display_, chooser, &window) ||
        !XGetWindowAttributes(display_, root, &screen) ||
        !XTranslateCoordinates(display_, chooser, root, 0, 0, &x, &y, &child)) {
      return false;
    }
    if (x + window.width != screen.width || y + window.height != screen.height) {
      XMoveWindow(display_, chooser, screen.width - window.width, screen.height - window.height);
      XSync(display_, False);
      return false;
    }
    constexpr int kButtonWidth = 80, kButtonHeight = 48;
    XImage* image = XGetImage(display_, root, screen.width - kButtonWidth,
                              screen.height - kButtonHeight, kButtonWidth, kButtonHeight,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    int ink = 0;
    for (int row = 0; row < kButtonHeight; ++row) {
      for (int column = 0; column < kButtonWidth; ++column) {
        if (Luminance(static_cast<std::uint32_t>(XGetPixel(image, column, row))) < 100) ++ink;
      }
    }
    XDestroyImage(image);
    return ink >= 10;
  }

  bool Viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
  }

  // The dialog titled `title` once it shows.
  Window WaitForDialog(const std::string& title) {
    Window found = 0;
    WaitFor(
        [&] {
          std::optional<Window> window = FindWindow(title);
          if (window && Viewable(*window)) found = *window;
          return found != 0;
        },
        20s);
    // Let it take its first input before keys arrive.
    std::this_thread::sleep_for(300ms);
    return found;
  }

  bool Gone(const std::string& title) {
    return WaitFor(
        [&] {
          std::optional<Window> window = FindWindow(title);
          return !window || !Viewable(*window);
        },
        10s);
  }

  // Types one key, with a modifier key ("Shift_L", "Control_L") held when
  // one is named.
  void Key(Window window, const char* keysym, const char* modifier = nullptr) {
    if (window != 0) {
      XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    const KeyCode modifier_code =
        modifier != nullptr ? XKeysymToKeycode(display_, XStringToKeysym(modifier)) : 0;
    if (modifier_code != 0) XTestFakeKeyEvent(display_, modifier_code, True, 0);
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    if (modifier_code != 0) XTestFakeKeyEvent(display_, modifier_code, False, 0);
    XSync(display_, False);
    std::this_thread::sleep_for(20ms);
  }

  // Types ASCII letters, digits and the few signs paths use.
  void Type(Window window, const std::string& text) {
    for (char c : text) {
      const std::string letter(1, c);
      if (c == '/')
        Key(window, "slash");
      else if (c == '.')
        Key(window, "period");
      else if (c == '-')
        Key(window, "minus");
      else if (c == '_')
        Key(window, "underscore", "Shift_L");
      else if (c >= 'A' && c <= 'Z')
        Key(window, letter.c_str(), "Shift_L");
      else
        Key(window, letter.c_str());
    }
  }

  void Click(int x, int y, unsigned button, int count = 1) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XSync(display_, False);
    std::this_thread::sleep_for(100ms);
    for (int i = 0; i < count; ++i) {
      XTestFakeButtonEvent(display_, button, True, 0);
      XTestFakeButtonEvent(display_, button, False, 0);
      XSync(display_, False);
      std::this_thread::sleep_for(50ms);
    }
  }

  // The answers so far, once they equal `expected` (a JSON list), or the
  // title at the deadline.
  std::string Answers(const std::string& expected) {
    std::string last;
    WaitFor(
        [&] {
          last = Title(main_window_);
          return last == "e2e:dlg:answers:" + expected;
        },
        20s);
    const std::string prefix = "e2e:dlg:answers:";
    return last.rfind(prefix, 0) == 0 ? last.substr(prefix.size()) : "<title " + last + ">";
  }
};

TEST_F(DialogsE2eTest, MessageBoxYesNoAnswersSixAndSevenAndCannotBeEscaped) {
  Start();
  ASSERT_EQ(Run("call", R"(["App_MessageBox", "Go on?", "e2e box", 4, "tag \"q\""])"), "done");
  Window box = WaitForDialog("e2e box");
  ASSERT_NE(box, 0u) << "no box";
  // Yes/No has no Cancel: Escape leaves it open.
  Key(box, "Escape");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Viewable(box)) << "Escape closed a box without Cancel";
  Key(box, "Return");
  EXPECT_EQ(Answers(R"([["onAppMessageBox",6,"tag \"q\""]])"),
            R"([["onAppMessageBox",6,"tag \"q\""]])");
  ASSERT_TRUE(Gone("e2e box"));

  ASSERT_EQ(Run("call", R"(["App_MessageBox", "Go on?", "e2e box", 4, "second"])"), "done");
  box = WaitForDialog("e2e box");
  ASSERT_NE(box, 0u);
  Key(box, "Tab");
  Key(box, "Return");
  EXPECT_EQ(Answers(R"([["onAppMessageBox",6,"tag \"q\""],["onAppMessageBox",7,"second"]])"),
            R"([["onAppMessageBox",6,"tag \"q\""],["onAppMessageBox",7,"second"]])");
}

TEST_F(DialogsE2eTest, EveryButtonSetAnswersWithTheWindowsNumbers) {
  Start();
  struct Case {
    int type;
    const char* key;  // Escape: the close key; Return: the default button
    int result;
  };
  const Case cases[] = {
      {0x00, "Escape", 1},           // OK alone: closing is OK
      {0x01, "Escape", 2},           // OK, Cancel
      {0x02, "Return", 3},           // Abort, Retry, Ignore (Escape ignored)
      {0x03 | 0x200, "Return", 2},   // Yes, No, Cancel with the third button default
      {0x05 | 0x100, "Return", 2},   // Retry, Cancel with the second default
      {0x06 | 0x100, "Return", 10},  // Cancel, Try Again, Continue
      {0x06 | 0x200 | 0x30, "Return", 11},
      {0x06, "Escape", 2},
  };
  std::string expected = "[";
  for (const Case& c : cases) {
    const std::string tag = std::to_string(c.type);
    ASSERT_EQ(
        Run("call", R"(["App_MessageBox", "text", "e2e set", )" + tag + R"(, ")" + tag + R"("])"),
        "done");
    Window box = WaitForDialog("e2e set");
    ASSERT_NE(box, 0u) << "no box for " << tag;
    if (c.type == 0x02) {
      Key(box, "Escape");
      std::this_thread::sleep_for(300ms);
    }
    Key(box, c.key);
    expected += std::string(expected.size() > 1 ? "," : "") + "[\"onAppMessageBox\"," +
                std::to_string(c.result) + ",\"" + tag + "\"]";
    EXPECT_EQ(Answers(expected + "]"), expected + "]") << tag;
    ASSERT_TRUE(Gone("e2e set"));
  }
}

TEST_F(DialogsE2eTest, CloseEndsOpenBoxesUnansweredAndTheProgramExits) {
  Start();
  ASSERT_EQ(Run("call", R"(["App_MessageBox", "first", "e2e outer", 4, "outer"])"), "done");
  ASSERT_NE(WaitForDialog("e2e outer"), 0u);
  ASSERT_EQ(Run("call", R"(["App_ShowPasswordDialog", "", "e2e inner", "OK", "Cancel", "Other"])"),
            "done");
  ASSERT_NE(WaitForDialog("e2e inner"), 0u);
  folder_.WriteFile("command.txt", std::to_string(++step_) + R"(:call:["App_Close"])");
  const RunResult result = program_->Wait(20s);
  EXPECT_TRUE(result.exited) << "the program hung with its boxes open";
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(DialogsE2eTest, PasswordDialogRightWrongAndEscape) {
  Start();
  struct Case {
    const char* typed;
    const char* key;
    int result;
  };
  const Case cases[] = {{"secret", "Return", 3}, {"nope", "Return", 1}, {"secret", "Escape", 2}};
  std::string expected = "[";
  for (const Case& c : cases) {
    ASSERT_EQ(Run("password", R"(["secret"])"), "done");
    Window dialog = WaitForDialog("e2e password");
    ASSERT_NE(dialog, 0u) << "no password dialog";
    Type(dialog, c.typed);
    Key(dialog, c.key);
    expected += std::string(expected.size() > 1 ? "," : "") + "[\"onAppPasswordConfirm\"," +
                std::to_string(c.result) + "]";
    EXPECT_EQ(Answers(expected + "]"), expected + "]") << c.typed << " " << c.key;
    ASSERT_TRUE(Gone("e2e password"));
  }
}

TEST_F(DialogsE2eTest, ChoosersAnswerTypedPathsAndCancelAnswersNothing) {
  Start();
  const std::string base = folder_.path() + "files";
  folder_.WriteFile("files/notes.txt", "words");
  mkdir((base + "/inner").c_str(), 0700);
  std::string expected = "[";
  auto add = [&](const std::string& answer) {
    expected += std::string(expected.size() > 1 ? "," : "") + answer;
    return expected + "]";
  };

  // A path typed into a chooser, then Return once the chooser has taken it.
  // The first "/" opens the location entry. A folder chooser given no folder
  // starts in its list of recent places, which that key leaves for the
  // folder "/" once the chooser has read it; keys typed before then are
  // lost. Its Select button, greyed out over the recent places, comes alive
  // with the folder: the rest of the path waits for that.
  const auto choose_typed = [&](const std::string& call, const std::string& title,
                                const std::string& path, bool leaves_recent_places) {
    ASSERT_EQ(Run("call", call), "done");
    const Window shown = WaitForDialog(title);
    ASSERT_NE(shown, 0u) << "no chooser titled " << title;
    Type(shown, path.substr(0, 1));
    if (leaves_recent_places) {
      ASSERT_TRUE(WaitFor([&] { return AcceptButtonReady(shown); }, 20s))
          << title << " stayed in its recent places";
    }
    Type(shown, path.substr(1));
    ASSERT_TRUE(WaitFor([&] { return AcceptButtonReady(shown); }, 20s))
        << title << ": the accept button stayed greyed out";
    Key(shown, "Return");
    ASSERT_TRUE(Gone(title)) << title << " stayed open after Return";
  };

  // Open: the location typed from "/".
  choose_typed(
      R"(["App_FileSelect", false, "Text|*.txt|All|*.*", "txt", "", ")" + base + R"(", 0, "open"])",
      "Open", base + "/notes.txt", false);
  std::string want = add(R"(["onAppFileSelect",false,[")" + base + R"(/notes.txt"],"open"])");
  EXPECT_EQ(Answers(want), want);

  // Save: a name without extension gets the default one.
  ASSERT_EQ(
      Run("call", R"(["App_FileSelect", true, "", "txt", "draft", ")" + base + R"(", 2, "save"])"),
      "done");
  Window chooser = WaitForDialog("Save As");
  ASSERT_NE(chooser, 0u) << "no save chooser";
  Key(chooser, "a");  // replaces the selected initial name
  Key(chooser, "BackSpace");
  Type(chooser, base + "/saved");
  ASSERT_TRUE(WaitFor([&] { return AcceptButtonReady(chooser); }, 20s));
  Key(chooser, "Return");
  want = add(R"(["onAppFileSelect",true,[")" + base + R"(/saved.txt"],"save"])");
  EXPECT_EQ(Answers(want), want);
  ASSERT_TRUE(Gone("Save As"));

  // Saving over that file again without its extension: the completed name
  // exists, so the program asks first; "No" leaves the chooser open.
  folder_.WriteFile("files/saved.txt", "kept");
  ASSERT_EQ(
      Run("call", R"(["App_FileSelect", true, "", "txt", "", ")" + base + R"(", 2, "again"])"),
      "done");
  chooser = WaitForDialog("Save As");
  ASSERT_NE(chooser, 0u);
  Type(chooser, base + "/saved");
  ASSERT_TRUE(WaitFor([&] { return AcceptButtonReady(chooser); }, 20s));
  Key(chooser, "Return");
  // The question is the chooser's own when its completion typed the
  // extension, else the program's: either way it comes before replacing.
  // Escape goes to the question once it shows; sent earlier, it would reach
  // the chooser and close it.
  std::optional<Window> question;
  ASSERT_TRUE(WaitFor([&] { return (question = QuestionOf(chooser)).has_value(); }, 20s))
      << "no question; the chooser is " << (Viewable(chooser) ? "open" : "closed")
      << ", the page's title: " << Title(main_window_);
  Key(*question, "Escape");
  ASSERT_TRUE(WaitFor([&] { return !Viewable(*question); }, 20s)) << "Escape left the question";
  // A chooser that the answer closed would go at once.
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(Viewable(chooser)) << "closed by Escape on the question; the page's title: "
                                 << Title(main_window_);
  Key(chooser, "Escape");
  ASSERT_TRUE(Gone("Save As"));

  // Folder.
  choose_typed(R"(["App_FolderSelect", "Pick a folder", "folder"])", "Pick a folder",
               base + "/inner", true);
  want = add(R"(["onAppFolderSelect",")" + base + R"(/inner","folder"])");
  EXPECT_EQ(Answers(want), want);

  // Cancelled choosers answer nothing: the next answer follows directly.
  ASSERT_EQ(Run("call", R"(["App_FileSelect", false, "", "", "", "/", 0, "cancelled"])"), "done");
  chooser = WaitForDialog("Open");
  ASSERT_NE(chooser, 0u);
  Key(chooser, "Escape");
  ASSERT_TRUE(Gone("Open"));
  ASSERT_EQ(Run("call", R"(["App_FolderSelect", "Pick again", "cancelled"])"), "done");
  chooser = WaitForDialog("Pick again");
  ASSERT_NE(chooser, 0u);
  Key(chooser, "Escape");
  ASSERT_TRUE(Gone("Pick again"));
  ASSERT_EQ(Run("call", R"(["App_MessageBox", "after", "e2e box", 0, "after"])"), "done");
  Window box = WaitForDialog("e2e box");
  Key(box, "Return");
  want = add(R"(["onAppMessageBox",1,"after"])");
  EXPECT_EQ(Answers(want), want);
}

TEST_F(DialogsE2eTest, RightClickDownReturnGivesTheMenuCallbacksInOrder) {
  Start();
  ASSERT_EQ(
      Run("call", R"(["App_SetShortcutMenu", [{"label": "First", "command": "one", "tag": "t\"1"},
                                                    {"separator": true},
                                                    {"label": "Second", "command": "two"}]])"),
      "done");
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, main_window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  Click(x + 50, y + 40, 3);
  std::this_thread::sleep_for(500ms);
  Key(0, "Down");
  Key(0, "Return");
  const std::string want =
      R"([["onAppBeforeShortcutMenu"],["onAppShortcutMenu","one",50,40,"t\"1"],["onAppExitMenu"]])";
  EXPECT_EQ(Answers(want), want);
}

TEST_F(DialogsE2eTest, WithoutATrayHidingTheWindowKeepsItReachable) {
  Start(/*with_window_manager=*/true);
  ASSERT_EQ(Run("call", R"(["App_AddSystemTray", "e2e tray"])"), "done");
  ASSERT_EQ(Run("call", R"(["App_SetWindowVisible", false])"), "done");
  std::this_thread::sleep_for(1s);
  const std::vector<long> state = Property(main_window_, Intern("WM_STATE"), Intern("WM_STATE"));
  ASSERT_FALSE(state.empty()) << "the window was withdrawn";
  EXPECT_NE(state[0], 0) << "the window was withdrawn";
  for (long atom : Property(main_window_, Intern("_NET_WM_STATE"), XA_ATOM)) {
    EXPECT_NE(static_cast<Atom>(atom), Intern("_NET_WM_STATE_SKIP_TASKBAR"));
  }
}

TEST_F(DialogsE2eTest, WithTrayerTheIconEmbedsAndADoubleClickReachesThePage) {
  Start(/*with_window_manager=*/true);
  DisplayHelper trayer(xvfb_.display_name(),
                       {"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel",
                        "--width", "64", "--heighttype", "pixel", "--height", "32"});
  ASSERT_TRUE(trayer.started());
  ASSERT_TRUE(WaitFor(
      [&] { return XGetSelectionOwner(display_, Intern("_NET_SYSTEM_TRAY_S0")) != 0; }, 20s))
      << "trayer took no tray selection";
  ASSERT_EQ(Run("call", R"(["App_AddSystemTray", "e2e tray"])"), "done");
  // Embedded: the main window leaves the taskbar.
  EXPECT_TRUE(WaitFor(
      [&] {
        for (long atom : Property(main_window_, Intern("_NET_WM_STATE"), XA_ATOM)) {
          if (static_cast<Atom>(atom) == Intern("_NET_WM_STATE_SKIP_TASKBAR")) return true;
        }
        return false;
      },
      20s))
      << "the icon did not embed";
  // The icon: the embedded window (it carries _XEMBED_INFO) inside the tray.
  std::optional<Window> icon;
  ASSERT_TRUE(WaitFor([&] { return (icon = EmbeddedWindow()).has_value(); }, 20s))
      << "no icon window";
  std::this_thread::sleep_for(500ms);
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, *icon, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, *icon, DefaultRootWindow(display_), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);
  Click(x, y, 1, 2);
  EXPECT_EQ(Answers(R"([["onAppSystemTrayLButtonDoubleClick"]])"),
            R"([["onAppSystemTrayLButtonDoubleClick"]])");
}

TEST_F(DialogsE2eTest, OpenUrlAndBrowseFileReachTheHandlerRefusedOnesLaunchNothing) {
  // A private desktop whose only program records what it was given.
  const std::string desktop = folder_.path() + "desktop";
  const std::string data = desktop + "/data";
  const std::string system = desktop + "/system";
  folder_.WriteFile("desktop/data/applications/.keep", "");
  folder_.WriteFile("desktop/system/.keep", "");
  for (const char* shared : {"mime", "glib-2.0", "icons", "fonts", "themes"}) {
    ASSERT_EQ(
        symlink((std::string("/usr/share/") + shared).c_str(), (system + "/" + shared).c_str()), 0);
  }
  const std::string log = desktop + "/opened.log";
  folder_.WriteFile("desktop/record", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
  chmod((desktop + "/record").c_str(), 0700);
  folder_.WriteFile(
      "desktop/data/applications/velmora-recorder.desktop",
      "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + desktop +
          "/record %u\nMimeType=x-scheme-handler/https;text/plain;application/x-shellscript;\n");
  folder_.WriteFile("desktop/data/applications/mimeapps.list",
                    "[Default Applications]\nx-scheme-handler/https=velmora-recorder.desktop\n"
                    "x-scheme-handler/file=velmora-recorder.desktop\n"
                    "text/plain=velmora-recorder.desktop\n"
                    "application/x-shellscript=velmora-recorder.desktop\n");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", data.c_str(), 1);
  setenv("XDG_DATA_DIRS", system.c_str(), 1);
  setenv("XDG_CONFIG_DIRS", system.c_str(), 1);
  folder_.WriteFile("docs/notes.txt", "words");
  folder_.WriteFile("docs/run.sh", "#!/bin/sh\necho hi\n");
  folder_.WriteFile("docs/tool.txt", "#!/bin/sh\necho hi\n");
  chmod((folder_.path() + "docs/tool.txt").c_str(), 0755);
  Start();

  const std::vector<std::string> calls = {
      R"(["App_OpenURL", "file:///etc/passwd"])",
      R"x(["App_OpenURL", "javascript:alert(1)"])x",
      R"(["App_BrowseFile", ")" + folder_.path() + R"(docs/run.sh"])",
      R"(["App_BrowseFile", ")" + folder_.path() + R"(docs/tool.txt"])",
      R"(["App_BrowseFile", ""])",
      R"(["App_OpenURL", "https://example.org/a?b=c"])",
      R"(["App_BrowseFile", ")" + folder_.path() + R"(docs/notes.txt"])"};
  for (const std::string& call : calls) {
    ASSERT_EQ(Run("call", call), "done") << call;
  }
  std::string opened;
  WaitFor(
      [&] {
        opened = ReadFile(log);
        return std::count(opened.begin(), opened.end(), '\n') >= 2;
      },
      20s);
  std::this_thread::sleep_for(1s);
  opened = ReadFile(log);
  EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2) << opened;
  EXPECT_NE(opened.find("https://example.org/a?b=c\n"), std::string::npos) << opened;
  EXPECT_NE(opened.find("notes.txt\n"), std::string::npos) << opened;
}

}  // namespace
}  // namespace velmora_e2e
