// Starts the real program on a private X server with a test page archive and
// watches what it does through window titles, the exit code and a local HTTP
// server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/e2e/e2e_harness.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include "tests/e2e/x_properties.h"

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
    ASSERT_FALSE(folder_.path().empty());
  }

  void UsePages(const std::string& page_folder, const std::vector<std::string>& archive_names,
                const std::vector<std::string>& loose_names) {
    std::map<std::string, std::string> archive;
    for (const std::string& name : archive_names) archive[name] = Page(page_folder, name);
    folder_.PackArchive(archive);
    for (const std::string& name : loose_names) folder_.WriteFile(name, Page(page_folder, name));
  }

  std::string Page(const std::string& page_folder, const std::string& name) {
    if (name == "not-startup.js") return "// an archive without startup.js\n";
    return ReplaceAll(ReadSourceFile("tests/e2e/pages/" + page_folder + "/" + name), "@PORT@",
                      std::to_string(http_.port()));
  }

  // The first top-level window whose title starts with `prefix`.
  std::optional<WindowInfo> WaitForTitle(DisplayClient& client, const std::string& prefix,
                                         std::chrono::milliseconds timeout = 30s) {
    std::optional<WindowInfo> found;
    WaitFor(
        [&] {
          for (const WindowInfo& window : client.TopLevelWindows()) {
            if (window.title.compare(0, prefix.size(), prefix) == 0) {
              found = window;
              return true;
            }
          }
          return program_ && program_->HasExited();
        },
        timeout);
    return found;
  }

  void Start() {
    program_ = std::make_unique<RunningProgram>(folder_.path(), xvfb_.display_name());
    ASSERT_TRUE(program_->started());
  }

  XvfbServer xvfb_;
  ProgramFolder folder_;
  HttpRecorder http_;
  std::unique_ptr<RunningProgram> program_;
};

