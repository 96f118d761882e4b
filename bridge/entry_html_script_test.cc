// The entry HTML and calendar functions from real JavaScript: bad calls, the
// whole and the sliced markup, the remembered state that every page context
// of the process shares, and the vocabulary replaced while slicing.
#include <gtest/gtest.h>

#include <string>

#include "bridge/testing/script_install.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

// Helpers every test context defines: the characters of a text, GUIDs
// masked, and a whole sliced run joined.
constexpr char kHelpers[] = R"JS(
  var chars = s => Array.from(s);
  var mask = html => html.replace(/<span id='[^']*'/g, "<span id='G'");
  var sliceAll = (y, m, d, id, budget) => {
    var html = '', start = 0, group = 0, calls = 0, r;
    do {
      r = App_ReplaceHTML3(y, m, d, id, start, group, budget);
      html += r.html; start = r.startIndex; group = r.groupIndex; ++calls;
    } while (r.remainingLength > 0 && calls < 100000);
    return {html: html, calls: calls, group: group};
  };
  var span = (group, y, m, d) => "<span id='G' data-Velmora-popup-on-hover='1' " +
      "data-Velmora-popup-id='P' data-Velmora-popup-group='" + group +
      "' data-Velmora-popup-year='" + y + "' data-Velmora-popup-month='" + m +
      "' data-Velmora-popup-day='" + d + "'>";
)JS";

class EntryHtmlScriptTest : public ::testing::Test {
 protected:
  EntryHtmlScriptTest() {
    for (JscTestContext* context : {&page_, &popup_}) {
      InstallPageBridge(context->get(), nullptr);
      context->Evaluate(kHelpers);
    }
    page_.Evaluate("App_ReleaseReplaceHTML3()");
  }
  ~EntryHtmlScriptTest() override { page_.Evaluate("App_ReleaseReplaceHTML3()"); }

  std::string Eval(const std::string& code) { return page_.Evaluate(code); }
  std::string EvalJson(const std::string& code) { return page_.EvaluateJson(code); }

  JscTestContext page_;
  JscTestContext popup_;
};

TEST_F(EntryHtmlScriptTest, BadCallsAnswerUndefined) {
  const char* calls[] = {
      "App_GetPlainText()",
      "App_GetPlainText('abc')",
      "App_GetPlainText(['a'], 1)",
      "App_ReplaceHTML(chars('3日前'), 2024, 5, 15, 'P', {})",
      "App_ReplaceHTML('3日前', 2024, 5, 15, 'P', {}, {})",
      "App_ReplaceHTML(chars('3日前'), 2024.5, 5, 15, 'P', {}, {})",
      "App_ReplaceHTML(chars('3日前'), 2024, 5, 15, 7, {}, {})",
      "App_ReplaceHTML(chars('3日前'), 2024, 5, 15, 'P', 1, {})",
      "App_ReplaceWord(chars('abc'), 2024, 5, 15, 'P')",
      "App_ReplaceWord(chars('abc'), 2024, 5, 15, 'P', 'abc')",
      "App_ReplaceWord(chars('abc'), '2024', 5, 15, 'P', [['a']])",
      "App_ReplaceHTML3(2024, 5, 15, 'P', 0, 0)",
      "App_ReplaceHTML3(2024, 5, 15, 'P', 0, 0, 2**31)",
      "App_ReplaceHTML3(2024, 5, 15, null, 0, 0, 10)",
      "App_SetAnniversary()",
      "App_SetAnniversary({})",
      "App_SetDateRelative('x')",
      "App_SetDateRelative([], [])",
      "App_RememberReplaceHTML3(chars('abc'))",
      "App_ReleaseReplaceHTML3(1, 2)",
  };
  for (const char* call : calls) EXPECT_EQ(EvalJson(call), "undefined") << call;
}

TEST_F(EntryHtmlScriptTest, PlainTextAndWholeMarkup) {
  EXPECT_EQ(Eval("App_GetPlainText(['a', 1, '<', 'b', '>', {}, 'c'])"), "ac");
  EXPECT_EQ(EvalJson("App_ReplaceHTML(chars('<b>no dates</b>'), 2024, 5, 15, 'P', {}, [])"),
            R"({"html":"<b>no dates</b>","tag":[]})");
  EXPECT_EQ(Eval("var r = App_ReplaceHTML(chars('3日前 #旅 #旅 #x'), 2024, 5, 15, 'P', {}, {});"
                 "mask(r.html) === span(0, 2024, 5, 12) + '3日前</span> <a href=\"#旅\">#旅</a> "
                 "<a href=\"#旅\">#旅</a> <a href=\"#x\">#x</a>' && r.tag.join()"),
            "旅,x");
  EXPECT_EQ(Eval("mask(App_ReplaceWord(chars('ROCK\\'N roll'), 1, 2, 3, 'P', "
                 "[5, ['r','o','c','k','\\'','n']]))"),
            "<span id='G' data-Velmora-popup-on-hover='1' data-Velmora-popup-id='P' "
            "data-Velmora-popup-group='word-0' data-Velmora-popup-year='1' "
            "data-Velmora-popup-month='2' data-Velmora-popup-day='3' "
            "data-Velmora-popup-is-keyword='1' data-Velmora-popup-keyword='rock\\&#39;n'>"
            "ROCK'N</span> roll");
}

