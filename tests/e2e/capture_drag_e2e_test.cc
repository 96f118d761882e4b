// Screen capture and drag and drop in the real program under Xvfb, driven by
// XTest: a rectangle and a window copied from a one-colour test window, right
// clicks and keys ending captures, a stored file of an encrypted diary dragged
// out to another program's GTK drop target, and files dragged in from another
// program's GTK drag source.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_harness.h"
#include "tests/main/test_folders.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

// The test's GTK drag peer (tests/e2e/dnd_peer.cc), stopped on destruction.
class DragPeer {
 public:
  DragPeer(const std::string& display_name, std::vector<std::string> arguments) {
    const std::string program =
        quorvane::testing::BuildFolder() + "/tests/e2e/velmora_e2e_dnd_peer";
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*entry);
    }
    environment.push_back("DISPLAY=" + display_name);
    environment.push_back("GDK_BACKEND=x11");
    environment.push_back("NO_AT_BRIDGE=1");
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
  }
  ~DragPeer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// The JSON.stringify form of a text.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

class CaptureDragE2eTest : public PageStepsTest {
 protected:
  void Start() { ConnectAndStartPage("capture_drag", "e2e:cap:", /*with_window_manager=*/false); }

  // Waits until the page's log holds `entry`; the log at the deadline.
  bool LogHas(const std::string& entry) {
    std::string log;
    const bool found = WaitFor(
        [&] {
          log = Run("log");
          return log.find(entry) != std::string::npos;
        },
        30s);
    EXPECT_TRUE(found) << "log: " << log << "\nwanted: " << entry;
    return found;
  }

  // A shown override-redirect window as large as the screen: the overlay.
  bool OverlayShown() {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool shown = false;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes a;
        shown = XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
                a.override_redirect && a.width == DisplayWidth(display_, 0) &&
                a.height == DisplayHeight(display_, 0);
      }
      if (children != nullptr) XFree(children);
    }
    return shown;
  }

  void StartCapture(const std::string& mode) {
    ASSERT_EQ(Run("call", "[\"App_CaptureScreen\", \"" + mode + "\", true, false, false]"), "done");
    ASSERT_TRUE(WaitFor([&] { return OverlayShown(); }, 30s)) << "no overlay for " << mode;
  }

  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XSync(display_, False);
    std::this_thread::sleep_for(60ms);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(display_, button, down, 0);
    XSync(display_, False);
    std::this_thread::sleep_for(100ms);
  }
  // Moves in small steps, as a hand would, so that drags start and follow.
  void Glide(int from_x, int from_y, int to_x, int to_y) {
    for (int i = 1; i <= 20; ++i)
      MoveTo(from_x + (to_x - from_x) * i / 20, from_y + (to_y - from_y) * i / 20);
  }

  // The centre of the peer's window titled `title` once it stands where the
  // peer put it, at (x, y): it may first show elsewhere. (0, 0) when it never
  // does.
  std::pair<int, int> PeerCentre(const char* title, int x, int y) {
    constexpr int kPeerWidth = 160, kPeerHeight = 120;
    const std::pair<int, int> wanted = {x + kPeerWidth / 2, y + kPeerHeight / 2};
    const bool placed = WaitFor(
        [&] {
          std::optional<Window> window = FindWindow(title);
          return window && Centre(*window) == wanted;
        },
        20s);
    return placed ? wanted : std::pair<int, int>{0, 0};
  }

  // The centre of a window on the screen.
  std::pair<int, int> Centre(Window window) {
    XWindowAttributes a;
    XGetWindowAttributes(display_, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), a.width / 2, a.height / 2,
                          &x, &y, &child);
    return {x, y};
  }
};

TEST_F(CaptureDragE2eTest, RectangleWindowRightClickAndKey) {
  Start();
  // A one-colour window above the program's.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0xCC3311;
  Window test_window =
      XCreateWindow(display_, DefaultRootWindow(display_), 300, 300, 200, 150, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display_, test_window);
  XSync(display_, False);
  std::this_thread::sleep_for(200ms);

  // A rectangle dragged from right to left: both corners belong to it.
  StartCapture("capture-monitor-part");
  MoveTo(350, 340);
  Button(1, true);
  Glide(350, 340, 320, 330);
  Button(1, false);
  EXPECT_TRUE(
      LogHas("before|result capture-monitor-part 31x11 bytes=1364 colours=cc3311 opaque=true "
             "last=null|complete"));
  EXPECT_TRUE(WaitFor([&] { return !OverlayShown(); }, 30s));

  // The window under the pointer, whole.
  ASSERT_EQ(Run("clear"), "done");
  StartCapture("capture-window");
  MoveTo(400, 370);
  MoveTo(401, 371);
  Button(1, true);
  Button(1, false);
  EXPECT_TRUE(
      LogHas("before|result capture-window 200x150 bytes=120000 colours=cc3311 opaque=true "
             "last=null|complete"));

  // A right click ends a capture; its release takes the overlay away.
  ASSERT_EQ(Run("clear"), "done");
  StartCapture("capture-monitor-part");
  Button(3, true);
  Button(3, false);
  EXPECT_TRUE(LogHas("prevented capture-monitor-part"));
  EXPECT_TRUE(WaitFor([&] { return !OverlayShown(); }, 30s));

  // So does a key.
  ASSERT_EQ(Run("clear"), "done");
  StartCapture("capture-monitor");
  const KeyCode key = XKeysymToKeycode(display_, XK_a);
  XTestFakeKeyEvent(display_, key, True, 0);
  XTestFakeKeyEvent(display_, key, False, 0);
  XSync(display_, False);
  EXPECT_TRUE(LogHas("prevented capture-monitor"));
  EXPECT_TRUE(WaitFor([&] { return !OverlayShown(); }, 30s));
  EXPECT_EQ(Run("log").find("result"), std::string::npos);
}

