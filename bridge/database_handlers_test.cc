// The diary functions' answers at their edges, from script: how the page's
// values are bound, how rows come back, and the failures of each function.
#include "bridge/database_handlers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bridge/testing/diary_script_fixture.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace {

using testing::CipherTextOf;
using testing::JsString;
using testing::ReadWholeFile;

// Fixture whose diary has no cipher and an extra kinds table. The table's columns declare no type,
// so typeof reports how each value was bound. Column u is UNIQUE, which lets a test break a
// constraint on purpose.
class DatabaseHandlersTest : public testing::DiaryScriptTest {
 protected:
  void SetUp() override {
    DiaryScriptTest::SetUp();
    // The empty cipher creates a plain diary, which App_SQLIsLocked later reports as not locked.
    ASSERT_EQ(Run("App_SQLCreate(diary, '', schema.concat([{statement: "
                  "'CREATE TABLE kinds(a, b, c, d, u UNIQUE)'}]), true, 1000)"),
              "true");
  }

  // Reads diary.db through a separate SQLite shell, which sees only what was committed.
  std::string Shell(const std::string& sql) {
    return testing::SqliteShell(folder_ / "diary.db", sql);
  }
};

// Bound values are typed by what they hold. 1, 2147483647, -0 and true bind as integers, 1.5 and
// 3000000000 as reals, and text as text. null, undefined and {} all bind as null.
TEST_F(DatabaseHandlersTest, StatementDataBindsByTheValuesKind) {
  EXPECT_EQ(Run("App_SQLExeStatement(diary, ["
                " {statement: 'INSERT INTO kinds(a, b) VALUES(?, ?)', data: [1, 'text']},"
                " {statement: 'INSERT INTO kinds(a, b, c, d) VALUES(?, ?, ?, ?)',"
                "  data: [1.5, true, null, undefined]},"
                " {statement: 'INSERT INTO kinds(a, b, c, d) VALUES(?, ?, ?, ?)',"
                "  data: [3000000000, 2147483647, -0, {}]}], true)"),
            "true");
  EXPECT_EQ(
      Json("App_SQLSelect(diary, \"SELECT typeof(a) || ' ' || typeof(b) || ' ' || typeof(c) ||"
           " ' ' || typeof(d) AS k FROM kinds ORDER BY rowid\").map(function (r) { return r.k; })"),
      R"(["integer text null null","real integer null null","real integer integer null"])");
  // The value beyond 32 bits is stored whole, as a real.
  EXPECT_EQ(Shell("SELECT a FROM kinds WHERE rowid = 3"), "3000000000.0");
}

// Data that is empty or not a list runs the statement as plain text. Elements that are not
// objects, or that lack a text statement, are skipped without failing the call. The count 3 comes
// from rows 1, 2 and 3.
TEST_F(DatabaseHandlersTest, StatementsWithoutDataRunAsText) {
  // Without data (or with an empty one) a text may hold several statements.
  EXPECT_EQ(Run("App_SQLExeStatement(diary, [{statement: 'INSERT INTO kinds(a) VALUES(1);"
                " INSERT INTO kinds(a) VALUES(2)', data: []},"
                " {statement: 'INSERT INTO kinds(a) VALUES(3)', data: 'not a list'},"
                " 5, {statement: 7}, {data: [1]}], true)"),
            "true");
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM kinds')"), "3");
}

