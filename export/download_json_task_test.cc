// The JSON download against a libsoup server on 127.0.0.1: what reaches
// "json", retries and pauses, cut and stalled answers, stops, and the
// page's online switch.
#include "export/download_json_task.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "common/text_conversion.h"
#include "core/app_core.h"
#include "export/export_task_kinds.h"
#include "export/testing/local_json_server.h"
#include "platform/fake/glib_thread_checks_for_test.h"

namespace quorvane {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Fixture with a fresh AppCore that has the export task kinds registered, a shared online switch
// and a local JSON server. The destructor body stops all tasks before the members are destroyed,
// the server first.
class DownloadJsonTaskTest : public ::testing::Test {
 protected:
  // Before any thread: a proxy from the environment must not stand between
  // us and 127.0.0.1.
  static void SetUpTestSuite() {
    // Sets both spellings, overwriting any existing value, so that whichever one the HTTP stack
    // reads excludes the local server.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
  }

  DownloadJsonTaskTest() {
    UtilityJobLinks links;
    // The links get the same shared switch, so a later store to online_ is seen by every task the
    // factories build.
    links.online = online_;
    RegisterExportTaskKinds(core_.task_factories(), links);
  }
  ~DownloadJsonTaskTest() override { core_.StopAllTasks(); }

  // Only starts the download and reports whether the core accepted it; the URL is converted to the
  // wide text the request takes.
  bool Begin(const std::string& url, std::int64_t attempts = 1, std::int32_t pause_ms = 0,
             std::int64_t timeout_ms = 5000) {
    return core_.BeginDownloadJson({.url = Utf8ToWide(url),
                                    .user_agent = u"velmora-test",
                                    .timeout_ms = timeout_ms,
                                    .attempts = attempts,
                                    .pause_ms = pause_ms});
  }

  // Polls every 2 ms and returns false if the core is still busy when the limit passes, 20 s by
  // default.
  bool WaitIdle(milliseconds limit = milliseconds(20000)) {
    const auto end = Clock::now() + limit;
    while (core_.IsProcessing()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
  }

  // The popped "json" as text ("<none>" when nothing completed).
  std::string PopJson() {
    EXPECT_TRUE(WaitIdle());
    TaskResult result;
    if (!core_.PopTaskResult(result)) return "<none>";
    // The error stays 0 even when the download failed; only a "null" json shows the failure.
    EXPECT_EQ(result.type, 11);
    EXPECT_EQ(result.error, 0);
    return result.json ? result.json->dump() : "null";
  }

  std::string Download(const std::string& url, std::int64_t attempts = 1,
                       std::int32_t pause_ms = 0) {
    // "<not launched>" tells a refused start apart from a download that ran and gave null.
    if (!Begin(url, attempts, pause_ms)) return "<not launched>";
    return PopJson();
  }

  std::shared_ptr<std::atomic<bool>> online_ = std::make_shared<std::atomic<bool>>(true);
  AppCore core_;
  testing::LocalJsonServer server_;
};

TEST_F(DownloadJsonTaskTest, WhatReachesJson) {
  struct Case {
    const char* path;
    const char* json;
  };
  const Case cases[] = {
      {"/array", "[1,2]"},  {"/object", R"({"a":"日","b":{"c":[true,null]}})"},
      {"/notjson", "null"}, {"/missing", "null"},  // a JSON body with 404 is no document
      {"/nul", "null"},  // a NUL makes the body invalid, it does not cut it
      {"/big", "null"},  // above the size limit
  };
  // The streamed path names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(Download(server_.Url(c.path)), c.json) << c.path;
}

TEST_F(DownloadJsonTaskTest, SchemesOtherThanHttpSendNothing) {
  // None of these is http or https, so both attempts fail without a request, the empty URL
  // included.
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "data:application/json,[1]",
                          "not a url", ""}) {
    EXPECT_EQ(Download(url, 2), "null") << url;
  }
}

TEST_F(DownloadJsonTaskTest, NoAttemptsMakeNoRequest) {
  // Zero attempts still complete with a null result, and the server counts no request.
  EXPECT_EQ(Download(server_.Url("/array"), 0), "null");
  EXPECT_EQ(server_.TotalRequests(), 0u);
}

