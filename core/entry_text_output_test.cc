/*
 * Checks row templates and the listing writer. RowTemplate cases feed hand-built column names and
 * values straight into Expand, covering column replacement, the backslash guard, property sections
 * and their end markers. The fixture cases create a stored-files diary and add two entries in
 * SetUp. They then run SQLOutputToTextFile into a temporary folder and read the files back. These
 * cases cover several statements in one text, empty results, a listing larger than one write
 * piece, failures that leave the destination as it was, and changes the statement itself makes.
 */
#include "core/entry_text_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/sql_write.h"
#include "core/testing/stored_files_diary.h"

namespace quorvane {
namespace {

using testing::StoredFilesDiary;

// One result row: column names with values (nullptr for NULL).
struct Row {
  // Kept parallel: the helper passes the size of names as the column count and reads values by the
  // same index.
  std::vector<const char*> names;
  std::vector<const char*> values;
};

// Builds a fresh template for each call; with no names given, properties follow the object's own
// key order.
std::string Expand(const std::string& text, const Row& row,
                   std::vector<std::string> property_names = {}) {
  const RowTemplate row_template(text, std::move(property_names));
  return row_template.Expand(static_cast<int>(row.names.size()), row.values.data(),
                             row.names.data());
}

struct ExpandCase {
  const char* label;
  std::string text;
  Row row;
  std::vector<std::string> property_names;
  std::string expected;
};

TEST(RowTemplateTest, ExpandsColumnsEscapesAndPropertySections) {
  // Wraps each property line in angle brackets, so the expected texts show where every line starts
  // and ends.
  const std::string kSection = "$[property]<$name=$value>$[property end]";
  // Traces: in "$date/$date2" the column date is replaced first and turns "$date2" into "D2". A
  // "\$" becomes "\$_" before any replacement and turns back at the end. The value 3000000000 does
  // not fit 32 bits, so it takes the six-decimal form like 1.5.
  const std::vector<ExpandCase> cases = {
      {"columns replaced; one the template does not name changes nothing",
       "$date $text\n", {{"date", "text", "color"}, {"2024-05-01", "本文", "red"}}, {},
       "2024-05-01 本文\n"},
      {"NULL gives nothing; the property column is never replaced",
       "[$text|$property|$Property]", {{"text", "property"}, {nullptr, "{}"}}, {},
       "[|$property|$Property]"},
      {"a shorter name replaces inside a longer placeholder",
       "$date/$date2", {{"date", "date2"}, {"D", "E"}}, {}, "D/D2"},
      {"a backslash protects the dollar and stays", "\\$date $date",
       {{"date"}, {"D"}}, {}, "\\$date D"},
      {"listed names first, then the other keys in their order",
       "<" + kSection + ">", {{"property"}, {R"({"b":"B","a":"A","c":"C"})"}}, {"a"},
       "<<a=A><b=B><c=C>>"},
      {"a listed name the row lacks adds nothing", kSection,
       {{"property"}, {R"({"x":"1"})"}}, {"missing", "x"}, "<x=1>"},
      {"value kinds", kSection,
       {{"property"},
        {R"({"t":true,"f":false,"i":-12,"d":1.5,"big":3000000000,"s":"文字","n":null,"l":[1]})"}},
       {},
       "<t=1><f=0><i=-12><d=1.500000><big=3000000000.000000><s=文字><n=><l=>"},
      {"a NULL property column writes the body once, unexpanded", "a" + kSection + "b",
       {{"property"}, {nullptr}}, {}, "a<$name=$value>b"},
      {"a JSON array writes the body once, unexpanded", kSection,
       {{"property"}, {R"([{"name":"x"}])"}}, {}, "<$name=$value>"},
      {"text that is not JSON writes the body once", kSection, {{"property"}, {"{oops"}}, {},
       "<$name=$value>"},
      {"the property column matches in any letter case", kSection,
       {{"PROPERTY"}, {R"({"k":"v"})"}}, {}, "<k=v>"},
      {"an end marker with two spaces removes the section but keeps the markers",
       "a$[property]<$name>$[property  end]b", {{"property"}, {R"({"k":"v"})"}}, {},
       "a$[property]$[property end]b"},
      {"an end marker on a new line does the same", "$[property]x$[property\nend]",
       {{"property"}, {R"({"k":"v"})"}}, {}, "$[property]$[property end]"},
      {"a body holding [ is no section; its placeholders are columns",
       "$[property][$date]$[property end]", {{"date", "property"}, {"D", R"({"k":"v"})"}}, {},
       "$[property][D]$[property end]"},
      {"every section gets the one section text", kSection + "|" + kSection,
       {{"property"}, {R"({"k":"v"})"}}, {}, "<k=v>|<k=v>"},
      {"an empty object gives an empty section", "[" + kSection + "]",
       {{"property"}, {"{}"}}, {}, "[]"},
      {"a column named name does not reach the section body",
       "$name:" + kSection, {{"name", "property"}, {"N", R"({"k":"v"})"}}, {}, "N:<k=v>"},
  };
  // An end marker with two blanks or a line break does not count when the body is looked for,
  // since that search wants the exact marker. The collapse accepts it, though, so the markers
  // remain with nothing between them.
  for (const ExpandCase& test : cases) {
    SCOPED_TRACE(test.label);
    EXPECT_EQ(Expand(test.text, test.row, test.property_names), test.expected);
  }
}

TEST(RowTemplateTest, LongTemplatesAreScannedWithoutRecursion) {
  // Two million body characters and one property whose line has no placeholders, so the section is
  // the body alone.
  std::string text = "$[property]";
  text.append(2'000'000, 'x');
  text += "$[property end]";
  EXPECT_EQ(Expand(text, {{"property"}, {R"({"k":"v"})"}}), std::string(2'000'000, 'x'));
  // A thousand starts and no end: each start's next "[" opens the following start, which is no end
  // marker, and the last finds no "[", so the text returns unchanged.
  std::string unclosed(1'000'000, '$');
  for (int i = 0; i < 1000; ++i) unclosed += "$[property]";
  EXPECT_EQ(Expand(unclosed, {{"property"}, {"{}"}}), unclosed);
}

TEST(PropertyNamesTest, NamesOfObjectsInOrderEachOnce) {
  const auto list = nlohmann::json::parse(
      R"([{"name":"b","alias":"B"},7,{"name":"a"},{"name":"b","alias":"again"},{"alias":"x"}])");
  // The 7 is skipped, the second b is dropped, and the object without a name adds an empty name.
  EXPECT_EQ(PropertyNamesFromList(list), (std::vector<std::string>{"b", "a", ""}));
  // An object and a JSON null are not arrays, so both give no names.
  EXPECT_TRUE(PropertyNamesFromList(nlohmann::json::object()).empty());
  EXPECT_TRUE(PropertyNamesFromList(nlohmann::json()).empty());
}

// The statement a page would use: the property array of an entry folded into
// one object of name and value.
constexpr const char* kListingStatement =
    "SELECT date, text, user, (SELECT json_group_object(json_extract(value, '$.name'), "
    "json_extract(value, '$.value')) FROM json_each(logs.property)) AS property "
    "FROM logs ORDER BY date;";

// The parameter goes to StoredFilesDiary; the suite names an empty one Plain and any other
// Encrypted.
class EntryTextOutputTest : public ::testing::TestWithParam<std::u16string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(diary_.created());
    // The second entry has a NULL property and a text holding a backslash before a dollar, which
    // the listing must write as stored.
    ASSERT_TRUE(SQLExeStatement(
        core_, diary_.path(),
        {{"INSERT INTO logs(date, guid, user, text, property) VALUES(?, ?, ?, ?, ?);",
          {std::string("2024-05-01 21:30:00"), std::string("{g1}"), std::string("花子"),
           std::string("今日は晴れ。"),
           std::string(R"([{"name":"天気","value":"晴れ"},{"name":"気温","value":23},)"
                       R"({"name":"散歩","value":true}])")}},
         {"INSERT INTO logs(date, guid, user, text, property) VALUES(?, ?, ?, ?, ?);",
          {std::string("2024-05-02 08:00:00"), std::string("{g2}"), std::string("花子"),
           std::string("雨。\\$text は残る"), nullptr}}},
        true));
  }

