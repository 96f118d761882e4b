/*
 * Checks RecordListsValue against the engine. One test builds the same RecordLists both ways and
 * compares their JSON; the other feeds bytes that are not valid UTF-8 and expects each member
 * decoded as if it stood alone.
 */
#include "bridge/record_lists_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/script_conversion.h"
#include "common/text_conversion.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

// The plain values and the engine's lists of the same table, both as the page
// sees them.
TEST(RecordListsValueTest, SameAsTheEnginesLists) {
  // Records of two members each, covering characters that take two UTF-16 units, an empty member,
  // an empty list, a table with no lists and one with only empty lists.
  const std::vector<std::vector<std::vector<std::string>>> tables[] = {
      {{{"犬", "名詞"}, {"😀", "記号"}, {"", "\r"}}, {}, {{"𠮷野家", "名詞"}}},
      {},
      {{}, {}},
  };
  JscTestContext context;
  for (const auto& table : tables) {
    RecordLists lists;
    lists.keys = {"word", "partOfSpeech"};
    for (const auto& list : table) {
      lists.StartList();
      for (const auto& record : list) {
        for (const std::string& member : record) lists.AddMember(member);
      }
    }
    ScriptValuePtr made = context.script_context().NewRecordLists(lists);
    ASSERT_NE(made, nullptr);
    // Both values go into hidden slots so that EvaluateJson can read each back by name, as the
    // page sees it.
    context.script_context().SetHiddenSlot("made", *made);
    ScriptValuePtr plain = MakeScriptValue(context.script_context(), RecordListsValue(lists));
    context.script_context().SetHiddenSlot("plain", *plain);
    EXPECT_EQ(context.EvaluateJson("plain"), context.EvaluateJson("made"));
  }
}

// A text the engine refuses still gives every member, each read alone.
TEST(RecordListsValueTest, MembersThatAreNotUtf8ReadAlone) {
  RecordLists lists;
  lists.keys = {"a", "b"};
  lists.StartList();
  lists.AddMember("x\xFFy");
  // This lead byte has no continuation bytes after it, yet the next member must still read as 記
  // alone and not be absorbed.
  lists.AddMember("日\xE6");
  lists.AddMember("記");
  lists.AddMember("z");
  const PageValue value = RecordListsValue(lists);
  ASSERT_EQ(value.GetArray().size(), 1u);
  const PageValue::Array& records = value.GetArray()[0].GetArray();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].GetObject()[0].second.GetString(), Utf8ToWide("x\xFFy"));
  EXPECT_EQ(records[0].GetObject()[1].second.GetString(), Utf8ToWide("日\xE6"));
  EXPECT_EQ(records[1].GetObject()[0].second.GetString(), u"記");
  EXPECT_EQ(records[1].GetObject()[1].second.GetString(), u"z");
}

}  // namespace
}  // namespace quorvane
