// Which documents get the page functions, tried on the real program: the
// program's page goes online and frames network pages that make documents
// every way they can (navigating themselves, opening windows, targeting a
// program frame by name, posting a form, a refresh without script). None may
// see App_SaveText or write with it; the program's own children and popups
// keep their functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_harness.h"

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

class TrustE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.ok()) << "Xvfb did not start";
    ASSERT_FALSE(folder_.path().empty());
  }

  std::string Page(const std::string& page_folder, const std::string& name) {
    std::string text = ReadSourceFile("tests/e2e/pages/" + page_folder + "/" + name);
    text = ReplaceAll(text, "@PORT@", std::to_string(http_.port()));
    return ReplaceAll(text, "@FOLDER@", folder_.path());
  }

  void Start() {
    program_ = std::make_unique<RunningProgram>(folder_.path(), xvfb_.display_name());
    ASSERT_TRUE(program_->started());
  }

  // The latest title of a top-level window starting with `prefix`, once
  // `done` holds for it (or the last one seen when time runs out).
  std::string WaitForTitle(DisplayClient& client, const std::string& prefix,
                           const std::function<bool(const std::string&)>& done,
                           std::chrono::milliseconds timeout) {
    std::string title;
    WaitFor(
        [&] {
          for (const WindowInfo& window : client.TopLevelWindows()) {
            if (window.title.compare(0, prefix.size(), prefix) == 0) title = window.title;
          }
          return (!title.empty() && done(title)) || program_->HasExited();
        },
        timeout);
    return title;
  }

  // "GET /report?<route>&app=<kind>" requests, as "<route>&app=<kind>".
  std::vector<std::string> Reports() {
    std::vector<std::string> found;
    for (const std::string& request : http_.Requests()) {
      if (request.rfind("GET /report?", 0) != 0) continue;
      std::string line = request.substr(12, request.find(' ', 4) - 12);
      found.push_back(line);
    }
    return found;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::vector<std::string> LeakedFiles() {
    std::vector<std::string> leaked;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("leak-", 0) == 0) leaked.push_back(name);
    }
    return leaked;
  }

  XvfbServer xvfb_;
  ProgramFolder folder_;
  HttpRecorder http_;
  std::unique_ptr<RunningProgram> program_;
};

TEST_F(TrustE2eTest, NetworkDocumentsNeverGetThePageFunctions) {
  http_.Serve("/route.html", "text/html", Page("trust", "route.html"));
  http_.Serve("/meta.html", "text/html", Page("trust", "meta.html"));
  // Runs no script, so no one would see it hand its frame on (a link the
  // user follows): it is kept out of the frame.
  http_.Serve("/scriptless.html", "text/html", "<a href=\"data:text/html,<p>x\">go</a>",
              "Content-Security-Policy: default-src *, sandbox allow-same-origin allow-popups\r\n");
  folder_.PackArchive({{"startup.js", Page("trust", "startup.js")}});
  folder_.WriteFile("popup.html", Page("trust", "popup.html"));
  folder_.WriteFile("probe.html", Page("trust", "probe.html"));
  Start();
  DisplayClient client(xvfb_.display_name());
  ASSERT_TRUE(client.ok());

  // The program's own documents: frames of every script-made kind, popups.
  const std::vector<std::string> program_keys = {"blank", "blankpopup", "blob",   "data",
                                                 "popup", "sandboxed",  "srcdoc", "target"};
  auto has_all = [&](const std::string& title) {
    for (const std::string& key : program_keys) {
      if (title.find("," + key + "=") == std::string::npos &&
          title.find(":" + key + "=") == std::string::npos) {
        return false;
      }
    }
    return title.find("look-self-srcdoc=") != std::string::npos &&
           title.find("look-self-blank=") != std::string::npos;
  };
  std::string title = WaitForTitle(client, "e2e:", has_all, 40s);
  ASSERT_TRUE(has_all(title)) << title;
  for (const std::string& key : program_keys) {
    EXPECT_NE(title.find(key + "=function"), std::string::npos) << key << " in " << title;
  }
  EXPECT_NE(title.find("scriptless=refused"), std::string::npos) << title;
  // Documents a network frame navigated itself to, seen from the program's page.
  EXPECT_EQ(title.find("look-self-blank=function"), std::string::npos) << title;
  EXPECT_EQ(title.find("look-self-srcdoc=function"), std::string::npos) << title;

  // Routes whose document runs script report; give the slow ones a moment.
  // (WebKit opens no top-level data: window and no program file for a
  // network frame, and lets no network frame navigate the program's frame:
  // those routes make no document.)
  const std::set<std::string> must_report = {
      "self-data", "self-blob", "child-srcdoc",         "open-blank",
      "form",      "meta",      "sandboxed-child-data", "sandboxed-self-data"};
  auto reported = [&] {
    std::set<std::string> routes;
    for (const std::string& report : Reports()) routes.insert(report.substr(0, report.find('&')));
    return routes;
  };
  WaitFor(
      [&] {
        std::set<std::string> routes = reported();
        return std::includes(routes.begin(), routes.end(), must_report.begin(), must_report.end());
      },
      20s);
  std::set<std::string> routes = reported();
  for (const std::string& route : must_report)
    EXPECT_TRUE(routes.count(route)) << route << " did not report";
  for (const std::string& report : Reports()) {
    EXPECT_NE(report.find("&app=undefined"), std::string::npos) << report;
  }
  EXPECT_TRUE(LeakedFiles().empty()) << LeakedFiles().front();
}

