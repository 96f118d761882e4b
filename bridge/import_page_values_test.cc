// The page's two analysis objects read from real JavaScript values: each key
// taken only with its kind, arrays counted as objects, defaults otherwise.
#include "bridge/import_page_values.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bridge/testing/diary_script_fixture.h"

namespace quorvane {
namespace {

// Uses the same key names as the page, so the expected readings can be written as page-shaped
// JSON.
ValueTree PatternTree(const AppearPattern& p) {
  return {{"regexIndex", p.regexIndex}, {"regexCapture", p.regexCapture},
          {"leftCount", p.leftCount},   {"rightCount", p.rightCount},
          {"leftText", p.leftText},     {"rightText", p.rightText}};
}

// Both records as one JSON text, for comparing with the expected reading.
PageValue ReadImportObjects(AppCall& call) {
  // Serves App_TestReadImportObjects: argument 0 is read as the dominant result and argument 1 as
  // the appearance. Both readings go back as one JSON string, and an absent best or appearance
  // shows as null.
  const DominantResult dominant = DominantResultFromPage(call.Value(0));
  ValueTree tree = {{"ok", dominant.ok}, {"reason", dominant.reason}, {"best", nullptr}};
  if (dominant.best) {
    const DominantPattern& b = *dominant.best;
    tree["best"] = {{"id", b.id},
                    {"label", b.label},
                    {"count", b.count},
                    {"coverage", b.coverage},
                    {"confidence", b.confidence},
                    {"examples", b.examples},
                    {"regexSource", b.regexSource},
                    {"groups", b.groups}};
  }
  const std::optional<TextAppears> appears = TextAppearsFromPage(call.Value(1));
  tree["appears"] = nullptr;
  if (appears) {
    tree["appears"] = {{"heading", PatternTree(appears->heading)},
                       {"date", PatternTree(appears->date)},
                       {"time", PatternTree(appears->time)}};
  }
  return PageValue::StringUtf8(tree.dump());
}

// This row exists only for these tests; the fixture installs it into its context next to the
// regular rows.
constexpr AppFunctionEntry kRows[] = {
    Local("App_TestReadImportObjects", "**", BadCall::kUndefined, &ReadImportObjects),
};

class ImportPageValuesTest : public testing::DiaryScriptTest {
 protected:
  void SetUp() override {
    DiaryScriptTest::SetUp();
    InstallExtraRows(context_.get(), handler_, kRows);
  }