TEST_F(CaptureDragE2eTest, TheMainWindowIsLeftOutOnlyWhenThePageAsks) {
  Start();
  // A one-colour window under the program's main window.
  XWindowAttributes main{};
  ASSERT_TRUE(XGetWindowAttributes(display_, main_window_, &main));
  const auto [main_x, main_y] = Centre(main_window_);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x2255AA;
  Window below =
      XCreateWindow(display_, DefaultRootWindow(display_), main_x - 60, main_y - 60, 120, 120, 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XMapWindow(display_, below);
  XRaiseWindow(display_, main_window_);
  XSync(display_, False);
  std::this_thread::sleep_for(300ms);

  auto capture_centre = [&](bool hide_main) {
    ASSERT_EQ(Run("clear"), "done");
    ASSERT_EQ(Run("call", std::string("[\"App_CaptureScreen\", \"capture-monitor-part\", true, ") +
                              (hide_main ? "true" : "false") + ", false]"),
              "done");
    ASSERT_TRUE(WaitFor([&] { return OverlayShown(); }, 30s));
    MoveTo(main_x - 10, main_y - 10);
    Button(1, true);
    Glide(main_x - 10, main_y - 10, main_x + 9, main_y + 9);
    Button(1, false);
  };
  capture_centre(true);
  EXPECT_TRUE(LogHas("result capture-monitor-part 20x20 bytes=1600 colours=2255aa opaque=true"));
  EXPECT_TRUE(WaitFor(
      [&] {
        XWindowAttributes now{};
        return XGetWindowAttributes(display_, main_window_, &now) && now.map_state == IsViewable;
      },
      10s))
      << "the main window was not shown again";
  capture_centre(false);
  EXPECT_TRUE(LogHas("result capture-monitor-part 20x20"));
  EXPECT_EQ(Run("log").find("colours=2255aa "), std::string::npos)
      << "the main window was left out";
}

TEST_F(CaptureDragE2eTest, StoredFileDraggedOutAndFilesDroppedIn) {
  std::string blob;
  for (int i = 0; i < 30000; ++i) blob += static_cast<char>((i * 7919) >> 3);
  folder_.WriteFile("report.bin", blob);
  Start();
  ASSERT_EQ(Run("diary", "[30000]"), "diary=true");
  const auto [main_x, main_y] = Centre(main_window_);

  // Out, to another program's window.
  const std::string out = folder_.path() + "dropped.bin";
  DragPeer target(xvfb_.display_name(), {"target", "840", "620", out});
  ASSERT_TRUE(target.started());
  const auto [target_x, target_y] = PeerCentre("dnd-target", 840, 620);
  ASSERT_NE(target_x, 0) << "the drop target never stood at its place";
  // The page starts the drag while the button is held over it.
  MoveTo(main_x, main_y);
  Button(1, true);
  ASSERT_EQ(Run("drag", R"(["report \"final\" \\ copy.bin"])"), "done");
  // The page's call reaches the program a little after the page reports it;
  // a drag has begun once the program owns the drag-and-drop selection.
  const Atom xdnd_selection = XInternAtom(display_, "XdndSelection", False);
  ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(display_, xdnd_selection) != None; }, 30s))
      << "the drag never began";
  Glide(main_x, main_y, target_x, target_y);
  // The pointer waits over the target until the drag arrives there.
  int jiggle = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        MoveTo(target_x + (++jiggle % 2) * 3, target_y);
        return std::ifstream(out + ".motion").good();
      },
      20s))
      << "the drag never reached the drop target";
  Button(1, false);
  ASSERT_TRUE(WaitFor([&] { return ReadFile(out).size() == blob.size(); }, 20s))
      << "the drop target got " << ReadFile(out).size() << " bytes";
  EXPECT_EQ(ReadFile(out), blob);

  // In: files whose names hold a quote and a backslash.
  const std::string first = folder_.path() + "a \"quoted\" name.txt";
  const std::string second = folder_.path() + "back\\slash.txt";
  folder_.WriteFile("a \"quoted\" name.txt", "1");
  folder_.WriteFile("back\\slash.txt", "2");
  DragPeer source(xvfb_.display_name(), {"source", "840", "40", first, second});
  ASSERT_TRUE(source.started());
  const auto [source_x, source_y] = PeerCentre("dnd-source", 840, 40);
  ASSERT_NE(source_x, 0) << "the drag source never stood at its place";
  ASSERT_EQ(Run("clear"), "done");
  MoveTo(source_x, source_y);
  Button(1, true);
  Glide(source_x, source_y, main_x, main_y);
  // The pointer waits over the page until the drag arrives there.
  EXPECT_TRUE(WaitFor(
      [&] {
        MoveTo(main_x + (++jiggle % 2) * 3, main_y);
        return Run("log").find("drag over") != std::string::npos;
      },
      20s))
      << "the drag never reached the page";
  Button(1, false);
  // The drop lands a moment after the button comes up: the page asks until
  // it has.
  const std::string dropped =
      "drop [[" + JsonString(first) + "," + JsonString(second) + "],10,20,\"tag \\\"x\\\"\"]";
  std::string log;
  EXPECT_TRUE(WaitFor(
      [&] {
        if (Run("call", R"(["App_GetDropFiles", 10, 20, "tag \"x\""])") != "done") return false;
        log = Run("log");
        return log.find(dropped) != std::string::npos;
      },
      30s))
      << "log: " << log << "\nwanted: " << dropped;
}

}  // namespace
}  // namespace velmora_e2e
