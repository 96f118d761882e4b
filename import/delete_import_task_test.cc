// The removal of an import on real plain and encrypted diaries: entries of
// one import and of others sharing files, the counts checked after the run,
// faults injected with triggers that RAISE and cancels during each stage.
#include "import/delete_import_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/text_conversion.h"
#include "core/sql_write.h"
#include "core/task_result.h"
#include "core/testing/entry_diary.h"
#include "core/testing/forwarding_core.h"
#include "import/import_task_kinds.h"

namespace quorvane {
namespace {

using testing::DiaryKind;

// Records every progress line the task sets (each under the task mutex) and
// cancels the run once `cancel_at` says so.
class RecordingCore : public testing::ForwardingCore {
 public:
  // Forwards everything to the real core, but records the task's progress lines and can ask for a
  // cancel.
  RecordingCore(AppCore& core, std::function<bool(const std::string& line)> cancel_at)
      : ForwardingCore(core), cancel_at_(std::move(cancel_at)) {}

  void set_task(Task* task) { task_ = task; }
  const std::vector<std::string>& lines() const { return lines_; }

  bool IsCancelRequested(Task*) override {
    // The cancel decision looks at the latest recorded line. Once it is true, it stays true for
    // the rest of the run.
    if (!cancelled_ && !lines_.empty() && cancel_at_) cancelled_ = cancel_at_(lines_.back());
    return cancelled_;
  }
  // SetLine writes under the task lock, so each unlock is where a new line can be read. A repeat
  // of the same line is recorded once.
  void Unlock() override {
    if (task_ != nullptr) {
      const std::string line = WideToUtf8(task_->CopyOutputText());
      if (lines_.empty() || lines_.back() != line) lines_.push_back(line);
    }
    ForwardingCore::Unlock();
  }

 private:
  std::function<bool(const std::string&)> cancel_at_;
  Task* task_ = nullptr;
  bool cancelled_ = false;
  std::vector<std::string> lines_;
};

struct RemovalRun {
  std::int32_t status = -1;
  std::vector<std::string> lines;
};

class DeleteImportTaskTest : public testing::EntryDiaryTest {
 protected:
  void SetUp() override {
    EntryDiaryTest::SetUp();
    // Task kinds are registered only when the base setup neither skipped nor failed.
    if (IsSkipped() || HasFatalFailure()) return;
    RegisterImportTaskKinds(core_.task_factories());
  }

  void Exec(const std::string& sql, std::vector<SqlBindValue> values = {}) {
    ASSERT_TRUE(SQLExeStatement(core_, path_, {{sql, std::move(values)}}, true)) << sql;
  }
  void AddEntry(const std::string& guid, const std::string& date, const std::string& import,
                const SqlBindValue& image, const SqlBindValue& attach, const std::string& html) {
    // The values bind in column order: date also serves as modified, and image and attach may be
    // NULL.
    Exec(
        "INSERT INTO logs(date, modified, guid, user, import, html, text, image, attach, "
        "property) VALUES(?, ?, ?, 'me', ?, ?, '', ?, ?, '[]');",
        {date, date, guid, import, html, image, attach});
  }
  void AddFile(const std::string& guid, std::int32_t referred) {
    // Each file gets a hash built from its guid and a one-byte blob. Only referred matters to the
    // removal.
    Exec(
        "INSERT INTO files(guid, type, size, hash, referred, blob) VALUES(?, 'png', 1, ?, ?, "
        "x'00');",
        {guid, guid + "-hash", referred});
  }

  // Two entries of import K and one of another import, sharing files:
  //   A: shown by both K entries and the other one (3); E: K's image list
  //   next to an element without guid (1); B: K's attachment (1); C: K's
  //   embed and the other's (2); D: nobody's here (1); F: named only in
  //   K's image text that does not parse (1).
  void AddSharedFixture() {
    for (const auto& [guid, referred] : std::vector<std::pair<std::string, int>>{
             {"A", 3}, {"B", 1}, {"C", 2}, {"D", 1}, {"E", 1}, {"F", 1}}) {
      AddFile(guid, referred);
    }
    const std::string embed_c =
        R"(<p>x</p><DIV class="e" data-filename="c.txt" data-embed-file-guid="C"></DIV>)";
    // k1 is dated after k2, so the task handles k2 first. k1's image list holds an element without
    // a guid, which counts nothing.
    AddEntry("k1", "2024-01-02 00:00:00", kKey, R"([{"guid":"A"},{"name":"x"},{"guid":"E"}])",
             R"([{"guid":"B","filename":"b.pdf"}])", embed_c);
    AddEntry("k2", "2024-01-01 00:00:00", kKey, R"([{"guid":"A","filename":"a.png"}])", nullptr,
             "<p>second</p>");
    // k3's image text is cut off and its attach text is not JSON, so neither counts anything and F
    // keeps its count.
    AddEntry("k3", "2024-01-03 00:00:00", kKey, R"([{"guid":"F"})", "not json", "");
    // o1 belongs to another import but shares A and C, which must therefore survive.
    AddEntry("o1", "2023-05-05 00:00:00", R"({"id":"other"})", R"([{"guid":"A"}])", nullptr,
             embed_c);
  }