TEST_F(E2eTest, StartupRunsAndTheWindowShows) {
  UsePages("main_road", {"startup.js"}, {});
  Start();
  DisplayClient client(xvfb_.display_name());
  ASSERT_TRUE(client.ok());
  auto window = WaitForTitle(client, "e2e:started:");
  ASSERT_TRUE(window) << "the start-up script did not report";
  // startup.js ran before the page finished loading and saw the functions;
  // "startup();" ran once.
  EXPECT_EQ(window->title, "e2e:started:1:function,function");
  EXPECT_TRUE(window->viewable) << "SetWindowVisible(true) did not show the window";

  client.PressKey(window->id, "q");
  RunResult result = program_->Wait(30s);
  EXPECT_TRUE(result.exited) << "Close did not end the program";
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(E2eTest, OfflineRequestsAndSecondNavigationAreRefused) {
  UsePages("offline", {"startup.js"}, {"second.html"});
  Start();
  DisplayClient client(xvfb_.display_name());
  auto done = WaitForTitle(client, "e2e:done:");
  ASSERT_TRUE(done) << "no report: a navigation or an error page replaced the start page";
  EXPECT_EQ(done->title.find("-loaded"), std::string::npos) << done->title;
  EXPECT_NE(done->title.find("image-refused"), std::string::npos) << done->title;
  EXPECT_NE(done->title.find("fetch-refused"), std::string::npos) << done->title;
  EXPECT_NE(done->title.find("online-ok"), std::string::npos) << done->title;
  // Still the start page: the second main-frame navigation was cancelled.
  EXPECT_NE(done->title.find(":velmora-main.html"), std::string::npos) << done->title;

  client.PressKey(done->id, "q");
  RunResult result = program_->Wait(30s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);

  std::vector<std::string> requests = http_.Requests();
  ASSERT_EQ(requests.size(), 1u) << "only the request made after ConnectOnline may arrive";
  EXPECT_EQ(requests[0].rfind("GET /online-fetch ", 0), 0u) << requests[0];
  EXPECT_NE(requests[0].find("Cache-Control: no-cache, max-age=0"), std::string::npos) << requests[0];
}

TEST_F(E2eTest, ProgramPopupsAndFramesGetFunctionsNetworkPagesDoNot) {
  http_.Serve("/net.html", "text/html", Page("frames", "net.html"));
  UsePages("frames", {"startup.js"}, {"frame.html", "popup.html"});
  Start();
  DisplayClient client(xvfb_.display_name());
  auto popup = WaitForTitle(client, "e2e-popup:");
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->title, "e2e-popup:function");
  auto main = WaitForTitle(client, "e2e:frame=");
  ASSERT_TRUE(main);
  ASSERT_TRUE(WaitFor(
      [&] {
        auto latest = WaitForTitle(client, "e2e:", 1s);
        if (latest) main = latest;
        return main->title.find("srcdoc=") != std::string::npos;
      },
      20s));
  // Each program document has functions of its own.
  EXPECT_NE(main->title.find("frame=function"), std::string::npos) << main->title;
  EXPECT_NE(main->title.find("main=function"), std::string::npos) << main->title;
  EXPECT_NE(main->title.find("srcdoc=function"), std::string::npos) << main->title;
  EXPECT_EQ(main->title.find("-shared"), std::string::npos) << main->title;

  auto reports = [&] {
    std::vector<std::string> found;
    for (const std::string& request : http_.Requests()) {
      if (request.rfind("GET /report?", 0) == 0) found.push_back(request.substr(0, request.find(' ', 4)));
    }
    return found;
  };
  // Two network pages (in a frame and in a popup), each with a data: frame
  // and a sandboxed srcdoc frame of its own.
  ASSERT_TRUE(WaitFor([&] { return reports().size() >= 6; }, 20s))
      << "the network pages did not report: " << reports().size();
  for (const std::string& report : reports()) {
    EXPECT_NE(report.find("app=undefined"), std::string::npos) << report;
    if (report.find("-data&") == std::string::npos && report.find("-sandboxed&") == std::string::npos) {
      EXPECT_NE(report.find("blank=undefined"), std::string::npos) << report;
    }
  }
}

