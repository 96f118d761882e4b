/*
 * Tests MakeRecordLists through JscScriptContext::NewRecordLists. Lists builds RecordLists from
 * nested vectors; MadeJson makes them in a JscTestContext, stores them in the page's `made` slot
 * and returns their JSON. Cases cover Unicode and escaped texts, odd keys, empty lists,
 * alternating shapes in one context, page changes to built-ins that must never be called, and
 * inputs that must be refused.
 */
#include "platform/webkit/jsc/jsc_record_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

using Record = std::vector<std::string>;
using List = std::vector<Record>;

// Each record adds one member per key in key order, after one StartList per list; nothing here
// checks the members against the keys.
RecordLists Lists(std::vector<std::string> keys, const std::vector<List>& lists) {
  RecordLists made;
  made.keys = std::move(keys);
  for (const List& list : lists) {
    made.StartList();
    for (const Record& record : list) {
      for (const std::string& member : record) made.AddMember(member);
    }
  }
  return made;
}

// Makes the lists in the context and gives JSON.stringify of them, or "null"
// when none were made. The lists stay in the page as `made`.
std::string MadeJson(JscTestContext& context, const RecordLists& lists) {
  ScriptValuePtr made = context.script_context().NewRecordLists(lists);
  if (made == nullptr) return "null";
  context.script_context().SetHiddenSlot("made", *made);
  return context.EvaluateJson("made");
}

struct ListsCase {
  std::vector<std::string> keys;
  std::vector<List> lists;
  const char* json;
};

TEST(JscRecordListsTest, MakesTheRecordsTheTextDescribes) {
  // Covers an emoji and a supplementary ideograph, a quote, a backslash, a newline, a control
  // character, an empty list and empty strings.
  const ListsCase cases[] = {
      {{"word", "partOfSpeech"},
       {{{"犬", "名詞"}, {"😀", "記号"}, {"a\"\\\n\x01", "x"}}, {}, {{"", ""}}},
       R"([[{"word":"犬","partOfSpeech":"名詞"},{"word":"😀","partOfSpeech":"記号"},)"
       R"({"word":"a\"\\\n\u0001","partOfSpeech":"x"}],[],[{"word":"","partOfSpeech":""}]])"},
      {{"one"}, {{{"𠮷"}, {"b"}}}, R"([[{"one":"𠮷"},{"one":"b"}]])"},
      // Keys are the object's own members, whatever they spell (index keys
      // first, as in every object).
      {{"a\"b", "constructor", "0", "ü"},
       {{{"1", "2", "3", "4"}}},
       R"([[{"0":"3","a\"b":"1","constructor":"2","ü":"4"}]])"},
      {{"k"}, {}, "[]"},
      {{"k"}, {{}, {}}, "[[],[]]"},
  };
  JscTestContext context;
  for (const ListsCase& c : cases) {
    EXPECT_EQ(MadeJson(context, Lists(c.keys, c.lists)), c.json) << c.json;
  }
  // Once the lists are full their prototype is Array.prototype, so instanceof holds for the last
  // ones made.
  EXPECT_EQ(context.Evaluate("Array.isArray(made) && made instanceof Array"), "true");
}

// Each shape's function is kept under its source in the maker's map, so alternating shapes reuse
// both instead of replacing one.
TEST(JscRecordListsTest, ShapesAlternateInOneContext) {
  JscTestContext context;
  const RecordLists pairs = Lists({"a", "b"}, {{{"1", "2"}}});
  const RecordLists singles = Lists({"c"}, {{{"3"}, {"4"}}});
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(MadeJson(context, pairs), R"([[{"a":"1","b":"2"}]])");
    EXPECT_EQ(MadeJson(context, singles), R"([[{"c":"3"},{"c":"4"}]])");
  }
}

// Whatever the page did to the built-ins, before or after the first lists,
// no page function runs and the records are the same.
TEST(JscRecordListsTest, NothingThePageChangedTakesPart) {
  const RecordLists words = Lists({"word", "partOfSpeech"}, {{{"今日", "名詞"}, {"は", "助詞"}}});
  const std::string json =
      R"([[{"word":"今日","partOfSpeech":"名詞"},{"word":"は","partOfSpeech":"助詞"}]])";
  // Each change targets something the maker or a shape function could reach: substring as a value
  // or getter, prototype setters, Map.prototype.get, call and setPrototypeOf.
  const char* changes[] = {
      "String.prototype.substring = function () { calls++; return 'X'; };",
      "Object.defineProperty(String.prototype, 'substring', {get: function () { calls++; "
      "return function () { return 'X'; }; }, configurable: true});",
      "Object.defineProperty(Array.prototype, '0', {set: function (v) { calls++; }, "
      "get: function () { calls++; }, configurable: true});",
      "Object.defineProperty(Object.prototype, 'word', {set: function (v) { calls++; }, "
      "configurable: true});",
      "Map.prototype.get = function () { calls++; return function () { return 'X'; }; };",
      "Function.prototype.call = function () { calls++; return 'X'; };",
      "Object.setPrototypeOf = function () { calls++; return []; };",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    JscTestContext context;
    context.Evaluate("var calls = 0;");
    // Makes the two-key shape before the change, so its function is cached from the original
    // built-ins.
    EXPECT_EQ(MadeJson(context, words), json);
    // (The completion value is dropped: printing Array.prototype reads its
    // elements.)
    context.Evaluate(std::string(change) + " undefined;");
    const RecordLists singles = Lists({"one"}, {{{"x"}}});
    // A shape made before the change and one made after it.
    EXPECT_EQ(MadeJson(context, words), json);
    EXPECT_EQ(MadeJson(context, singles), R"([[{"one":"x"}]])");
    // Every page replacement bumps calls, so zero proves none of them ran.
    EXPECT_EQ(context.Evaluate("calls"), "0");
    EXPECT_EQ(context.Evaluate("Object.getPrototypeOf(made) === Array.prototype && "
                               "Object.getPrototypeOf(made[0][0]) === Object.prototype"),
              "true");
  }
}

TEST(JscRecordListsTest, RefusesWhatItCannotMake) {
  JscTestContext context;
  RecordLists counts_disagree = Lists({"a", "b"}, {{{"1", "2"}}});
  // One record of two keys gives two ends, but a size of 2 records asks for four.
  counts_disagree.list_sizes = {2};
  RecordLists half_a_record = Lists({"a", "b"}, {{{"1", "2"}}});
  // One end for a record of two keys, so the count of ends no longer matches.
  half_a_record.ends.pop_back();
  RecordLists not_utf8 = Lists({"a"}, {{{"ok"}}});
  // A lone 0xFF byte is never valid UTF-8.
  not_utf8.text[1] = '\xFF';
  const std::pair<const char*, RecordLists> cases[] = {
      {"no keys", Lists({}, {})},
      {"a key that sets the prototype", Lists({"__proto__"}, {{{"1"}}})},
      {"a key with NUL", Lists({std::string("a\0b", 3)}, {{{"1"}}})},
      {"counts that disagree", counts_disagree},
      {"half a record", half_a_record},
      {"a text that is not UTF-8", not_utf8},
  };
  for (const auto& [name, lists] : cases) {
    EXPECT_EQ(MadeJson(context, lists), "null") << name;
  }
  EXPECT_EQ(MadeJson(context, Lists({"a"}, {{{"1"}}})), R"([[{"a":"1"}]])");
}

}  // namespace
}  // namespace quorvane