  RemovalRun RunTask(const std::string& key,
                     std::function<bool(const std::string&)> cancel_at = {}) {
    // Runs the task synchronously on this thread against the recording core.
    DeleteImportTask task({.path = path_, .import_value = Utf8ToWide(key)});
    RecordingCore recording(core_, std::move(cancel_at));
    recording.set_task(&task);
    task.Run(&recording);
    return {task.status(), recording.lines()};
  }

  // Everything the removal may change.
  std::vector<std::string> Snapshot() {
    // Column returns values quoted, as the expected rows such as "'o1'" show.
    std::vector<std::string> rows = Column("SELECT guid FROM logs ORDER BY guid");
    for (std::string& row : Column("SELECT guid || ':' || referred FROM files ORDER BY guid")) {
      rows.push_back(std::move(row));
    }
    return rows;
  }

  const std::string kKey = R"({"id":"imp-K"})";
};

TEST_P(DeleteImportTaskTest, RemovesTheEntriesAndOnlyTheFilesNoOtherEntryShows) {
  AddSharedFixture();
  const RemovalRun run = RunTask(kKey);
  EXPECT_EQ(run.status, 0);
  // Counts after the run: A is 3 less the references from k1 and k2, so 1. C is 2 minus 1, so 1. B
  // and E fall to 0 and are purged. D is untouched.
  EXPECT_EQ(Column("SELECT guid FROM logs"), (std::vector<std::string>{"'o1'"}));
  // F's invalid list counted nothing, so F keeps its count.
  EXPECT_EQ(Column("SELECT guid || ':' || referred FROM files ORDER BY guid"),
            (std::vector<std::string>{"'A:1'", "'C:1'", "'D:1'", "'F:1'"}));

  ASSERT_FALSE(run.lines.empty());
  const std::vector<std::string> expected_head = {
      "${Begin}",
      "${StartEnumFiles}",
      "${AnalyzeArticle}: <2024-01-01 00:00:00> [1 / 3]",
      "${AnalyzeArticle}: <2024-01-02 00:00:00> [2 / 3]",
      "${AnalyzeArticle}: <2024-01-03 00:00:00> [3 / 3]",
      "${StartDeleteFiles}",
      "${DeleteArticle}: <2024-01-01 00:00:00> [1 / 3]",
      "${DeleteArticle}: <2024-01-02 00:00:00> [2 / 3]",
      "${DeleteArticle}: <2024-01-03 00:00:00> [3 / 3]",
  };
  // Nine fixed head lines, four ${DeleteFile} lines and the final two lines.
  ASSERT_GE(run.lines.size(), expected_head.size() + 4 + 2);
  // Entries appear in date order: k2 (01-01), then k1, then k3.
  EXPECT_EQ(std::vector<std::string>(run.lines.begin(), run.lines.begin() + 9), expected_head);
  // A, B, C, E: four distinct guids, the walk in the map's order.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(run.lines[9 + i], "${DeleteFile}: [" + std::to_string(i + 1) + " / 4]");
  }
  EXPECT_EQ(std::vector<std::string>(run.lines.end() - 2, run.lines.end()),
            (std::vector<std::string>{"${Finishing}", "${Complete}"}));
}

TEST_P(DeleteImportTaskTest, AKeyWithoutEntriesCommitsNothingAndPassesTheFixedLines) {
  AddSharedFixture();
  const std::vector<std::string> before = Snapshot();
  const RemovalRun run = RunTask(R"({"id":"none"})");
  EXPECT_EQ(run.status, 0);
  // With no entries the stages still report in order, with no per-entry lines, and the commit
  // changes nothing.
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{"${Begin}", "${StartEnumFiles}", "${StartDeleteFiles}",
                                      "${Finishing}", "${Complete}"}));
  EXPECT_EQ(Snapshot(), before);
}

TEST_P(DeleteImportTaskTest, ADiaryThatIsNotOpenGivesTwoAndNoLine) {
  // A path that is not the open diary yields no database, so the task stops before its first line.
  DeleteImportTask task({.path = path_ + u".other", .import_value = u"x"});
  RecordingCore recording(core_, {});
  recording.set_task(&task);
  task.Run(&recording);
  EXPECT_EQ(task.status(), 2);
  EXPECT_TRUE(recording.lines().empty());
}