TEST_F(E2eTest, MissingStartPageShowsTheBoxAndExitsZero) {
  UsePages("main_road", {"startup.js"}, {});
  folder_.RemoveFile("velmora-main.html");
  Start();
  DisplayClient client(xvfb_.display_name());
  auto box = WaitForTitle(client, "Error");
  ASSERT_TRUE(box) << "no message box";
  EXPECT_EQ(box->title, "Error");
  // Only the box: no browser window was made.
  for (const WindowInfo& window : client.TopLevelWindows()) {
    EXPECT_NE(window.title, "WebKitWebProcess");
  }
  EXPECT_FALSE(program_->HasExited());
  WaitFor([&] { return (client.PressKey(box->id, "Return"), program_->HasExited()); }, 20s);
  RunResult result = program_->Wait(20s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(E2eTest, ChangedStartPageShowsTheBox) {
  UsePages("main_road", {"startup.js"}, {});
  std::string page = ReadSourceFile("resources/velmora-main.html");
  folder_.WriteFile("velmora-main.html", ReplaceAll(page, "\n", "\r\n"));
  Start();
  DisplayClient client(xvfb_.display_name());
  auto box = WaitForTitle(client, "Error");
  ASSERT_TRUE(box);
  WaitFor([&] { return (client.PressKey(box->id, "Return"), program_->HasExited()); }, 20s);
  RunResult result = program_->Wait(20s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(E2eTest, MissingStartupScriptShowsTheBoxAndExitsZero) {
  // The packer makes no archive without startup.js: it goes afterwards.
  UsePages("main_road", {"startup.js", "not-startup.js"}, {});
  folder_.RemoveArchiveMember("startup.js");
  folder_.WriteFile("startup.js", "document.title = 'e2e:loose file must not run';");
  Start();
  DisplayClient client(xvfb_.display_name());
  auto box = WaitForTitle(client, "Error");
  ASSERT_TRUE(box) << "no message box";
  WaitFor([&] { return (client.PressKey(box->id, "Return"), program_->HasExited()); }, 20s);
  RunResult result = program_->Wait(20s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
}

TEST_F(E2eTest, NoDisplaySaysWhyAndExitsOne) {
  UsePages("main_road", {"startup.js"}, {});
  const std::string errors = folder_.path() + "errors.txt";
  program_ = std::make_unique<RunningProgram>(folder_.path(), "", ProgramStart{errors, true, {}});
  RunResult result = program_->Wait(30s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(ReadFile(errors),
            "velmora: no X display to open: DISPLAY is not set. Start it in an X session (under "
            "Wayland with GDK_BACKEND=x11), or without a screen under xvfb-run.\n");

  // A display that is named but not there.
  program_ = std::make_unique<RunningProgram>(folder_.path(), ":" + std::to_string(getpid() % 1000 + 3000),
                                              ProgramStart{errors, true, {}});
  result = program_->Wait(30s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(ReadFile(errors), ::testing::MatchesRegex("velmora: the X display \":[0-9]+\" cannot be opened\\.\n"));
}

// Started as a person starts it (no drawing settings from the test): the
// start says nothing on standard error, and the window still has the
// screen's own visual rather than GTK's GL one.
TEST_F(E2eTest, APlainStartPrintsNothingAndKeepsTheScreensVisual) {
  UsePages("main_road", {"startup.js"}, {});
  const std::string errors = folder_.path() + "errors.txt";
  program_ = std::make_unique<RunningProgram>(
      folder_.path(), xvfb_.display_name(), ProgramStart{errors, false, {}});
  ASSERT_TRUE(program_->started());
  DisplayClient client(xvfb_.display_name());
  auto window = WaitForTitle(client, "e2e:started:");
  ASSERT_TRUE(window) << "the start-up script did not report; standard error: " << ReadFile(errors);

  Display* display = XOpenDisplay(xvfb_.display_name().c_str());
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(WindowVisual(display, window->id), ScreenVisual(display));
  XCloseDisplay(display);

  client.PressKey(window->id, "q");
  RunResult result = program_->Wait(30s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ReadFile(errors), "");
}

// The README's walk-through page, examples/first-page, as a person runs it:
// it makes its encrypted diary, writes and reads an entry and a task, says
// so in page.log, and the window's close button ends the program through
// onAppClose. A second run opens the same diary.
TEST_F(E2eTest, TheFirstPageExampleWritesItsDiaryAndClosesFromTheCloseButton) {
  folder_.PackArchive({{"startup.js", ReadSourceFile("examples/first-page/startup.js")}});
  const std::string log = folder_.path() + "page.log";
  for (int run = 1; run <= 2; ++run) {
    folder_.RemoveFile("page.log");
    Start();
    DisplayClient client(xvfb_.display_name());
    ASSERT_TRUE(WaitFor([&] { return ReadFile(log).find("task 5") != std::string::npos; }, 30s))
        << "run " << run << ": " << ReadFile(log);
    const std::string said = ReadFile(log);
    EXPECT_NE(said.find("diary open: true\nright password: true\nentry written: true\nentries: " +
                        std::to_string(run) + "; the last: "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("task 5 \"first-page\": " + std::to_string(run) + " entries today, error 0\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("error:"), std::string::npos) << said;

    auto window = WaitForTitle(client, "A first page");
    ASSERT_TRUE(window);
    client.RequestClose(window->id);
    RunResult result = program_->Wait(30s);
    EXPECT_TRUE(result.exited) << "the close button did not end the program";
    EXPECT_EQ(result.exit_code, 0);
  }
  EXPECT_TRUE(std::filesystem::exists(folder_.path() + "first-diary.db"));
}

}  // namespace
}  // namespace velmora_e2e