  bool Output(const std::string& statement, const std::string& destination,
              const std::string& row_template, const nlohmann::json& names) {
    return SQLOutputToTextFile(core_, diary_.path(), statement, Utf8ToWide(destination),
                               row_template, names);
  }

  ScopedTempDir folder_;
  AppCore core_;
  // Members are built in declaration order, so the folder and core exist before diary_, which is
  // given both.
  StoredFilesDiary diary_{core_, folder_, GetParam()};
};

TEST_P(EntryTextOutputTest, ListsJapaneseEntriesWithTheirPropertiesAfterAByteOrderMark) {
  const std::string destination = folder_ / "listing/日記.txt";
  // Only 気温 is listed, so its line comes first and the other properties follow in the object's key
  // order.
  const auto names = nlohmann::json::parse(R"([{"name":"気温","alias":"temperature"}])");
  ASSERT_TRUE(Output(kListingStatement, destination,
                     "■ $date ($user)\n$text\n$[property]・$name: $value\n$[property end]\n",
                     names));
  // The second text keeps its backslash and dollar: no later placeholder and no "\$_" occur in
  // that value.
  EXPECT_EQ(ScopedTempDir::ReadFile(destination),
            "\xEF\xBB\xBF"
            "■ 2024-05-01 21:30:00 (花子)\n今日は晴れ。\n"
            "・気温: 23\n・天気: 晴れ\n・散歩: 1\n\n"
            // An entry without properties folds to an empty object.
            "■ 2024-05-02 08:00:00 (花子)\n雨。\\$text は残る\n\n");
}

