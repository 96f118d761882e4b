/*
 * Tests EntryObjectFromLogRow on hand-built rows, then LoadLogTask through the core on a diary
 * without encryption and on an encrypted one. The task tests insert rows across days, load one
 * day, and check the echoed request fields, the failure statuses, and a cancellation in the middle
 * of the read driven by a forwarding core.
 */
#include "core/load_log_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/sql_write.h"
#include "core/task_result.h"
#include "core/testing/entry_diary.h"

namespace quorvane {
namespace {

using testing::DiaryKind;

TEST(EntryObjectFromLogRow, ShapesTheColumnsForThePage) {
  LogRow row;
  row.guid = "g";
  row.date = "2024-05-01 21:30:00";
  row.color = "#fff";
  row.html = "<p>hi</p>";
  // "7" is valid JSON at the top, so "import" becomes the number 7.
  row.import = "7";
  // Only a.png and c.png survive: b.png has no guid, "x" is not an object, a filename of 1 is not
  // a text, and the "extra" key is dropped.
  row.image = R"([{"filename":"a.png","guid":"g1"},{"filename":"b.png"},"x",
                  {"filename":1,"guid":"g2"},{"filename":"c.png","guid":"g3","extra":1}])";
  row.attach = R"([])";
  // The nameless object is dropped; in "all", [1] becomes null, {} becomes null and 3000000000
  // becomes a double; in "nothing", an expression that is not a text is left out.
  row.property = R"([{"value":1},
    {"name":"mood","value":true},
    {"name":"all","value":[1],"expression":"a+b","numbers":[1,"a",true,null,{},3000000000,1.5]},
    {"name":"nothing","expression":5},
    "not an object"])";
  const ValueTree expected = ValueTree::parse(R"({
    "date": "2024-05-01 21:30:00", "modified": "", "guid": "g", "color": "#fff",
    "import": 7, "text": "<p>hi</p>", "category": [],
    "images": [{"file":"a.png","guid":"g1"},{"file":"c.png","guid":"g3"}],
    "attach": [],
    "property": [
      {"name":"mood","value":true},
      {"name":"all","value":null,"expression":"a+b",
       "numbers":[1,"a",true,null,null,3000000000.0,1.5]},
      {"name":"nothing"}]
  })");
  const ValueTree entry = EntryObjectFromLogRow(row);
  EXPECT_EQ(entry, expected) << entry.dump();
  // These two checks pin the number kinds, since the equality above may not tell 3000000000 apart
  // from 3000000000.0.
  EXPECT_TRUE(entry["property"][1]["numbers"][5].is_number_float());
  EXPECT_TRUE(entry["property"][1]["numbers"][0].is_number_integer());
}

