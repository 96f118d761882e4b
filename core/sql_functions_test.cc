#include "core/sql_functions.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

// Evaluates one scalar expression on a connection with the functions
// registered; "NULL" for an SQL NULL.
class SqlFunctionsTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_EQ(RegisterSqlFunctions(db_), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(db_); }

  std::string Eval(const std::string& expression) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT " + expression;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      return "<prepare failed>";
    }
    std::string result = "<no row>";
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      result = text == nullptr ? "NULL" : text;
    }
    sqlite3_finalize(stmt);
    return result;
  }

  int Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }

  // Column 0 of every row of `sql`; "NULL" for an SQL NULL.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return {"<prepare>"};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      values.push_back(text == nullptr ? "NULL" : text);
    }
    sqlite3_finalize(stmt);
    return values;
  }

 private:
  sqlite3* db_ = nullptr;
};

struct Case {
  const char* expression;
  const char* expected;
};

void ExpectCases(SqlFunctionsTest* test, const Case* begin, const Case* end,
                 std::string (SqlFunctionsTest::*eval)(const std::string&)) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ((test->*eval)(c->expression), c->expected) << c->expression;
  }
}

TEST_F(SqlFunctionsTest, RegexpAnchorsCaseAndBadInput) {
  const Case cases[] = {
      {"REGEXP('^abc', 'abcdef')", "1"},
      {"REGEXP('def$', 'abcdef')", "1"},
      {"REGEXP('^def', 'abcdef')", "0"},
      {"REGEXPi('ABC', 'xabcx')", "1"},
      {"REGEXP('ABC', 'xabcx')", "0"},
      {"REGEXP('a|z', 'xyz')", "1"},
      {"REGEXP('(', 'abc')", "0"},
      {"REGEXP(NULL, 'abc')", "NULL"},
      {"REGEXP('1', 1)", "NULL"},
      {"REGEXP('a', x'61')", "NULL"},
      // SQLite's operator passes the pattern first.
      {"'abcdef' REGEXP 'c.e'", "1"},
      // The text ends at its first NUL for the engines.
      {"REGEXP('abc', 'x' || char(0) || 'abc')", "0"},
      {"REGEXP('x', 'x' || char(0) || 'abc')", "1"},
      // TRE's own syntax, which the faster matcher lacks, is TRE's.
      {"REGEXP('\\d+ days', 'in 12 days')", "1"},
      {"REGEXP('(?i)ABC', 'xabcx')", "1"},
      {"REGEXP('a+?b', 'xb')", "0"},
      // Answered as POSIX reads them, where TRE does not.
      {"REGEXP('[^a-bb-c]', 'c')", "0"},
      {"REGEXP('[^a-bb-c]', 'd')", "1"},
      {"REGEXP('(ab{0}|c){2}', 'a')", "0"},
      {"REGEXP('(ab{0}|c){2}', 'ca')", "1"},
      {"REGEXPi('(AB{0}|C){2}', 'a')", "0"},
  };
  ExpectCases(this, std::begin(cases), std::end(cases), &SqlFunctionsTest::Eval);
}

// A repeat after a group of alternatives of unequal length, where a JIT
// start-up optimization of the PCRE2 this platform ships answers "no match".
TEST_F(SqlFunctionsTest, RegexpMatchesAfterAlternativesOfUnequalLength) {
  const Case cases[] = {
      {"REGEXP('(a.|a)y*x', 'ax')", "1"},
      {"REGEXP('(.|)x*x', 'xy')", "1"},
      {"REGEXP('((.|).*)b{1,2}', 'bx')", "1"},
      {"REGEXP('(a[^z]|a)y*x', 'ax')", "1"},
      {"REGEXPi('(A.|A)Y*X', 'ax')", "1"},
      {"REGEXP('(a|)(b|y*a)', 'a')", "1"},
      {"REGEXP('(a.|a)y*x', 'azzx')", "0"},
      {"REGEXP('(.|)x*x', 'yy')", "0"},
  };
  ExpectCases(this, std::begin(cases), std::end(cases), &SqlFunctionsTest::Eval);
}

// Anchors inside a pattern, answered as the C library answers them (it
// lets such an anchor match beside a newline); TRE missed the empty match
// of the first two, and took no anchor beside a newline.
TEST_F(SqlFunctionsTest, RegexpAnchorsInsideAPatternAsTheCLibrary) {
  const Case cases[] = {
      {"REGEXP('^$|a*', 'z')", "1"},
      {"REGEXP('$^||', '0x')", "1"},
      {"REGEXP('(^|,)a', 'b,a')", "1"},
      {"REGEXP('(^|,)a', 'ba')", "0"},
      {"REGEXP('a$|b', 'xa')", "1"},
      {"REGEXP('(a|^)b', 'cb')", "0"},
      {"REGEXPi('(A|^)B', 'b')", "1"},
      {"REGEXP('x(^|$)y', 'xy')", "0"},
      {"REGEXP('.^', 'x' || char(10) || 'y')", "1"},
      {"REGEXP('x$.', 'x' || char(10) || 'y')", "1"},
  };
  ExpectCases(this, std::begin(cases), std::end(cases), &SqlFunctionsTest::Eval);
}

TEST_F(SqlFunctionsTest, RegexpMatchesJapaneseTextByteByByte) {
  const Case cases[] = {
      {"REGEXP('日記', '今日の日記です')", "1"},
      {"REGEXP('^今日', '今日の日記です')", "1"},
      {"REGEXP('日記$', '今日の日記')", "1"},
      {"REGEXP('天気', '今日の日記です')", "0"},
      {"REGEXP('(晴れ|雨)の日', '雨の日')", "1"},
      // One kanji is three UTF-8 bytes: a dot matches one byte.
      {"REGEXP('^...$', '日')", "1"},
      {"REGEXP('^.$', '日')", "0"},
      // Case folding covers ASCII letters only.
      {"REGEXPi('ＡＢＣ', 'ａｂｃ')", "0"},
  };
  ExpectCases(this, std::begin(cases), std::end(cases), &SqlFunctionsTest::Eval);
}