// A constraint broken while a statement with data runs fails the call and
// undoes the whole array; without the roll-back flag what ran before stays
// and the transaction still ends.
TEST_F(DatabaseHandlersTest, AFailedStatementEndsTheTransactionEitherWay) {
  ASSERT_EQ(
      Run("App_SQLExeStatement(diary, [{statement: 'INSERT INTO kinds(u) VALUES(?)', data: [1]}],"
          " true)"),
      "true");
  // The second statement repeats u = 1 and fails the call. The row with 2, inserted just before,
  // is undone too, so the count stays 1.
  EXPECT_EQ(Run("App_SQLExeStatement(diary, ["
                " {statement: 'INSERT INTO kinds(u) VALUES(?)', data: [2]},"
                " {statement: 'INSERT INTO kinds(u) VALUES(?)', data: [1]},"
                " {statement: 'INSERT INTO kinds(u) VALUES(?)', data: [3]}], true)"),
            "false");
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM kinds')"), "1");
  // Without the roll-back flag the 2 stays, the failing statement (here one without data) ends the
  // array, and 3 never runs.
  EXPECT_EQ(Run("App_SQLExeStatement(diary, ["
                " {statement: 'INSERT INTO kinds(u) VALUES(?)', data: [2]},"
                " {statement: 'INSERT INTO kinds(u) VALUES(1)'},"
                " {statement: 'INSERT INTO kinds(u) VALUES(?)', data: [3]}], false)"),
            "false");
  // Integers come back as objects with high and low, so .low is read here.
  EXPECT_EQ(Json("App_SQLSelect(diary, 'SELECT u FROM kinds ORDER BY u').map(function (r) {"
                 " return r.u.low; })"),
            "[1,2]");
  // The shell sees both rows, so the failed call still committed.
  EXPECT_EQ(Shell("SELECT COUNT(*) FROM kinds"), "2") << "committed, not left open";
}

TEST_F(DatabaseHandlersTest, GetDataKeepsOneObjectPerQuery) {
  Run("App_SQLExeStatement(diary, [{statement: 'INSERT INTO kinds(a, b) VALUES(1, 10), (2, 20), "
      "(3, 30)'}],"
      " true)");
  // One object per query, holding only the last row's values: 3 and 30.
  EXPECT_EQ(Json("App_SQLGetData(diary, ['SELECT a, b FROM kinds ORDER BY a'])"),
            R"([{"a":{"high":0,"low":3},"b":{"high":0,"low":30}}])")
      << "the last row's values";
  // A failing query that is not last leaves an undefined slot while the later query still answers.
  EXPECT_EQ(Json("var r = App_SQLGetData(diary, ['SELECT nonsense FROM', 'SELECT 1 AS one']);"
                 "[r.length, r[0] === undefined, r[1]]"),
            R"([2,true,{"one":{"high":0,"low":1}}])");
  // A failing last query turns the whole answer into null.
  EXPECT_EQ(Run("App_SQLGetData(diary, ['SELECT 1 AS one', 'SELECT nonsense FROM'])"), "null");
  EXPECT_EQ(Run("App_SQLGetData(diary, ['SELECT 1 AS one', 5])"), "null")
      << "an element that is no text holds no statement";
  // No queries give an empty array.
  EXPECT_EQ(Json("App_SQLGetData(diary, [])"), "[]");
  EXPECT_EQ(Run("App_SQLGetData(dir + 'closed.db', ['SELECT 1'])"), "null");
}

