// Every kind of value the page can make (the browser's own objects, proxies,
// windows of another origin, typed arrays, symbols, big integers, functions,
// throwing getters, a structure shared at every level), passed to each
// function that takes objects or arrays, in the real program: the web
// process lives on and each call gives its answer.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/e2e_harness.h"

namespace velmora_e2e {
namespace {

using namespace std::chrono_literals;

// "kind/row=answer" lines, after the byte-order mark App_SaveText writes.
std::map<std::string, std::string> ReadAnswers(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::map<std::string, std::string> answers;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t equals = line.find('=');
    if (equals != std::string::npos) answers[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return answers;
}

TEST(ValuesE2eTest, NoValueEndsTheWebProcess) {
  XvfbServer xvfb;
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
  ProgramFolder folder;
  folder.PackArchive({{"startup.js", PageScript("values")}});
  RunningProgram program(folder.path(), xvfb.display_name());
  ASSERT_TRUE(program.started());
  DisplayClient client(xvfb.display_name());
  ASSERT_TRUE(client.ok());

  std::string title;
  WaitFor(
      [&] {
        for (const WindowInfo& window : client.TopLevelWindows()) {
          if (window.title.rfind("e2e:values:", 0) == 0) title = window.title;
        }
        return title.rfind("e2e:values:done:", 0) == 0 || program.HasExited();
      },
      120s);
  // A web process that died leaves the title of the call that killed it.
  ASSERT_EQ(title, "e2e:values:done:pong") << "the page stopped at " << title;

  std::map<std::string, std::string> answers = ReadAnswers(ReadFile(folder.path() + "answers.txt"));
  const char* kinds[] = {"window",
                         "frames",
                         "document",
                         "location",
                         "element",
                         "childNodes",
                         "navigator",
                         "history",
                         "storage",
                         "event",
                         "crossOriginWindow",
                         "crossOriginLocation",
                         "proxyOfWindow",
                         "proxyObject",
                         "proxyArray",
                         "revokedProxy",
                         "throwingProxy",
                         "typedArray",
                         "hugeTypedArray",
                         "dataView",
                         "hugeStringObject",
                         "symbol",
                         "bigint",
                         "function",
                         "throwingGetter",
                         "date",
                         "map",
                         "promise",
                         "nestedHosts",
                         "sharedNested"};
  // Values the copy refuses: they hold themselves (a window, through its
  // "window"), cannot be enumerated (a revoked proxy, a throwing proxy, a
  // location of another origin), or are larger than a copy may be.
  const std::set<std::string> refused = {
      "window",         "frames",           "nestedHosts",
      "revokedProxy",   "throwingProxy",    "crossOriginLocation",
      "hugeTypedArray", "hugeStringObject", "sharedNested"};
  // Not objects: the functions that test for one answer their bad call.
  const std::set<std::string> primitive = {"symbol", "bigint"};
  for (const char* kind : kinds) {
    auto expect = [&](const std::string& row, const std::string& answer) {
      std::string name = std::string(kind) + "/" + row;
      ASSERT_EQ(answers.count(name), 1u) << name << " gave no answer";
      EXPECT_EQ(answers[name], answer) << name;
    };
    bool is_primitive = primitive.count(kind) != 0;
    bool is_refused = refused.count(kind) != 0;
    expect("SaveJson", is_primitive ? "undefined" : is_refused ? "11" : "0");
    expect("SaveJsonInArray", is_refused ? "11" : "0");
    // The launch itself succeeds: the task fails later on its empty path.
    expect("BeginWriteArticle", is_primitive ? "false" : "true");
    expect("ReplaceHTML", is_primitive ? "undefined" : "object");
    expect("SQLWriteArticle", "false");
    expect("SQLGetExistFileGUIDList", "null");
    for (const char* row : {"BeginImportExecute", "RememberReplaceHTML3", "SetCategoryData",
                            "BeginInputEmulate", "SetAnniversary"}) {
      expect(row, "undefined");
    }
  }
  EXPECT_FALSE(program.HasExited());
}

}  // namespace
}  // namespace velmora_e2e
