// Test helpers for the search tasks: real diaries (plain or encrypted) open in
// one AppCore that knows the search kinds, entries written with bound values,
// and ways to run a task on the test's thread or through the core.
#ifndef VELMORA_ANALYSIS_TESTING_SEARCH_DIARIES_H_
#define VELMORA_ANALYSIS_TESTING_SEARCH_DIARIES_H_

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/search_task_kinds.h"
#include "common/scoped_temp_dir.h"
#include "core/app_core.h"
#include "core/data_source.h"
#include "core/database_connection.h"
#include "core/sql_write.h"
#include "core/testing/entry_diary.h"
#include "core/testing/stored_files_diary.h"

namespace quorvane {
namespace testing {

// One entry row; NULL where a field holds nullptr.
struct TestEntry {
  SqlBindValue date = std::string();
  SqlBindValue guid = std::string();
  SqlBindValue user = std::string();
  std::string text{};
  std::string html{};
  SqlBindValue image = std::string("[]");
  SqlBindValue attach = std::string("[]");
  std::string color = "#808080";
};

class SearchDiaryTest : public ::testing::TestWithParam<DiaryKind> {
 protected:
  void SetUp() override { RegisterSearchTaskKinds(core_.task_factories()); }

  void TearDown() override {
    core_.StopAllTasks();
    for (const auto& diary : diaries_) SQLClose(core_, diary->path());
  }

  // A new diary open in the core; encrypted or plain by the test's kind.
  // Skips the test where this build cannot make encrypted diaries.
  StoredFilesDiary& AddDiary(const std::string& name) {
    const std::u16string password = GetParam() == DiaryKind::kEncrypted ? u"pass word" : u"";
    diaries_.push_back(std::make_unique<StoredFilesDiary>(core_, folder_, password, name));
    EXPECT_TRUE(diaries_.back()->created()) << name;
    return *diaries_.back();
  }

  bool AddEntry(const StoredFilesDiary& diary, const TestEntry& entry) {
    return SQLExeStatement(
        core_, diary.path(),
        {{"INSERT INTO logs(date, guid, user, text, html, image, attach, color, image_count, "
          "attach_count) VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0, 0);",
          {entry.date, entry.guid, entry.user, entry.text, entry.html, entry.image, entry.attach,
           entry.color}}},
        true);
  }

  static DataSource Source(const StoredFilesDiary& diary, std::u16string user = u"") {
    return {diary.path(), u"", std::move(user)};
  }

  // Waits (ctest's timeout ends a hang) until no task is queued or running.
  void WaitIdle() {
    while (core_.IsProcessing()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  ScopedTempDir folder_;
  AppCore core_;
  std::vector<std::unique_ptr<StoredFilesDiary>> diaries_;
};

// "date guid user" of each hit, in order.
inline std::vector<std::string> HitTexts(const std::vector<SearchHit>& hits) {
  std::vector<std::string> texts;
  for (const SearchHit& hit : hits) texts.push_back(hit.date + " " + hit.guid + " " + hit.userName);
  return texts;
}

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_TESTING_SEARCH_DIARIES_H_