TEST_F(DatabaseHandlersTest, SelectsAnswerArraysRowsOrNull) {
  // No rows give an empty array. Bad SQL or a path that is not open gives null.
  EXPECT_EQ(Json("App_SQLSelect(diary, 'SELECT a FROM kinds')"), "[]");
  EXPECT_EQ(Run("App_SQLSelect(diary, 'SELECT FROM WHERE')"), "null");
  EXPECT_EQ(Run("App_SQLSelect(dir + 'closed.db', 'SELECT 1')"), "null");
  EXPECT_EQ(Run("App_SQLSelectFirstAppear(diary, 'SELECT a FROM kinds')"), "null");
  // The blob column sets nothing, so the later text column of the same name is the only value
  // shown.
  EXPECT_EQ(Json("App_SQLSelect(diary, \"SELECT x'0102' AS bytes, 'text' AS bytes\")"),
            R"([{"bytes":"text"}])")
      << "a blob sets no property";
  EXPECT_EQ(Json("App_SQLSelect(diary, \"SELECT REGEXP('^日', '日記') AS m\")"),
            R"([{"m":{"high":0,"low":1}}])");
  // Patterns TRE alone would answer wrongly.
  EXPECT_EQ(Json("App_SQLSelect(diary, \"SELECT REGEXP('[^a-bb-c]', 'c') AS m,"
                 " REGEXP('(ab{0}|c){2}', 'a') AS n, REGEXP('(ab{0}|c){2}', 'ac') AS o\")"),
            R"([{"m":{"high":0,"low":0},"n":{"high":0,"low":0},"o":{"high":0,"low":1}}])");
  // The text '12' is counted as the number 12. A path that is not open counts 0.
  EXPECT_EQ(Run("App_SQLGetCount(diary, \"SELECT '12'\")"), "12");
  EXPECT_EQ(Run("App_SQLGetCount(dir + 'closed.db', 'SELECT 5')"), "0");
  // Bad SQL answers true here, while a path that is not open answers false.
  EXPECT_EQ(Run("App_SQLIsThereCountedData(diary, 'SELECT FROM WHERE', 0)"), "true");
  EXPECT_EQ(Run("App_SQLIsThereCountedData(dir + 'closed.db', 'SELECT 1', 0)"), "false");
  EXPECT_EQ(Run("App_SQLEnumData(dir + 'closed.db')"), "undefined");
  EXPECT_EQ(Run("App_SQLGetNextDate(diary, 2024, 3, 5, 'x', true)"), "undefined");
  // The kinds table holds no guid column.
  EXPECT_EQ(Run("App_SQLIsGUIDExists(diary, 'x', 'kinds')"), "false") << "no table of guids";
}

TEST_F(DatabaseHandlersTest, OpeningAnOpenPathChecksThePassword) {
  const std::string other = folder_ / "secret.db";
  // The password contains a letter outside ASCII, so both the cipher-text and plain-text paths
  // must handle it.
  Run("var other = " + JsString(other) + "; var key = " + JsString(CipherTextOf(u"p\u00e4ss")) +
      ";");
  ASSERT_EQ(Run("App_SQLCreate(other, key, schema, true, 1000)"), "true");
  // Opening an open path with the same key succeeds, and a wrong key fails.
  EXPECT_EQ(Run("App_SQLOpen(other, key, false, 1000)"), "true");
  EXPECT_EQ(Run("App_SQLOpen(other, " + JsString(CipherTextOf(u"pass")) + ", false, 1000)"),
            "false");
  // The failed open leaves the existing connection in place.
  EXPECT_EQ(Run("App_SQLGetCount(other, 'SELECT COUNT(*) FROM settings')"), "1") << "still open";
  // A password given as text opens what its cipher text created.
  EXPECT_EQ(Run("App_SQLIsRightPassword(other, 'p\u00e4ss')"), "true");
  EXPECT_EQ(Run("App_SQLIsLocked(other)"), "true");
  EXPECT_EQ(Run("App_SQLIsLocked(diary)"), "false") << "a plain diary";
  // A path that is not open cannot be re-keyed.
  EXPECT_EQ(Run("App_SQLSetPassword(dir + 'closed.db', 'x')"), "false");
  EXPECT_EQ(Run("App_SQLClose(other)"), "true");
  // Closing is idempotent: a second close still answers true.
  EXPECT_EQ(Run("App_SQLClose(other)"), "true") << "closing a closed path";
}

