// Desktop services of the real program under Xvfb: keys and clicks the page
// synthesises reach the page, the pointer it reads is X's, the clipboard
// goes both ways with xclip, and a stopped UI process costs the page no more
// than the channel's timeout.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_harness.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xlib.h>

extern char** environ;

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

// Runs a command with DISPLAY set; stdin from `input` when given.
class Command {
 public:
  Command(const std::string& display, std::vector<std::string> arguments,
          const std::string* input = nullptr) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> environment = {"DISPLAY=" + display};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.push_back(*entry);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (input != nullptr && write(in[1], input->data(), input->size()) < 0) {
      // The command reads nothing; its output tells.
    }
    close(in[1]);
    out_ = out[0];
  }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // Everything it printed, once it ended (killed after `timeout`).
  std::string Output(std::chrono::milliseconds timeout) {
    WaitFor([this] { return waitpid(pid_, nullptr, WNOHANG) == pid_ && (pid_ = -1, true); },
            timeout);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(out_, buffer, sizeof buffer)) > 0)
      output.append(buffer, static_cast<size_t>(got));
    return output;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

class DesktopE2eTest : public PageStepsTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    ASSERT_NO_FATAL_FAILURE(StartPage("desktop", "e2e:desktop:"));
    ready_ = Report(0, 60s);
    ASSERT_EQ(ready_.rfind("ready;", 0), 0u) << "the page did not start: " << ready_;
  }

  // xclip owns the clipboard a moment after it starts: the page reads it
  // again, one step after another from `step` on, until it shows `expected`.
  ::testing::AssertionResult ReadsClipboard(int& step, const std::string& expected) {
    std::string seen;
    if (WaitFor([&] { return (seen = Run(++step, "readclip")) == expected; }, 30s)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the page last read " << seen;
  }

  std::string ready_;
};

TEST_F(DesktopE2eTest, KeysAndClicksReachThePageAndThePointerIsXs) {
  // Keys go to the focused window.
  XSetInputFocus(display_, main_window_, RevertToParent, CurrentTime);
  XSync(display_, False);
  EXPECT_EQ(Run(1, "type"), "typed=hi!;pressed=true,false;shift=false");

  // The button's centre on the screen: the window's origin plus the page's
  // coordinates (one device pixel per CSS pixel under Xvfb).
  int button_x = 0;
  int button_y = 0;
  ASSERT_EQ(std::sscanf(ready_.c_str(), "ready;button=%d,%d;ratio=1", &button_x, &button_y), 2)
      << ready_;
  int origin_x = 0;
  int origin_y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, main_window_, DefaultRootWindow(display_), 0, 0, &origin_x,
                        &origin_y, &child);
  const int x = origin_x + button_x;
  const int y = origin_y + button_y;
  EXPECT_EQ(Run(2, "click:" + std::to_string(x) + ":" + std::to_string(y)), "clicks=1");

  // App_MouseMove put the pointer there; X and the page agree on it.
  Window root = 0;
  int root_x = 0;
  int root_y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &root_x, &root_y, &window_x,
                &window_y, &mask);
  EXPECT_EQ(root_x, x);
  EXPECT_EQ(root_y, y);
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 321, 123);
  XSync(display_, False);
  EXPECT_EQ(Run(3, "cursor"), R"(cursor={"x":321,"y":123};size=true;doubleClick=true)");
}

TEST_F(DesktopE2eTest, ClipboardBothWaysWithXclip) {
  int step = 0;
  // Plain text from another program; its HTML reader falls back to it.
  const std::string text = "from xclip ✓";
  Command text_owner(xvfb_.display_name(), {"xclip", "-quiet", "-selection", "clipboard", "-i"},
                     &text);
  EXPECT_TRUE(ReadsClipboard(step, R"(text="from xclip ✓";html="from xclip ✓")"));

  // HTML from another program: the fragment between the markers.
  const std::string html =
      "<meta charset='utf-8'><p><!--StartFragment--><b>bold</b><!--EndFragment--></p>";
  Command html_owner(xvfb_.display_name(),
                     {"xclip", "-quiet", "-selection", "clipboard", "-t", "text/html", "-i"},
                     &html);
  EXPECT_TRUE(ReadsClipboard(step, R"(text="";html="<b>bold</b>")"));

  // The page's clipboard as others read it: the text, and the HTML without
  // its description header but with its markers.
  EXPECT_EQ(Run(++step, "writeclip"), "written");
  Command read_text(xvfb_.display_name(), {"xclip", "-o", "-selection", "clipboard"});
  EXPECT_EQ(read_text.Output(10s), "page plain");
  Command read_html(xvfb_.display_name(),
                    {"xclip", "-o", "-selection", "clipboard", "-t", "text/html"});
  EXPECT_EQ(read_html.Output(10s),
            "<html><body><!--StartFragment--><b>page bold</b><!--EndFragment--></body></html>");
  EXPECT_EQ(Run(++step, "readclip"), R"(text="page plain";html="<b>page bold</b>")");
}

TEST_F(DesktopE2eTest, AStoppedUiProcessCostsThePageOnlyTheTimeout) {
  ASSERT_EQ(kill(program_->pid(), SIGSTOP), 0);
  folder_.WriteFile("command.txt", "1:stopped");
  // The page's call runs while the UI process is stopped; its title shows
  // once the UI process runs again. The call gives up after the channel's
  // timeout, well before the UI process runs again, however loaded the
  // machine.
  constexpr auto kStopped = 15s;
  std::this_thread::sleep_for(kStopped);
  kill(program_->pid(), SIGCONT);
  const std::string report = Report(1, 20s);
  int ms = -1;
  ASSERT_EQ(std::sscanf(report.c_str(), "text=\"\";ms=%d", &ms), 1) << report;
  EXPECT_GE(ms, 1500);
  // Given up while the UI process was still stopped.
  EXPECT_LT(ms, std::chrono::milliseconds(kStopped).count());
  // Afterwards the channel answers again.
  const std::string again = "again";
  Command owner(xvfb_.display_name(), {"xclip", "-quiet", "-selection", "clipboard", "-i"}, &again);
  int step = 1;
  EXPECT_TRUE(ReadsClipboard(step, R"(text="again";html="again")"));
}

}  // namespace
}  // namespace velmora_e2e