  ValueTree Read(const std::string& dominant, const std::string& appears) {
    const std::string text = Run("App_TestReadImportObjects(" + dominant + ", " + appears + ")");
    // Parsed without exceptions, so unreadable text becomes a discarded value that fails the
    // comparisons instead of aborting the test.
    return ValueTree::parse(text, nullptr, false);
  }
};

// The pattern that every unread AppearPattern keeps: regexIndex -1, zero counts and empty texts.
const ValueTree kDefaultPattern = ValueTree::parse(
    R"({"regexIndex":-1,"regexCapture":"","leftCount":0,"rightCount":0,"leftText":"","rightText":""})");

// What a present best holds when none of its keys are taken.
const ValueTree kDefaultBest = ValueTree::parse(
    R"({"id":"","label":"","count":0,"coverage":0.0,"confidence":0.0,"examples":[],"regexSource":"","groups":[]})");

// The cases cover non-objects, keys of the wrong kind, a best that is not an object, arrays, a
// full object and number edge cases. In the last case 3000000000 is beyond a 32-bit int, so count
// stays 0, while confidence -0 reads as a double that compares equal to 0.0.
TEST_F(ImportPageValuesTest, DominantResultTakesEachKeyOnlyWithItsKind) {
  struct Case {
    std::string script;
    ValueTree expected;
  } cases[] = {
      {"null", {{"ok", false}, {"reason", ""}, {"best", nullptr}}},
      {"'text'", {{"ok", false}, {"reason", ""}, {"best", nullptr}}},
      {"{ok: 1, reason: 5, best: null}", {{"ok", false}, {"reason", ""}, {"best", nullptr}}},
      {"{ok: true, reason: 'no files', best: 'x'}",
       {{"ok", true}, {"reason", "no files"}, {"best", nullptr}}},
      {"{best: {}}", {{"ok", false}, {"reason", ""}, {"best", kDefaultBest}}},
      // An array is an object to the page: a present best with defaults.
      {"{best: [1, 2]}", {{"ok", false}, {"reason", ""}, {"best", kDefaultBest}}},
      {"[]", {{"ok", false}, {"reason", ""}, {"best", nullptr}}},
      {"{ok: true, reason: '', best: {id: 'YMD8', label: '\u65e5\u4ed8', count: 80, coverage: 1,"
       " confidence: 0.75, examples: ['a', 3, 'b', null], regexSource: '(x)/(y)', groups: ['Y', "
       "'M', {}]}}",
       ValueTree::parse(
           R"({"ok":true,"reason":"","best":{"id":"YMD8","label":"日付","count":80,"coverage":1.0,)"
           R"json("confidence":0.75,"examples":["a","b"],"regexSource":"(x)/(y)","groups":["Y","M"]}})json")},
      // "count" only as a whole 32-bit number; the rates as any number.
      {"{best: {count: 2.5, coverage: '1', confidence: true, examples: 'a', groups: {0: 'Y'}}}",
       {{"ok", false}, {"reason", ""}, {"best", kDefaultBest}}},
      {"{best: {count: 3000000000, coverage: 0.5, confidence: -0}}",
       ValueTree::parse(
           R"({"ok":false,"reason":"","best":{"id":"","label":"","count":0,"coverage":0.5,)"
           R"("confidence":0.0,"examples":[],"regexSource":"","groups":[]}})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The appearance is null here, so only the dominant reading varies.
    const ValueTree read = Read(c.script, "null");
    EXPECT_EQ(read["ok"], c.expected["ok"]);
    EXPECT_EQ(read["reason"], c.expected["reason"]);
    EXPECT_EQ(read["best"], c.expected["best"]);
  }
}

// Null, undefined, strings and numbers give no appearance, while {} and [] give three default
// patterns. In the last case the heading comes from the top-level keys and the date 'x' is
// ignored. The time keys hold 1.5, '3' and 9, all of the wrong kind, so time stays at its
// defaults.
TEST_F(ImportPageValuesTest, AppearanceIsPresentOnlyForAnObject) {
  // Only the keys the script sets change; leftCount and rightCount keep 0.
  const ValueTree date = ValueTree::parse(
      R"({"regexIndex":17,"regexCapture":"//","leftCount":0,"rightCount":0,"leftText":"\n","rightText":"\n"})");
  struct Case {
    std::string script;
    ValueTree expected;
  } cases[] = {
      {"null", nullptr},
      {"undefined", nullptr},
      {"'x'", nullptr},
      {"7", nullptr},
      {"{}", {{"heading", kDefaultPattern}, {"date", kDefaultPattern}, {"time", kDefaultPattern}}},
      {"[]", {{"heading", kDefaultPattern}, {"date", kDefaultPattern}, {"time", kDefaultPattern}}},
      {"{date: {regexIndex: 17, regexCapture: '//', leftText: '\\n', rightText: '\\n'}}",
       {{"heading", kDefaultPattern}, {"date", date}, {"time", kDefaultPattern}}},
      {"{regexIndex: 2, regexCapture: '\u5e74\u6708\u65e5', leftCount: 4, rightCount: 5, leftText: "
       "'a',"
       " rightText: 'b', date: 'x', time: {regexIndex: 1.5, leftCount: '3', rightText: 9}}",
       {{"heading",
         {{"regexIndex", 2},
          {"regexCapture", "年月日"},
          {"leftCount", 4},
          {"rightCount", 5},
          {"leftText", "a"},
          {"rightText", "b"}}},
        {"date", kDefaultPattern},
        {"time", kDefaultPattern}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The dominant argument is null, so only the appearance varies.
    EXPECT_EQ(Read("null", c.script)["appears"], c.expected);
  }
}

}  // namespace
}  // namespace quorvane