TEST_P(EntryTextOutputTest, EveryStatementOfTheTextDeliversItsRows) {
  const std::string destination = folder_ / "two.txt";
  // sqlite3_exec runs each statement of the text in turn and hands every row to the same callback,
  // so both result sets appear in order.
  ASSERT_TRUE(Output("SELECT guid FROM logs ORDER BY date; SELECT 'end' AS guid;", destination,
                     "$guid;", nlohmann::json()));
  EXPECT_EQ(ScopedTempDir::ReadFile(destination), "\xEF\xBB\xBF{g1};{g2};end;");
}

TEST_P(EntryTextOutputTest, NoRowsGiveTheMarkAlone) {
  const std::string destination = folder_ / "empty.txt";
  ASSERT_TRUE(Output("SELECT guid FROM logs WHERE 0;", destination, "$guid", nlohmann::json()));
  // With no rows the callback never runs, yet the byte-order mark was written on opening.
  EXPECT_EQ(ScopedTempDir::ReadFile(destination), "\xEF\xBB\xBF");
}

TEST_P(EntryTextOutputTest, ManyRowsAreAllWritten) {
  std::vector<SqlStatementObject> inserts;
  for (int i = 0; i < 3000; ++i) {
    // Each row is about 40 bytes and the listing over 100 KB, past the 64 KB piece, so rows are
    // written before the final flush too.
    inserts.push_back({"INSERT INTO logs(date, text) VALUES(?, ?);",
                       {std::string("2030-01-01 00:00:00"), "行" + std::to_string(i)}});
  }
  ASSERT_TRUE(SQLExeStatement(core_, diary_.path(), inserts, true));
  const std::string destination = folder_ / "many.txt";
  ASSERT_TRUE(Output("SELECT text FROM logs WHERE date LIKE '2030%' ORDER BY rowid;", destination,
                     "$text ................................\n", nlohmann::json()));
  std::string expected = "\xEF\xBB\xBF";
  for (int i = 0; i < 3000; ++i) {
    expected += "行" + std::to_string(i) + " ................................\n";
  }
  // EXPECT_TRUE on == keeps a mismatch from printing both large texts.
  EXPECT_TRUE(ScopedTempDir::ReadFile(destination) == expected);
}

TEST_P(EntryTextOutputTest, FailuresLeaveAnExistingFileAsItWas) {
  const std::string destination = folder_.WriteFile("kept.txt", "previous listing");
  // The second statement fails after the first delivered rows, so the call returns false before
  // committing the output and the old file keeps its text.
  EXPECT_FALSE(Output("SELECT guid FROM logs; SELECT nonsense FROM nowhere;", destination,
                      "$guid", nlohmann::json()));
  EXPECT_EQ(ScopedTempDir::ReadFile(destination), "previous listing");
  EXPECT_FALSE(SQLOutputToTextFile(core_, u"/not/open.db", "SELECT 1;", Utf8ToWide(destination),
                                   "x", nlohmann::json()));
  EXPECT_EQ(ScopedTempDir::ReadFile(destination), "previous listing");

  const std::string missing = folder_ / "never.txt";
  // A failed run to a new name leaves no file behind.
  EXPECT_FALSE(Output("SELECT nonsense;", missing, "x", nlohmann::json()));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_P(EntryTextOutputTest, AFolderPathMakesTheFoldersAndThenFails) {
  const std::string destination = folder_ / "made/here/";
  // A trailing slash names a folder: the parent-only creation makes made/here, opening it as a
  // file then fails, and nothing is written inside.
  EXPECT_FALSE(Output("SELECT 1;", destination, "x", nlohmann::json()));
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "made/here"));
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "made/here"));
}

TEST_P(EntryTextOutputTest, WhatTheStatementChangedIsCommitted) {
  const std::string destination = folder_ / "changed.txt";
  // The UPDATE and SELECT share one transaction, so the SELECT already sees blue and the commit
  // keeps the change.
  ASSERT_TRUE(Output("UPDATE logs SET color = 'blue'; SELECT color FROM logs;", destination,
                     "$color,", nlohmann::json()));
  EXPECT_EQ(ScopedTempDir::ReadFile(destination), "\xEF\xBB\xBF" "blue,blue,");
  // Seen from outside: the plain file shows the change, the encrypted one nothing readable.
  const std::string outside =
      testing::SqliteShell(diary_.file(), "SELECT count(*) FROM logs WHERE color='blue';");
  if (GetParam().empty()) {
    EXPECT_EQ(outside, "2");
  } else {
    EXPECT_NE(outside, "2");
  }
}

// Each test runs twice, with an empty parameter and with "pass word", named Plain and Encrypted.
INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, EntryTextOutputTest,
                         ::testing::Values(std::u16string(), std::u16string(u"pass word")),
                         [](const ::testing::TestParamInfo<std::u16string>& param_info) {
                           return param_info.param.empty() ? "Plain" : "Encrypted";
                         });

}  // namespace
}  // namespace quorvane
