/*
 * Tests RunWordAnalysisPass on diaries made by WordDiaries. It covers which statements and columns
 * yield texts, the statuses for closed diaries and missing analyser files, and cancellation. The
 * statement cases also check that the transaction is ended after every pass.
 */
#include "analysis/word_analysis_pass.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "analysis/testing/word_diary.h"
#include "core/task.h"

namespace quorvane {
namespace {

using Texts = std::vector<std::string>;

// A Task that does nothing; it exists only so the pass has a task whose cancellation it can ask
// about.
class PassOwner : public Task {
 public:
  PassOwner() : Task(kTaskTypeTrendWords) {}
  void Run(TaskManagerAbstract*) override {}
};

class WordAnalysisPassTest : public ::testing::Test {
 protected:
  struct Outcome {
    std::optional<std::int32_t> status;
    Texts texts;
    bool had_tagger = false;
  };

  Outcome Pass(const DataSource& source, const std::string& statement, TextColumns columns,
               const std::string& folder) {
    Outcome outcome;
    PassOwner owner;
    // The callback records each text in order, along with whether the last call received a tagger.
    outcome.status = RunWordAnalysisPass(diaries_.core(), owner, source, folder, statement, columns,
                                         [&](MeCab::Tagger* tagger, std::string& text) {
                                           outcome.had_tagger = tagger != nullptr;
                                           outcome.texts.push_back(text);
                                         });
    return outcome;
  }

  testing::WordDiaries diaries_;
};

TEST_F(WordAnalysisPassTest, StatementsColumnsAndStatus) {
  // The diary holds the texts "one" and "two", under guids g0 and g1, with "one" stored as
  // "<p>one</p>" in html.
  const DataSource diary = diaries_.Create("a.db", {"one", "two"});
  const std::string folder = diaries_.folder();
  struct Case {
    std::string statement;
    TextColumns columns;
    std::optional<std::int32_t> status;
    Texts texts;
  };
  const Case cases[] = {
      {"SELECT text FROM logs ORDER BY guid;", TextColumns::kNamedText, 0, {"one", "two"}},
      // Each column named "text" is a text of its own; "TEXT" is not one.
      {"SELECT text, html AS text, text AS TEXT FROM logs WHERE guid='g0';",
       TextColumns::kNamedText,
       0,
       {"one", "<p>one</p>"}},
      {"SELECT html FROM logs;", TextColumns::kNamedText, 0, {}},
      {"SELECT NULL AS text;", TextColumns::kNamedText, 0, {}},
      {"SELECT 'a' || char(0) || 'b' AS text;", TextColumns::kNamedText, 0, {"a"}},
      // The page's functions are on the connection already.
      {"SELECT text FROM logs WHERE REGEXP('^t', text);", TextColumns::kNamedText, 0, {"two"}},
      {SelectTextsWhere(" WHERE guid='g1'"), TextColumns::kFirstColumn, 0, {"two"}},
      {SelectTextsWhere(""), TextColumns::kFirstColumn, 0, {"one", "two"}},
      // A condition without its blank runs into the table name.
      {SelectTextsWhere("WHERE guid='g1'"), TextColumns::kFirstColumn, kWordPassFailed, {}},
      {"SELECT nothing FROM nowhere;", TextColumns::kNamedText, kWordPassFailed, {}},
      {"", TextColumns::kNamedText, kWordPassFailed, {}},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Pass(diary, c.statement, c.columns, folder);
    EXPECT_EQ(outcome.status, c.status) << c.statement;
    EXPECT_EQ(outcome.texts, c.texts) << c.statement;
    // The transaction is always ended.
    EXPECT_EQ(sqlite3_get_autocommit(diaries_.core().GetDatabase(diary.file)), 1);
  }
  // With the working folder, the callback receives a real tagger.
  EXPECT_TRUE(Pass(diary, "SELECT text FROM logs;", TextColumns::kNamedText, folder).had_tagger);
}

TEST_F(WordAnalysisPassTest, DiaryNotOpenAndAnalyserMissing) {
  const DataSource diary = diaries_.Create("a.db", {"one"});
  const Outcome closed =
      Pass(diaries_.Closed(), "SELECT text FROM logs;", TextColumns::kNamedText, diaries_.folder());
  EXPECT_EQ(closed.status, kWordPassNotOpen);
  // Missing files end the pass before any SQL, leaving the status as it was.
  for (const std::string& folder : {diaries_.program().temp() / "nothing/",
                                    diaries_.folder().substr(0, diaries_.folder().size() - 1)}) {
    const Outcome missing = Pass(diary, "SELECT text FROM logs;", TextColumns::kNamedText, folder);
    EXPECT_EQ(missing.status, std::nullopt) << folder;
    EXPECT_TRUE(missing.texts.empty());
  }
}

TEST_F(WordAnalysisPassTest, CancelledBeforeTheRows) {
  const DataSource diary = diaries_.Create("a.db", {"one", "two"});
  PassOwner owner;
  // Cancelled before the call, the pass returns nothing at its first cancellation check, before
  // any SQL runs.
  owner.Cancel();
  Texts texts;
  const std::optional<std::int32_t> status = RunWordAnalysisPass(
      diaries_.core(), owner, diary, diaries_.folder(), "SELECT text FROM logs;",
      TextColumns::kNamedText, [&](MeCab::Tagger*, std::string& text) { texts.push_back(text); });
  EXPECT_EQ(status, std::nullopt);
  EXPECT_TRUE(texts.empty());
}

}  // namespace
}  // namespace quorvane