TEST_F(DatabaseHandlersTest, WriteArticleInsertsUpdatesAndRollsBack) {
  const std::string file = folder_.WriteFile("note.txt", "hello");
  Run("var note = {guid: 'n1', hash: '5d41402abc4b2a76b9719d911017c592', filepath: " +
      JsString(file) + ", type: 'text/plain', lowSize: 5, highSize: 0};");
  // In both file lists, 7, 'x' and 8 are not objects and are dropped, so note is the only file
  // stored. image_count goes in as 3000000000.
  EXPECT_EQ(
      Run("App_SQLWriteArticle(diary, {date: '2024-01-01 09:00:00', guid: 'e1', text: 'first',"
          " image_count: 3000000000}, '', [7, 'x'], [note, 8])"),
      "true");
  // The third argument names the entry to update. Only its text changes; its guid and image_count
  // stay.
  EXPECT_EQ(Run("App_SQLWriteArticle(diary, {text: 'second'}, 'e1', [], [])"), "true");
  // 3000000000 − 2^32 = −1294967296, so low holds the low 32 bits read as signed, and high 0
  // completes the value.
  EXPECT_EQ(Json("App_SQLSelect(diary, 'SELECT guid, text, image_count FROM logs')"),
            R"([{"guid":"e1","text":"second","image_count":{"high":0,"low":-1294967296}}])")
      << "3000000000 whole, not its 32 bits as a negative int";
  // The stored blob holds the note file's five bytes, and n1 is referred to once.
  EXPECT_EQ(Shell("SELECT guid || ' ' || referred || ' ' || hex(blob) FROM files"),
            "n1 1 68656C6C6F");

  // A file that cannot be read undoes the whole write.
  EXPECT_EQ(Run("App_SQLWriteArticle(diary, {guid: 'e2', text: 'third'}, '', [{guid: 'n1'}],"
                " [{guid: 'n2', hash: 'ff', filepath: dir + 'missing.bin', type: 't', lowSize: 3,"
                " highSize: 0}])"),
            "false");
  // The failed write leaves the entry count at 1.
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM logs')"), "1");
  // The failed write listed n1 again, yet its reference count is still 1, so that change was
  // undone too.
  EXPECT_EQ(Shell("SELECT guid || ' ' || referred FROM files"), "n1 1");
  EXPECT_EQ(Run("App_SQLWriteArticle(dir + 'closed.db', {text: 'x'}, '', [], [])"), "false");
}

TEST_F(DatabaseHandlersTest, StoredFilesAndSettingsAtTheirEdges) {
  // An unknown guid fails the save.
  EXPECT_EQ(Run("App_SQLSaveAttachToFile(diary, 'no-such-guid', dir + 'out/none.bin')"), "false");
  // Failing the save leaves no empty file behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "out/none.bin")) << "no empty file is left";
  EXPECT_EQ(Run("App_SQLSaveAttachToFile(dir + 'closed.db', 'g', dir + 'x.bin')"), "false");
  // There is one answer per element, in order, and an empty text where no stored file matches,
  // even for elements that are not objects.
  EXPECT_EQ(
      Json("App_SQLGetExistFileGUIDList(diary, [{hash: 'h', lowSize: 1, highSize: 0}, 5, {}])"),
      R"(["","",""])");
  EXPECT_EQ(Run("App_SQLGetExistFileGUIDList(dir + 'closed.db', [])"), "null");
  // A path that is not open answers 2 rather than a bool.
  EXPECT_EQ(Run("App_SQLSaveState(dir + 'closed.db', '{}')"), "2");
  EXPECT_EQ(Run("App_SQLExeStatement(diary, [{statement: 'DELETE FROM settings'}], true)"), "true");
  // With the settings row deleted, saving answers 0.
  EXPECT_EQ(Run("App_SQLSaveState(diary, '{\"a\":1}')"), "0") << "no row: nothing stored";
  // Saving with no settings row does not create one.
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM settings')"), "0");
  EXPECT_EQ(Run("App_SQLRenameUserName(dir + 'closed.db', 'me')"), "false");
  EXPECT_EQ(Run("App_ConvertDatabaseTextSpace1_11(diary)"), "undefined");
}