TEST_F(DownloadJsonTaskTest, OnlyTheSucceedingAttemptIsParsed) {
  // The route cuts its first answer and sends a full body on the second, so "[2]" shows the cut
  // body was never parsed.
  EXPECT_EQ(Download(server_.Url("/cut-then-ok"), 2), "[2]");
  EXPECT_EQ(server_.Requests("/cut-then-ok").size(), 2u);
}

TEST_F(DownloadJsonTaskTest, FailedAttemptsPauseBetweenButNotAfterTheLast) {
  constexpr milliseconds kPause{700};
  ASSERT_TRUE(Begin(server_.Url("/missing"), 3, static_cast<std::int32_t>(kPause.count())));
  ASSERT_TRUE(WaitIdle());
  const auto finished = Clock::now();
  const auto times = server_.Requests("/missing");
  ASSERT_EQ(times.size(), 3u);
  // The gaps are at least the pause, and the end comes less than a pause after the third request,
  // so no pause follows the last attempt.
  EXPECT_GE(times[1] - times[0], kPause);
  EXPECT_GE(times[2] - times[1], kPause);
  EXPECT_LT(finished - times[2], kPause);
  EXPECT_EQ(PopJson(), "null");
}

TEST_F(DownloadJsonTaskTest, MinusOneAttemptsRetryUntilAnAnswer) {
  server_.SetFlakyFailures(5);
  // The first 5 requests fail; -1 keeps retrying with 1 ms pauses until the sixth answers.
  EXPECT_EQ(Download(server_.Url("/flaky"), -1, 1), "[3]");
  EXPECT_EQ(server_.Requests("/flaky").size(), 6u);
}

// A read that stalls ends as soon as the download is withdrawn or the page
// context stops its workers, not at the 60 s time-out.
TEST_F(DownloadJsonTaskTest, StopsEndAStalledRead) {
  // Runs once withdrawn by CancelDownloadJson and once stopped by StopAllTasks.
  for (const bool exit_thread : {false, true}) {
    ASSERT_TRUE(Begin(server_.Url("/stall"), 1, 0, 60000));
    const std::size_t before = server_.Requests("/stall").size();
    // Waits up to about 5 s for the new request to reach the server.
    for (int i = 0; i < 5000 && server_.Requests("/stall").size() == before; ++i) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    std::this_thread::sleep_for(milliseconds(50));  // inside the read by now
    const auto start = Clock::now();
    if (exit_thread) {
      core_.StopAllTasks();
    } else {
      core_.CancelDownloadJson();
    }
    ASSERT_TRUE(WaitIdle(milliseconds(5000)));
    // Ending within a second, with a 60 s time-out set, shows the stop broke off the read.
    EXPECT_LT(Clock::now() - start, milliseconds(1000)) << (exit_thread ? "exit" : "cancel");
    TaskResult result;
    EXPECT_FALSE(core_.PopTaskResult(result));
  }
}

TEST_F(DownloadJsonTaskTest, TheTimeOutEndsAStalledAttempt) {
  // A 300 ms time-out ends each of the two stalled attempts, so both requests arrive and the
  // result is null.
  ASSERT_TRUE(Begin(server_.Url("/stall"), 2, 0, 300));
  EXPECT_EQ(PopJson(), "null");
  EXPECT_EQ(server_.Requests("/stall").size(), 2u);
}

TEST_F(DownloadJsonTaskTest, OfflineSendsNothing) {
  online_->store(false);
  // While offline, none of the three attempts sends a request; once back online, the same URL is
  // fetched.
  EXPECT_EQ(Download(server_.Url("/array"), 3), "null");
  EXPECT_EQ(server_.TotalRequests(), 0u);
  online_->store(true);
  EXPECT_EQ(Download(server_.Url("/array")), "[1,2]");
}

TEST_F(DownloadJsonTaskTest, ANewDownloadReplacesTheRunningOne) {
  ASSERT_TRUE(Begin(server_.Url("/stall"), 1, 0, 60000));
  for (int i = 0; i < 5000 && server_.Requests("/stall").empty(); ++i)
    std::this_thread::sleep_for(milliseconds(1));
  // Begins a second download while the first is stalled at the server; only the new one's result
  // arrives.
  ASSERT_TRUE(Begin(server_.Url("/array")));
  EXPECT_EQ(PopJson(), "[1,2]");
  TaskResult result;
  EXPECT_FALSE(core_.PopTaskResult(result));
}

}  // namespace
}  // namespace quorvane