// Each statement of the removal refused by a trigger: the diary is left as
// it was and the run fails with 110.
TEST_P(DeleteImportTaskTest, AFailingStatementLeavesTheDiaryUnchanged) {
  // Each trigger refuses one stage: deleting k2 from logs, updating C's count, or the final purge
  // of files.
  const std::vector<std::string> triggers = {
      "CREATE TRIGGER t BEFORE DELETE ON logs WHEN old.guid = 'k2' "
      "BEGIN SELECT RAISE(ABORT, 'kept'); END;",
      "CREATE TRIGGER t BEFORE UPDATE ON files WHEN old.guid = 'C' "
      "BEGIN SELECT RAISE(ABORT, 'kept'); END;",
      "CREATE TRIGGER t BEFORE DELETE ON files BEGIN SELECT RAISE(ABORT, 'kept'); END;",
  };
  AddSharedFixture();
  for (const std::string& trigger : triggers) {
    SCOPED_TRACE(trigger);
    Exec(trigger);
    const std::vector<std::string> before = Snapshot();
    const RemovalRun run = RunTask(kKey);
    // Whichever statement fails, the rollback restores the snapshot and the status is 110.
    EXPECT_EQ(run.status, 110);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "${Complete}");
    // The trigger is dropped so that the next case fails only at its own stage.
    Exec("DROP TRIGGER t;");
  }
}

// A cancel at any stage: nothing is removed, the run still ends with the
// last line and no error.
TEST_P(DeleteImportTaskTest, ACancelAtAnyStageLeavesTheDiaryUnchanged) {
  AddSharedFixture();
  const std::vector<std::string> before = Snapshot();
  for (const std::string stage :
       {"${StartEnumFiles}", "${AnalyzeArticle}", "${DeleteArticle}", "${DeleteFile}"}) {
    SCOPED_TRACE(stage);
    // The cancel fires at the first line that starts with the stage's placeholder, and the next
    // stop() check rolls back.
    const RemovalRun run =
        RunTask(kKey, [&](const std::string& line) { return line.rfind(stage, 0) == 0; });
    // A cancel is not an error, so the status stays 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "${Complete}");
  }
}

TEST_P(DeleteImportTaskTest, ThroughTheCoreTheLastLineStaysUntilPopped) {
  AddSharedFixture();
  // Through the core the task runs on a worker, and WaitIdle waits for it to finish.
  ASSERT_TRUE(core_.BeginDeleteImport({.path = path_, .import_value = Utf8ToWide(kKey)}));
  WaitIdle();
  // The last line stays readable after the run until the result is popped, and then reads empty.
  EXPECT_EQ(core_.GetDeleteImportOutputText(), u"${Complete}");
  const TaskResult result = PopAfterIdle();
  EXPECT_EQ(result.type, kTaskTypeDeleteImport);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(core_.GetDeleteImportOutputText(), u"");
  EXPECT_EQ(Count("SELECT count(*) FROM logs"), 1);
}

// Each test runs on a plain diary and on an encrypted one.
INSTANTIATE_TEST_SUITE_P(Diaries, DeleteImportTaskTest,
                         ::testing::Values(DiaryKind::kPlain, DiaryKind::kEncrypted),
                         testing::DiaryKindName);

TEST(CountGuidsOfFileListTest, CountsStringGuidsOfTheListsObjects) {
  struct Case {
    const char* json;
    std::unordered_map<std::string, std::int64_t> counts;
  };
  const Case cases[] = {
      {R"([{"guid":"A"},{"name":"x"}])", {{"A", 1}}},
      {R"([{"guid":"A"},{"guid":"A","filename":"a"},{"guid":"B"}])", {{"A", 2}, {"B", 1}}},
      {R"([{"guid":1},{"guid":null},"A",["A"],{"x":{"guid":"A"}}])", {}},
      {R"([{"guid":"A","guid":"B"}])", {{"B", 1}}},
      {R"([{"guid":"A","guid":3}])", {}},
      {R"({"guid":"A"})", {}},
      {R"([{"guid":"A"})", {}},
      {"not json", {}},
      {"", {}},
      {"[]", {}},
  };
  for (const Case& c : cases) {
    std::unordered_map<std::string, std::int64_t> counts;
    CountGuidsOfFileList(c.json, counts);
    EXPECT_EQ(counts, c.counts) << c.json;
  }
}

TEST(CountGuidsOfFileListTest, DeepNestingCountsNothingAndDoesNotOverflow) {
  // The SAX parser keeps its own stack, so 200000 levels cost no recursion. The text holds no
  // objects, so nothing counts.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  std::unordered_map<std::string, std::int64_t> counts;
  CountGuidsOfFileList(deep, counts);
  EXPECT_TRUE(counts.empty());
}

}  // namespace
}  // namespace quorvane