TEST_F(DatabaseHandlersTest, TextListingKeepsProtectedDollarsAndNonObjectProperties) {
  // The row has NULL text and a property that is an array, not an object.
  Run("App_SQLExeStatement(diary, [{statement: \"INSERT INTO logs(date, text, property) VALUES"
      "('2024-01-01 00:00:00', NULL, '[1, 2]')\"}], true)");
  // After the C++ and JavaScript escapes, the template begins with a backslash before $date.
  EXPECT_EQ(
      Run("App_SQLOutputToTextFile(diary, 'SELECT DATE(date) AS date, text, property FROM logs',"
          " dir + 'list.txt', '\\\\$date=$date [$text] $[property]<$name:$value>$[property end];',"
          " [])"),
      "true");
  // After its three leading bytes, the file shows the backslash-protected $date kept as written
  // and the second $date filled in. The NULL text gives [], and the block's inside is written
  // unexpanded because the property is not an object.
  EXPECT_EQ(ReadWholeFile(folder_ / "list.txt"),
            "\xEF\xBB\xBF\\$date=2024-01-01 [] <$name:$value>;");
  // Bad SQL fails the listing.
  EXPECT_EQ(Run("App_SQLOutputToTextFile(diary, 'SELECT nonsense', dir + 'bad.txt', '$x', [])"),
            "false");
  EXPECT_EQ(Run("App_SQLOutputToTextFile(dir + 'closed.db', 'SELECT 1', dir + 'c.txt', '$x', [])"),
            "false");
}

// Arguments are read before any lock is taken: a getter that calls back into
// the diary functions does not wait on the call it is part of.
TEST_F(DatabaseHandlersTest, GettersMayCallDiaryFunctions) {
  // The getter runs while the arguments are read, sees 0 rows, and only then does the insert
  // happen.
  EXPECT_EQ(Run("var seen = [];"
                "var statement = {get statement() {"
                "  seen.push(App_SQLGetCount(diary, 'SELECT COUNT(*) FROM kinds'));"
                "  return 'INSERT INTO kinds(a) VALUES(1)'; }};"
                "App_SQLExeStatement(diary, [statement], true) + ' ' + seen.join(',')"),
            "true 0");
  // The getter starts a load task and calls GetCount while the write's arguments are still being
  // read. Neither call waits on the write.
  EXPECT_EQ(Run("var entry = {get text() {"
                "  seen.push(App_BeginLoadLog(2024, 1, 1, diary, '', '', 'inner', false));"
                "  return 'from a getter'; }, date: '2024-01-01 00:00:00'};"
                "App_SQLWriteArticle(diary, entry, '', [], []) + ' ' + seen.join(',')"),
            "true 0,true");
  // The text the getter returned is what got stored.
  EXPECT_EQ(Json("App_SQLSelect(diary, 'SELECT text FROM logs')"), R"([{"text":"from a getter"}])");
}

TEST_F(DatabaseHandlersTest, DeleteArticleSkipsReferencesWithoutAGuid) {
  // Two entries, e1 and e2, exist before the deletion.
  Run("App_SQLExeStatement(diary, [{statement: \"INSERT INTO logs(date, guid) VALUES"
      "('2024-01-01 00:00:00', 'e1'), ('2024-01-02 00:00:00', 'e2')\"}], true)");
  // 5, {guid: 2} and {embeds: ['e2']} name no entry by a text guid and are skipped, so e2 stays.
  // The last element deletes e1 even though its embeds hold a number and an unknown guid.
  EXPECT_EQ(Run("App_SQLDeleteArticle(diary, [5, {guid: 2}, {embeds: ['e2']},"
                " {guid: 'e1', embeds: [3, 'none']}], 'tag', true)"),
            "undefined");
  // The result gives type 8, error 0 and the tag passed in.
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, r.tag]"), R"([8,0,"tag"])");
  EXPECT_EQ(Json("App_SQLSelect(diary, 'SELECT guid FROM logs')"), R"([{"guid":"e2"}])");
  // A path that is not open still queues a result instead of failing the call.
  EXPECT_EQ(Run("App_SQLDeleteArticle(dir + 'closed.db', [{guid: 'e2'}], 'late', false)"),
            "undefined");
  // That result carries error 2 and its own tag.
  EXPECT_EQ(Json("var r = popTask(); [r.type, r.error, r.tag]"), R"([8,2,"late"])");
}

}  // namespace
}  // namespace quorvane
