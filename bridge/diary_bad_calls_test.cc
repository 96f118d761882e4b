// Every diary function and entry launcher, called from script with a wrong
// argument count or a value of the wrong kind in each place, answers its
// bad-call value, raises nothing and does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/app_function_table.h"
#include "bridge/testing/diary_script_fixture.h"

namespace quorvane {
namespace {

// A value of each kind and the signature letters it satisfies.
struct Sample {
  std::string_view script;
  std::string_view passes;
};

constexpr Sample kSamples[] = {
    {"undefined", "*B"},
    {"null", "*B"},
    {"1.5", "d*B"},
    {"7", "iud*B"},
    {"2147483648", "ud*B"},
    {"'text'", "s*B"},
    {"true", "b*B"},
    {"[]", "aoDL*B"},
    {"({})", "o*B"},
    {"(function () {})", "o*B"},
    {"Symbol('s')", "*B"},
    // Reading it would run page script; a bad call never gets that far.
    {"new Proxy({}, {get: function () { throw new Error('read'); }})", "o*B"},
};

// A well-formed value of a kind; names a path in the test folder, so that
// work done by mistake shows up as a file.
std::string GoodValue(char kind) {
  switch (kind) {
    case 's':
      return "dir + 'bad.db'";
    case 'i':
      return "1000";
    case 'u':
      return "1";
    case 'd':
      return "1";
    case 'b':
      return "true";
    case 'a':
      return "[]";
    case 'o':
      return "({date: '2024-01-01'})";
    case 'D':
      return "[{file: dir + 'bad.db', cipher: '', userName: ''}]";
    case 'L':
      return "['x']";
    default:
      return "null";
  }
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const std::string& argument : arguments) joined += (joined.empty() ? "" : ", ") + argument;
  return joined;
}

std::string ScriptOf(const PageValue& value) {
  switch (value.type()) {
    case PageValue::Type::kBool:
      return value.GetBool() ? "true" : "false";
    case PageValue::Type::kNumber:
      return std::to_string(value.GetInt());
    case PageValue::Type::kNull:
      return "null";
    default:
      return "undefined";
  }
}

constexpr std::string_view kRows[] = {"App_ConvertDatabaseTextSpace1_11",
                                      "App_SQLClose",
                                      "App_SQLCreate",
                                      "App_SQLEnumData",
                                      "App_SQLExeStatement",
                                      "App_SQLGetCount",
                                      "App_SQLGetData",
                                      "App_SQLGetNextDate",
                                      "App_SQLIsGUIDExists",
                                      "App_SQLIsLocked",
                                      "App_SQLIsRightPassword",
                                      "App_SQLIsThereCountedData",
                                      "App_SQLOpen",
                                      "App_SQLSelect",
                                      "App_SQLSelectFirstAppear",
                                      "App_SQLSetPassword",
                                      "App_SQLDeleteArticle",
                                      "App_SQLGetExistFileGUIDList",
                                      "App_SQLOutputToTextFile",
                                      "App_SQLRenameUserName",
                                      "App_SQLSaveAttachToFile",
                                      "App_SQLSaveState",
                                      "App_SQLWriteArticle",
                                      "App_BeginWriteArticle",
                                      "App_BeginLoadLog",
                                      "App_BeginLoadImage",
                                      "App_BeginSaveAttach",
                                      "App_BeginLoadTextFile"};

class DiaryBadCallTest : public testing::DiaryScriptTest {};

TEST_F(DiaryBadCallTest, EveryRowAnswersItsBadCallValueAndDoesNothing) {
  for (std::string_view name : kRows) {
    const AppFunctionEntry* entry = FindAppFunction(name);
    ASSERT_NE(entry, nullptr) << name;
    ASSERT_NE(entry->handler, nullptr) << name;
    const std::string expected = ScriptOf(BadCallValue(*entry));
    const std::vector<std::string_view> forms = SignatureForms(entry->signature);
    std::vector<std::size_t> counts;
    for (std::string_view form : forms) counts.push_back(form.size());

    for (std::string_view form : forms) {
      std::vector<std::string> good;
      for (char kind : form) good.push_back(GoodValue(kind));
      // One argument more and one fewer, unless that count is another form's.
      for (std::size_t count : {form.size() + 1, form.size() - 1}) {
        if (form.empty() || std::find(counts.begin(), counts.end(), count) != counts.end())
          continue;
        std::vector<std::string> arguments = good;
        arguments.resize(count, "'extra'");
        const std::string call = std::string(name) + "(" + JoinArguments(arguments) + ")";
        EXPECT_EQ(Run(call), expected) << call;
      }
      // Each place given each value its kind does not accept.
      for (std::size_t place = 0; place < form.size(); ++place) {
        for (const Sample& sample : kSamples) {
          if (sample.passes.find(form[place]) != std::string_view::npos) continue;
          std::vector<std::string> arguments = good;
          arguments[place] = std::string(sample.script);
          const std::string call = std::string(name) + "(" + JoinArguments(arguments) + ")";
          EXPECT_EQ(Run(call), expected) << call;
        }
      }
    }
  }
  EXPECT_EQ(core().CountOpenDatabases(), 0u);
  EXPECT_EQ(Run("App_GetTaskCount()"), "0");
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path())) << "a bad call wrote a file";
}

// Nothing is tested of the shutdown's arguments; it keeps the engine while a
// diary of the process is open.
TEST_F(DiaryBadCallTest, ShutdownIgnoresItsArgumentsAndSparesOpenDiaries) {
  ASSERT_EQ(Run("App_SQLCreate(diary, '', schema, true, 1000)"), "true");
  EXPECT_EQ(Run("App_SQLShutdown(1, 'two', {})"), "undefined");
  EXPECT_EQ(Run("App_SQLGetCount(diary, 'SELECT COUNT(*) FROM settings')"), "1");
}

}  // namespace
}  // namespace quorvane