TEST_F(SqlFunctionsTest, RegexpStaysByteWiseUnderAUtf8ProcessLocale) {
  const char* previous = setlocale(LC_ALL, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (setlocale(LC_ALL, "C.UTF-8") == nullptr && setlocale(LC_ALL, "ja_JP.UTF-8") == nullptr) {
    GTEST_SKIP() << "no UTF-8 locale installed";
  }
  EXPECT_EQ(Eval("REGEXP('^...$', '日')"), "1");
  EXPECT_EQ(Eval("REGEXP('^.$', '日')"), "0");
  setlocale(LC_ALL, saved.c_str());
}

TEST_F(SqlFunctionsTest, FuzzySearchesTheNormalisedTextWithTheNeedleAsGiven) {
  const Case cases[] = {
      {"FUZZY('', 'anything')", "1"},
      {"FUZZY('', '')", "1"},
      {"FUZZY('Ａ', '')", "0"},
      // The text is normalised: ASCII to upper-case full width, hiragana to
      // katakana, half-width katakana to full width with the marks merged.
      {"FUZZY('ＡＢＣ', 'xabcx')", "1"},
      {"FUZZY('abc', 'xabcx')", "0"},
      {"FUZZY('ヒラガナ', 'ひらがなです')", "1"},
      {"FUZZY('ひらがな', 'ひらがなです')", "0"},
      {"FUZZY('ガギ', 'ｶﾞｷﾞ')", "1"},
      {"FUZZY('ｶﾞ', 'ｶﾞｷﾞ')", "0"},
      {"FUZZY(NULL, 'abc')", "NULL"},
      {"FUZZY('a', 12)", "NULL"},
  };
  ExpectCases(this, std::begin(cases), std::end(cases), &SqlFunctionsTest::Eval);
}

TEST_F(SqlFunctionsTest, CharacterLengthCountsCodePointsWithoutJoinersAndSelectors) {
  const Case cases[] = {
      {"CHARACTER_LENGTH('')", "0"},
      {"CHARACTER_LENGTH('abc')", "3"},
      {"CHARACTER_LENGTH('日記')", "2"},
      {"CHARACTER_LENGTH('😀')", "1"},
      {"CHARACTER_LENGTH(char(0x2764, 0xFE0F))", "1"},
      // man, ZWJ, woman, ZWJ, girl
      {"CHARACTER_LENGTH(char(0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467))", "3"},
      {"CHARACTER_LENGTH(NULL)", "NULL"},
      {"CHARACTER_LENGTH(5)", "NULL"},
  };
  ExpectCases(this, std::begin(cases), std::end(cases), &SqlFunctionsTest::Eval);
}

// A statement keeps a constant pattern compiled across its rows; a pattern
// that changes from row to row, a second call with another constant and the
// other case mode each get their own compiled pattern, so every row's answer
// is the one a fresh compile gives.
TEST_F(SqlFunctionsTest, PatternsKeptPerStatementAnswerEveryRowAsAFreshCompile) {
  ASSERT_EQ(Exec("CREATE TABLE t(n INTEGER, pattern TEXT, body TEXT);"
                 "INSERT INTO t VALUES (1, '^ab', 'abc'), (2, 'X$', 'aax'), (3, '(', 'abc'),"
                 " (4, 'b+c', 'ABBC'), (5, NULL, 'abc'), (6, '^ab', 'zab'), (7, 'x', NULL);"),
            SQLITE_OK);
  EXPECT_EQ(
      Column("SELECT REGEXP('b', body) || REGEXP('^a', body) || REGEXPi('B', body) || "
             "ifnull(REGEXP(pattern, body), 'N') || ifnull(REGEXPi(pattern, body), 'N') "
             "FROM t ORDER BY n"),
      (std::vector<std::string>{"11111", "01001", "11100", "00101", "111NN", "10100", "NULL"}));
  // The operator form with a bad constant pattern matches no row.
  EXPECT_EQ(Column("SELECT count(*) FROM t WHERE body REGEXP '('"), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("SELECT group_concat(n) FROM t WHERE body REGEXP 'b'"),
            std::vector<std::string>{"1,3,5,6"});
}

// The count reads a text as the lenient UTF-32 conversion does, malformed
// bytes included.
TEST(CharacterLengthTest, CountsTheValuesOfTheLenientConversion) {
  const std::string texts[] = {
      "",
      "abc",
      "日本語",
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
      "a\x80"
      "bc",
      "\xE6\x97",
      "\xFF\xFE"
      "x",
      "\xE6"
      "a\xE6\x97\xA5",
      "\xC3",
      "\xEF\xB8\x8F!",
      "\xF4\x90\x80\x80",
      "\xC0\xAF",
  };
  for (const std::string& text : texts) {
    std::int64_t expected = 0;
    for (char32_t c : Utf8ToUtf32(text)) expected += c != U'\u200D' && c != U'\uFE0F';
    EXPECT_EQ(CharacterLength(text), expected) << ::testing::PrintToString(text);
  }
}

TEST_F(SqlFunctionsTest, CharacterLengthOfInvalidUtf8GivesAValue) {
  // A TEXT value holding a stray continuation byte and a cut-off sequence.
  const std::string result = Eval("CHARACTER_LENGTH(CAST(x'61806263E6' AS TEXT))");
  EXPECT_NE(result, "NULL");
  EXPECT_NE(result, "<no row>");
}

}  // namespace
}  // namespace quorvane