TEST_F(EntryHtmlScriptTest, RememberSliceRelease) {
  // Nothing remembered: empty html, the position as passed.
  EXPECT_EQ(EvalJson("App_ReplaceHTML3(2024, 5, 15, 'P', 3, 4, 10)"),
            R"({"html":"","startIndex":3,"remainingLength":0,"groupIndex":4})");

  Eval(
      "var text = '今日は3<b>日</b>前の話 ttp://a #x <i>2024/5/3</i> 5月3日';"
      "var whole = mask(App_ReplaceHTML(chars(text), 2024, 5, 15, 'P', {}, {}).html);");
  EXPECT_EQ(EvalJson("App_RememberReplaceHTML3(chars(text))"), "undefined");
  EXPECT_EQ(Eval("var a = sliceAll(2024, 5, 15, 'P', 0);"
                 "mask(a.html) === whole && a.calls > 10 && a.group"),
            "3");
  EXPECT_EQ(Eval("var b = sliceAll(2024, 5, 15, 'P', -1);"
                 "mask(b.html) === whole && b.calls"),
            "1");
  // Past the end or negative: empty html, nothing left.
  EXPECT_EQ(EvalJson("App_ReplaceHTML3(2024, 5, 15, 'P', 1000, 2, 0)"),
            R"({"html":"","startIndex":1000,"remainingLength":0,"groupIndex":2})");
  EXPECT_EQ(EvalJson("App_ReplaceHTML3(2024, 5, 15, 'P', -5, 2, 0)"),
            R"({"html":"","startIndex":-5,"remainingLength":0,"groupIndex":2})");
  // One step with budget 0.
  EXPECT_EQ(EvalJson("App_ReplaceHTML3(2024, 5, 15, 'P', 0, 0, 0)"),
            R"({"html":"今","startIndex":1,"remainingLength":46,"groupIndex":0})");

  // Remembering again without an array keeps the text.
  Eval("App_RememberReplaceHTML3(); App_RememberReplaceHTML3(1, 2)");
  EXPECT_EQ(Eval("mask(sliceAll(2024, 5, 15, 'P', 100).html) === whole"), "true");

  Eval("App_ReleaseReplaceHTML3()");
  EXPECT_EQ(EvalJson("App_ReplaceHTML3(2024, 5, 15, 'P', 0, 0, 10)"),
            R"({"html":"","startIndex":0,"remainingLength":0,"groupIndex":0})");
}

TEST_F(EntryHtmlScriptTest, ContextsShareTheRememberedText) {
  Eval("App_RememberReplaceHTML3(chars('page 3日前'))");
  popup_.Evaluate("App_RememberReplaceHTML3(chars('popup'))");
  EXPECT_EQ(Eval("sliceAll(2024, 5, 15, 'P', 100).html"), "popup");
  EXPECT_EQ(popup_.Evaluate("sliceAll(2024, 5, 15, 'P', 100).html"), "popup");
  popup_.Evaluate("App_ReleaseReplaceHTML3()");
  EXPECT_EQ(Eval("App_ReplaceHTML3(2024, 5, 15, 'P', 0, 0, 10).html"), "");
}

// The records remembered with their forms stay together: a vocabulary
// replaced after remembering, or slices asked from a context without one,
// still resolve the remembered words as they were.
TEST_F(EntryHtmlScriptTest, VocabularyReplacedWhileSlicing) {
  Eval(
      "App_SetDateRelative([{name: 'a', keyword: ['アシタ'], offset: 'relative', day: 1},"
      "                     {name: 'b', keyword: ['アサッテ'], offset: 'relative', day: 2}]);"
      "App_SetAnniversary([{name: 'x', available: true, keyword: ['記念日'],"
      "                     enactment: [{month: 7, day: 1}]}]);"
      "App_RememberReplaceHTML3(chars('あさってと記念日'))");
  const std::string expected =
      "\"" +
      std::string(
          "<span id='G' data-Velmora-popup-on-hover='1' "
          "data-Velmora-popup-id='P' data-Velmora-popup-group='0' data-Velmora-popup-year='2024' "
          "data-Velmora-popup-month='5' data-Velmora-popup-day='17'>あさって</span>と"
          "<span id='G' data-Velmora-popup-on-hover='1' data-Velmora-popup-id='P' "
          "data-Velmora-popup-group='1' data-Velmora-popup-year='2024' "
          "data-Velmora-popup-month='7' data-Velmora-popup-day='1'>記念日</span>") +
      "\"";
  EXPECT_EQ(EvalJson("mask(sliceAll(2024, 5, 15, 'P', 0).html)"), expected);
  // Set clears before it fills: one record is left, and a missing second one
  // is never paired with the remembered forms.
  Eval(
      "App_SetDateRelative([{name: 'c', keyword: ['キョウ'], offset: 'relative', day: 0}]);"
      "App_SetAnniversary([])");
  EXPECT_EQ(EvalJson("mask(sliceAll(2024, 5, 15, 'P', 0).html)"), expected);
  EXPECT_EQ(popup_.EvaluateJson("mask(sliceAll(2024, 5, 15, 'P', 0).html)"), expected);
  // The whole markup reads the context's current vocabulary.
  EXPECT_EQ(Eval("App_ReplaceHTML(chars('あさってと記念日'), 2024, 5, 15, 'P', {}, {}).html"),
            "あさってと記念日");
  // Remembering again takes the new vocabulary.
  Eval("App_RememberReplaceHTML3()");
  EXPECT_EQ(Eval("sliceAll(2024, 5, 15, 'P', 0).html"), "あさってと記念日");
}

}  // namespace
}  // namespace quorvane
