// Utility jobs of the real program under Xvfb: a JSON download refused
// while the page is offline and fetched once it is online, and a replayed
// click and keys reaching the page's own handlers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/e2e_harness.h"

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xlib.h>

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

class UtilityJobsE2eTest : public PageStepsTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    command_timeout_ = 30s;
    ASSERT_NO_FATAL_FAILURE(StartPage("jobs", "e2e:jobs:"));
    ready_ = Report(0, 60s);
    ASSERT_EQ(ready_.rfind("ready;", 0), 0u) << "the page did not start: " << ready_;
  }

  HttpRecorder http_;
  std::string ready_;
};

TEST_F(UtilityJobsE2eTest, DownloadWaitsForTheOnlineSwitch) {
  http_.Serve("/doc.json", "application/json", R"({"list": [1, 2], "name": "doc"})");
  const std::string port = std::to_string(http_.port());
  EXPECT_EQ(Run(1, "download:" + port), "11=null");
  EXPECT_TRUE(http_.Requests().empty()) << "nothing may leave while offline";
  EXPECT_EQ(Run(2, "online"), "online");
  EXPECT_EQ(Run(3, "download:" + port), R"(11={"list":[1,2],"name":"doc"})");
  const std::vector<std::string> requests = http_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("GET /doc.json ", 0), 0u) << requests[0];
}

TEST_F(UtilityJobsE2eTest, ReplayedClickAndKeysReachThePage) {
  int button_x = 0, button_y = 0, field_x = 0, field_y = 0;
  ASSERT_EQ(std::sscanf(ready_.c_str(), "ready;button=%d,%d;field=%d,%d;ratio=1", &button_x,
                        &button_y, &field_x, &field_y),
            4)
      << ready_;
  XSetInputFocus(display_, main_window_, RevertToParent, CurrentTime);
  XSync(display_, False);
  int origin_x = 0, origin_y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, main_window_, DefaultRootWindow(display_), 0, 0, &origin_x,
                        &origin_y, &child);
  const std::string command =
      "replay:" + std::to_string(origin_x + button_x) + ":" + std::to_string(origin_y + button_y) +
      ":" + std::to_string(origin_x + field_x) + ":" + std::to_string(origin_y + field_y);
  EXPECT_EQ(Run(1, command), "clicks=1;typed=hi;emulating=true,false");
}

}  // namespace
}  // namespace velmora_e2e