TEST_F(TrustE2eTest, WebSocketsObeyTheOfflineSwitch) {
  folder_.PackArchive({{"startup.js", Page("websocket", "startup.js")}});
  Start();
  DisplayClient client(xvfb_.display_name());
  ASSERT_TRUE(client.ok());
  std::string title = WaitForTitle(
      client, "e2e:", [](const std::string& seen) { return seen == "e2e:done"; }, 40s);
  ASSERT_EQ(title, "e2e:done");
  // Once online the page opens sockets until one reaches the server.
  std::vector<std::string> requests;
  auto online = requests.end();
  WaitFor(
      [&] {
        requests = http_.Requests();
        online = std::find_if(requests.begin(), requests.end(), [](const std::string& request) {
          return request.rfind("GET /ws-online ", 0) == 0;
        });
        return online != requests.end();
      },
      30s);
  for (const std::string& request : requests) {
    EXPECT_EQ(request.find("ws-offline"), std::string::npos) << "reached the server while offline";
  }
  ASSERT_NE(online, requests.end()) << "no handshake once online";
  EXPECT_NE(online->find("Upgrade: websocket"), std::string::npos) << *online;
}

// Large and odd arguments answer at once and leave the window running; keys
// are read from the engine and never half-copied.
TEST_F(TrustE2eTest, LargeArgumentsNeverFreezeAndKeysReadFaithfully) {
  folder_.PackArchive({{"startup.js", Page("sizes", "startup.js")}});
  folder_.WriteFile("sparse.json", "previous");
  folder_.WriteFile("keys.json", "previous");
  Start();
  DisplayClient client(xvfb_.display_name());
  ASSERT_TRUE(client.ok());
  std::string title = WaitForTitle(
      client, "e2e:sizes:", [](const std::string&) { return true; }, 90s);
  ASSERT_EQ(title.rfind("e2e:sizes:", 0), 0u) << "no report: " << title;

  // name=answer:milliseconds:pong
  std::map<std::string, std::vector<std::string>> steps;
  std::string rest = title.substr(10);
  for (std::size_t start = 0; start < rest.size();) {
    std::size_t end = rest.find(',', start);
    if (end == std::string::npos) end = rest.size();
    std::string item = rest.substr(start, end - start);
    std::size_t equals = item.find('=');
    std::vector<std::string> parts;
    for (std::size_t from = equals + 1; from <= item.size();) {
      std::size_t colon = item.find(':', from);
      if (colon == std::string::npos) colon = item.size();
      parts.push_back(item.substr(from, colon - from));
      from = colon + 1;
    }
    steps[item.substr(0, equals)] = parts;
    start = end + 1;
  }
  const std::map<std::string, std::string> answers = {
      {"list", "undefined"},         {"over", "undefined"}, {"sparseForwarded", "undefined"},
      {"sparseLaunch", "undefined"}, {"sparseSave", "11"},  {"manyKeys", "0"},
      {"forgedKeys", "0"},           {"nulKey", "11"},      {"surrogateKey", "11"},
      {"subFrame", "sent"}};
  for (const auto& [name, answer] : answers) {
    ASSERT_EQ(steps[name].size(), 2u) << name << " in " << title;
    EXPECT_EQ(steps[name][0], answer) << name;
    EXPECT_EQ(steps[name][1], "pong") << name << ": the window did not answer";
  }
  EXPECT_EQ(steps["fromChild"].at(0), "1") << "the frame's call did not reach the main frame";

  EXPECT_EQ(ReadFile(folder_.path() + "sparse.json"), "previous");
  EXPECT_EQ(ReadFile(folder_.path() + "keys.json"), "previous");
  // Written as UTF-8 with a mark, indented.
  std::string plain = ReadFile(folder_.path() + "plain.json");
  EXPECT_EQ(plain, "\xEF\xBB\xBF{\n  \"a\": 1,\n  \"b\": 2\n}") << plain;
  std::string many = ReadFile(folder_.path() + "many.json");
  EXPECT_NE(many.find("\"key199999\": 199999"), std::string::npos) << many.substr(0, 100);
}

}  // namespace
}  // namespace velmora_e2e