TEST(EntryObjectFromLogRow, LeavesOutWhatIsEmptyOrDoesNotParse) {
  struct Case {
    const char* name;
    LogRow row;
    ValueTree expected;
  } cases[] = {
      {"empty columns", LogRow{},
       ValueTree::parse(R"({"date":"","modified":"","guid":"","color":"","category":[]})")},
      {"not JSON",
       [] {
         LogRow row;
         row.import = "not json";
         // "[" does not parse, the attach text is an object rather than an array, and "7" is not
         // an array, so none of the three keys appears.
         row.image = "[";
         row.attach = "{\"a\":1}";
         row.property = "7";
         return row;
       }(),
       ValueTree::parse(R"({"date":"","modified":"","guid":"","color":"","category":[]})")},
      {"text and svg", [] {
         LogRow row;
         row.text = "plain";
         row.svg = "<svg/>";
         return row;
       }(),
       ValueTree::parse(R"({"date":"","modified":"","guid":"","color":"","category":[],
                            "_plainText":"plain","svg":"<svg/>"})")},
      {"import of any kind", [] {
         LogRow row;
         row.import = R"({"from":"file"})";
         return row;
       }(),
       ValueTree::parse(R"({"date":"","modified":"","guid":"","color":"","category":[],
                            "import":{"from":"file"}})")},
      {"nested too deep", [] {
         LogRow row;
         // 1000 nested arrays go past the depth limit, so "import" is dropped instead of parsed.
         row.import = std::string(1000, '[') + std::string(1000, ']');
         return row;
       }(),
       ValueTree::parse(R"({"date":"","modified":"","guid":"","color":"","category":[]})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EntryObjectFromLogRow(c.row), c.expected);
  }
}

class LoadLogTaskTest : public testing::EntryDiaryTest {
 protected:
  void Insert(const std::vector<std::string>& values) {
    std::vector<SqlStatementObject> statements;
    // Each text is the tail of an INSERT INTO logs statement, giving its column list and values.
    for (const std::string& v : values) statements.push_back({"INSERT INTO logs " + v, {}});
    ASSERT_TRUE(SQLExeStatement(core_, path_, statements, true));
  }

  // The texts set here are expected to come back unchanged in the result.
  LoadLogRequest Request(std::int32_t year, std::int32_t month, std::int32_t day) {
    LoadLogRequest request;
    request.year = year;
    request.month = month;
    request.day = day;
    request.path = path_;
    request.second_text = u"second";
    request.load_as = u"as-list";
    request.tag = u"tag-5";
    return request;
  }

  TaskResult Load(LoadLogRequest request) {
    EXPECT_TRUE(core_.BeginLoadLog(std::move(request)));
    return PopAfterIdle();
  }
};

// The row dated 2024-04-30 23:59:59 must be left out by the day match; 'b' has an empty svg, so it
// gets no svg key; the user and image_count columns of 'c' are ignored.
TEST_P(LoadLogTaskTest, LoadsEveryEntryOfTheDay) {
  Insert({"(date, guid, text, html) VALUES('2024-05-01 21:30:00', 'a', 'plain a', '<p>a</p>')",
          "(date, guid) VALUES('2024-04-30 23:59:59', 'other day')",
          "(date, guid, svg) VALUES('2024-05-01 06:00:00', 'b', '')",
          "(date, guid, user, image_count) VALUES('2024-05-01 12:00:00', 'c', 'me', 3)"});
  const TaskResult result = Load(Request(2024, 5, 1));
  EXPECT_EQ(result.type, kTaskTypeLoadLog);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.filepath, path_);
  EXPECT_EQ(result.loadAs, u"as-list");
  EXPECT_EQ(result.tag, u"tag-5");
  EXPECT_EQ(result.year, 2024);
  EXPECT_EQ(result.month, 5);
  EXPECT_EQ(result.day, 1);
  ASSERT_TRUE(result.hasJson);
  ASSERT_NE(result.json, nullptr);
  EXPECT_EQ(*result.json, ValueTree::parse(R"([
    {"date":"2024-05-01 21:30:00","modified":"","guid":"a","color":"","category":[],
     "text":"<p>a</p>","_plainText":"plain a"},
    {"date":"2024-05-01 06:00:00","modified":"","guid":"b","color":"","category":[]},
    {"date":"2024-05-01 12:00:00","modified":"","guid":"c","color":"","category":[]}
  ])"));
}

// A day with no entry gives 2 with no list, and the tag still comes back.
TEST_P(LoadLogTaskTest, ADayWithoutEntriesOrAClosedDiaryGivesStatus2) {
  Insert({"(date, guid) VALUES('2024-12-10 00:00:00', 'a')"});
  TaskResult empty = Load(Request(2024, 12, 9));
  EXPECT_EQ(empty.error, 2);
  EXPECT_FALSE(empty.hasJson);
  EXPECT_EQ(empty.json, nullptr);
  EXPECT_EQ(empty.tag, u"tag-5");

  LoadLogRequest closed = Request(2024, 12, 10);
  closed.path = path_ + u".closed";
  EXPECT_EQ(Load(std::move(closed)).error, 2);
}

// Without the logs table the select fails to compile, which gives 110.
TEST_P(LoadLogTaskTest, AFailedSelectGivesStatus110) {
  ASSERT_TRUE(SQLExeStatement(core_, path_, {{"DROP TABLE logs", {}}}, true));
  const TaskResult result = Load(Request(2024, 5, 1));
  EXPECT_EQ(result.error, 110);
  EXPECT_FALSE(result.hasJson);
}

TEST_P(LoadLogTaskTest, ACancelledLoadDiscardsWhatItRead) {
  Insert({"(date, guid) VALUES('2024-05-01 01:00:00', 'a')",
          "(date, guid) VALUES('2024-05-01 02:00:00', 'b')"});
  // Run is called directly with a core that counts how often cancellation is asked.
  LoadLogTask task(Request(2024, 5, 1));
  int asked = 0;
  // Asked before the work, before the first step and after each row: the
  // third question comes after the first row.
  testing::ForwardingCore stopper(core_, [&] { return ++asked >= 3; });
  task.Run(&stopper);
  EXPECT_EQ(asked, 3);
  // Status 0 here is the status left untouched, since a cancelled Run sets none.
  EXPECT_EQ(task.status(), 0);
  TaskResult result;
  task.FillResult(result);
  EXPECT_FALSE(result.hasJson);
  EXPECT_EQ(result.json, nullptr);
  // The connection is free again.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM logs"), 2);
}

INSTANTIATE_TEST_SUITE_P(Diaries, LoadLogTaskTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

}  // namespace
}  // namespace quorvane
