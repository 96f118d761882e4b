// App_BeginExport from real JavaScript: its arguments reach the export in
// order, bad calls start nothing, and a real export runs to App_PopTask.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bridge/testing/diary_script_fixture.h"
#include "core/task_requests.h"

namespace quorvane {
namespace {

// A task whose Run does nothing, so the factory below can hand back a real Task without this test
// running an export.
class IdleTask : public Task {
 public:
  explicit IdleTask(TaskType type) : Task(type) {}
  void Run(TaskManagerAbstract* /*core*/) override {}
};

class ExportLauncherTest : public testing::DiaryScriptTest {};

TEST_F(ExportLauncherTest, ArgumentsReachTheExportInOrder) {
  // Held by shared_ptr so the lambda keeps its own copy of the pointer, and the test can still
  // read the stored request after Run returns.
  auto captured = std::make_shared<std::optional<ExportRequest>>();
  // The factory stores the request that App_BeginExport built, which lets each field be checked
  // one by one below.
  core().task_factories().Register<ExportRequest>(
      [captured](ExportRequest&& request) -> std::unique_ptr<Task> {
        *captured = std::move(request);
        return std::make_unique<IdleTask>(kTaskTypeExport);
      });
  // The arguments are path, folder, format, earliest, latest, required words, excluded words,
  // one_file and priority. The call itself answers undefined, and its outcome is only visible
  // through the factory.
  EXPECT_EQ(Run("App_BeginExport('d.db', '/out/\u65e5', 'Json', '2024-01-01', '2024-12-31',"
                " ['a', 3, 'b', null, ''], [], false, true)"),
            "undefined");
  // An ASSERT rather than an EXPECT, so the dereference on the next line never reads an empty
  // optional.
  ASSERT_TRUE(captured->has_value());
  const ExportRequest& request = **captured;
  EXPECT_EQ(request.path, u"d.db");
  EXPECT_EQ(request.folder, u"/out/\u65e5");
  EXPECT_EQ(request.format, u"Json");
  EXPECT_EQ(request.earliest, u"2024-01-01");
  EXPECT_EQ(request.latest, u"2024-12-31");
  // From ['a', 3, 'b', null, ''] only the strings are kept, in their order: the number and the
  // null are dropped, and the empty string stays as a word.
  EXPECT_EQ(request.required_words, (std::vector<std::u16string>{u"a", u"b", u""}));
  EXPECT_TRUE(request.excluded_words.empty());
  // The eighth argument false lands in one_file and the ninth, true, lands in priority, so
  // swapping the two would fail here.
  EXPECT_FALSE(request.one_file);
  EXPECT_TRUE(request.priority);
}

TEST_F(ExportLauncherTest, BadCallsStartNothing) {
  // Each call breaks one rule: eight arguments, ten arguments, a number as the folder, null as a
  // date, a string instead of a word array, an object instead of an array, and a number instead of
  // a boolean.
  const char* calls[] = {
      "App_BeginExport('d.db', '/o', 'json', '', '', [], [], true)",
      "App_BeginExport('d.db', '/o', 'json', '', '', [], [], true, false, 1)",
      "App_BeginExport('d.db', 5, 'json', '', '', [], [], true, false)",
      "App_BeginExport('d.db', '/o', 'json', null, '', [], [], true, false)",
      "App_BeginExport('d.db', '/o', 'json', '', '', 'a;b', [], true, false)",
      "App_BeginExport('d.db', '/o', 'json', '', '', [], {}, true, false)",
      "App_BeginExport('d.db', '/o', 'json', '', '', [], [], 1, false)",
  };
  for (const char* call : calls) {
    EXPECT_EQ(Run(call), "undefined") << call;
    // Neither a running task nor a queued one may follow a refused call, so the combined check
    // must read false after each call.
    EXPECT_EQ(Run("App_IsProcessing() || App_GetTaskCount() > 0"), "false") << call;
  }
}

// An export from the page to its result: the word list [string, number,
// string] gives two words, so only the entries holding one of them stay.
TEST_F(ExportLauncherTest, ExportRunsToPopTask) {
  ASSERT_EQ(Run("App_SQLCreate(diary, '', schema, true, 1000)"), "true");
  // Four entries whose texts are 'a', '3', 'b' and 'c'. With the words 'a' and 'b', the second and
  // fourth entries are excluded.
  ASSERT_EQ(Run("App_SQLExeStatement(diary, ["
                "{statement: 'INSERT INTO logs(date, text) VALUES(?, ?)', data: ['2024-06-01 "
                "10:00:00', 'a']},"
                "{statement: 'INSERT INTO logs(date, text) VALUES(?, ?)', data: ['2024-06-01 "
                "11:00:00', '3']},"
                "{statement: 'INSERT INTO logs(date, text) VALUES(?, ?)', data: ['2024-06-02 "
                "10:00:00', 'b']},"
                "{statement: 'INSERT INTO logs(date, text) VALUES(?, ?)', data: ['2024-06-03 "
                "10:00:00', 'c']}"
                "], true)"),
            "true");
  // Both dates are empty, and all four entries still show up in the report, so no date bound cuts
  // anything here.
  EXPECT_EQ(Run("App_BeginExport(diary, dir + 'out', 'text', '', '', ['a', 3, 'b'], [], true, "
                "false)"),
            "undefined");
  // The popped task reports type 23, error 0, and a text whose ${...} markers are left unreplaced.
  // Entries are listed in date order, with + for kept entries and * for excluded ones, and the
  // totals are 2 succeeded, 0 failed and 2 excluded.
  EXPECT_EQ(
      Json("var r = popTask(); [r.type, r.error, r.text]"),
      R"([23,0,"========== ${Exporting} ==========\n\n---------- ${StartAsText}\n)"
      R"(  + [${Succeed}] <2024-06-01 10:00:00>\n  * [${Exclude}] <2024-06-01 11:00:00>\n)"
      R"(  + [${Succeed}] <2024-06-02 10:00:00>\n  * [${Exclude}] <2024-06-03 10:00:00>\n\n)"
      R"(========== ${Complete} ==========\n  ${Succeed}: 2 /   ${Fail}: 0 /   ${Exclude}: 2"])");
  // Once the task has been popped, asking for the output text with -1 gives an empty string.
  EXPECT_EQ(Run("App_GetExportOutputText(-1)"), "");
  std::string written;
  // Only the last file read is kept, so the check below passes only if one file in the folder
  // holds both kept entries.
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "out")) {
    written = testing::ReadWholeFile(entry.path().string());
  }
  // The file begins with the UTF-8 byte order mark. Each kept entry is a "--- date ---" line, then
  // its text, then a blank line.
  EXPECT_EQ(written,
            "\xEF\xBB\xBF--- 2024-06-01 10:00:00 ---\na\n\n--- 2024-06-02 10:00:00 ---\nb\n\n");
}

}  // namespace
}  // namespace quorvane
