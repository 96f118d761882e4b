// The App_ functions on a real script context: registration, the adapter's
// checks over the whole table, the forwarder's messages.
#include "bridge/testing/script_install.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/app_function_table.h"
#include "bridge/app_v8_handler.h"
#include "bridge/testing/expected_rows.h"
#include "common/exe_folder.h"
#include "platform/message_sink.h"
#include "platform/fake/recording_message_sink.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

// A value of each kind that passes its test, and one that fails it.
const std::map<char, std::string> kGoodArgument = {
    {'s', "'x'"},  {'i', "7"},       {'u', "4294967295"}, {'d', "1.5"}, {'b', "true"},
    {'a', "[]"},   {'o', "({})"},    {'D', "[{file: 'f', cipher: 'c', userName: 'u'}]"},
    {'L', "['t']"}, {'*', "null"},   {'B', "'any'"},
};
// Only kinds with an entry here get a wrong-value call; '*' and 'B' have none, so TableWalk skips
// those arguments.
const std::map<char, std::string> kBadArgument = {
    {'s', "1"},     {'i', "1.5"},   {'u', "-1"},   {'d', "'1'"},  {'b', "1"},
    {'a', "({})"},  {'o', "null"},  {'D', "'f'"},  {'L', "({length: 1, 0: 't'})"},
};

// JSON.stringify drops a property whose value is undefined, so a kUndefined row shows as "{}"
// while the others keep their value under "v".
std::string Expected(BadCall bad_call) {
  switch (bad_call) {
    case BadCall::kFalse: return R"({"v":false})";
    case BadCall::kNull: return R"({"v":null})";
    case BadCall::kZero: return R"({"v":0})";
    case BadCall::kEmptyString: return R"({"v":""})";
    case BadCall::kUndefined: break;
  }
  return "{}";
}

// For example {"'x'", "7"} joins to "'x', 7", and an empty vector to "".
std::string Join(const std::vector<std::string>& arguments) {
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) text += (i > 0 ? ", " : "") + arguments[i];
  return text;
}

class PageBridgeTest : public ::testing::Test {
 protected:
  // Each test gets a fresh context with every App_ function installed, and a sink that records
  // forwarded messages in the order they were sent.
  PageBridgeTest() : sink_(std::make_shared<RecordingMessageSink>()) {
    InstallPageBridge(context_.get(), sink_);
  }

  // The call's result as {"v": result} ("{}" for undefined), or "threw ...".
  std::string Call(std::string_view name, const std::string& arguments) {
    // Each call is wrapped in try/catch so that an exception shows as "threw ..." and can't be
    // mistaken for a result; a call returning false gives {"v":false}.
    return context_.Evaluate("(function () { try { return JSON.stringify({v: " + std::string(name) + "(" +
                             arguments + ")}); } catch (e) { return 'threw ' + e; } })()");
  }

  JscTestContext context_;
  std::shared_ptr<RecordingMessageSink> sink_;
};

TEST_F(PageBridgeTest, EveryNameIsAReadOnlyFunction) {
  for (const AppFunctionEntry* entry : AppRegistrationList()) {
    std::string name(entry->name);
    // Assigning 1 and then reading typeof checks that script can't replace the function under that
    // name.
    EXPECT_EQ(context_.Evaluate(name + " = 1; typeof " + name), "function") << name;
  }
  // A name that is not in the table stays undefined.
  EXPECT_EQ(context_.Evaluate("typeof App_NotAFunction"), "undefined");
}

// The kind test a letter stands for: the three list letters test the same,
// and so do the two object letters.
std::string KindTests(std::string_view kinds) {
  std::string tests;
  for (char kind : kinds) {
    // For example "sDBO" becomes "sa*o", so two signatures that test the same way compare equal.
    tests += (kind == 'D' || kind == 'L') ? 'a' : kind == 'B' ? '*' : kind == 'O' ? 'o' : kind;
  }
  return tests;
}

// Searches linearly by name; nullptr means the table has a name that the hand-written list lacks.
const expected::ExpectedRow* FindExpectedRow(std::string_view name) {
  for (const expected::ExpectedRow& row : expected::kExpectedRows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// Every name is in the hand-written list and nowhere twice; the table tests
// the kinds the list gives.
TEST_F(PageBridgeTest, TableAgreesWithTheExpectedRows) {
  std::set<std::string> listed;
  for (const expected::ExpectedRow& row : expected::kExpectedRows) {
    // insert() reports false for a name already in the set, which catches a name listed twice.
    EXPECT_TRUE(listed.insert(row.name).second) << row.name << " twice";
  }
  std::set<std::string> registered;
  for (const AppFunctionEntry* entry : AppRegistrationList()) {
    registered.insert(std::string(entry->name));
    const expected::ExpectedRow* row = FindExpectedRow(entry->name);
    ASSERT_NE(row, nullptr) << entry->name;
    EXPECT_EQ(entry->bad_call, row->bad_call) << entry->name;
    // A "*any" row takes anything, so instead of kinds the test requires its table row to carry a
    // hook other than RowHook::kNone.
    if (std::string_view(row->kinds) == "*any") {
      EXPECT_NE(entry->hook, RowHook::kNone) << entry->name << " tests its arguments";
      continue;
    }
    // Both sides must have the same number of forms, and form i must match form i once both are
    // folded by KindTests.
    std::vector<std::string_view> table_forms = SignatureForms(entry->signature);
    std::vector<std::string_view> expected_forms = SignatureForms(row->kinds);
    ASSERT_EQ(table_forms.size(), expected_forms.size()) << entry->name;
    for (std::size_t i = 0; i < table_forms.size(); ++i) {
      EXPECT_EQ(KindTests(table_forms[i]), KindTests(expected_forms[i])) << entry->name << " form " << i;
    }
  }
  // Equal sets also catch a hand-listed name that the table lacks.
  EXPECT_EQ(registered, listed);
}

// Every row and name, with right and wrong counts and kinds from the
// hand-written list: the listed bad-call value and no exception; forwarded
// rows send only for a right call.
TEST_F(PageBridgeTest, TableWalk) {
  // No kind test can read these without running into trouble: a Symbol, a Proxy whose traps throw,
  // and an object whose getter throws.
  const std::string garbage = "Symbol('g'), new Proxy({}, {get() { throw 1; }, ownKeys() { throw 2; }}), "
                              "{get a() { throw 3; }}";
  for (const AppFunctionEntry* entry : AppRegistrationList()) {
    SCOPED_TRACE(std::string(entry->name));
    const expected::ExpectedRow* row = FindExpectedRow(entry->name);
    ASSERT_NE(row, nullptr);
    const std::string expected = Expected(row->bad_call);
    const bool forwarded = entry->route == Route::kForwarded;
    // A row with no route must give undefined whatever it is called with.
    if (entry->route == Route::kNone) {
      EXPECT_EQ(Call(entry->name, ""), "{}");
      EXPECT_EQ(Call(entry->name, garbage), "{}");
      continue;
    }
    // A "*any" row gets only the garbage call, which must give undefined; any message it sends is
    // cleared before the next row.
    if (std::string_view(row->kinds) == "*any") {
      EXPECT_EQ(Call(entry->name, garbage), "{}");
      sink_->messages.clear();
      continue;
    }
    std::vector<std::string_view> forms = SignatureForms(row->kinds);
    // With no forms, the row is called once bare and once with garbage; neither call may throw,
    // and a forwarded row sends exactly one message with an empty argument list each time.
    if (forms.empty()) {
      for (const std::string& arguments : {std::string(), garbage}) {
        sink_->messages.clear();
        std::string result = Call(entry->name, arguments);
        EXPECT_EQ(result.substr(0, 5) == "threw", false) << result;
        // Only rows without a handler must return the bad-call value; a handler may return
        // something else.
        if (entry->handler == nullptr) {
          EXPECT_EQ(result, expected);
        }
        if (forwarded) {
          ASSERT_EQ(sink_->messages.size(), 1u);
          EXPECT_EQ(sink_->messages[0].name, entry->message);
          EXPECT_EQ(sink_->messages[0].arguments, ValueTree::array());
        }
      }
      continue;
    }
    // These are the argument counts of all forms, so a count that is itself a valid form is never
    // tried as a wrong one; with forms "s" and "ss", the extra-argument call for "s" is skipped.
    std::set<std::size_t> counts;
    for (std::string_view form : forms) counts.insert(form.size());
    for (std::string_view form : forms) {
      std::vector<std::string> good;
      for (char kind : form) good.push_back(kGoodArgument.at(kind));
      std::vector<std::vector<std::string>> bad_calls;
      // One argument too many, unless that count belongs to another form.
      if (!counts.count(good.size() + 1)) {
        bad_calls.push_back(good);
        bad_calls.back().push_back("1");
      }
      // One argument short, under the same rule.
      if (!counts.count(good.size() - 1)) bad_calls.emplace_back(good.begin(), good.end() - 1);
      // Each testable argument is swapped in turn for its failing value, one at a time, leaving
      // the others good.
      for (std::size_t k = 0; k < form.size(); ++k) {
        auto wrong = kBadArgument.find(form[k]);
        if (wrong == kBadArgument.end()) continue;  // an untested argument
        bad_calls.push_back(good);
        bad_calls.back()[k] = wrong->second;
      }
      // Every wrong call must return the listed bad-call value and send nothing.
      for (const std::vector<std::string>& arguments : bad_calls) {
        sink_->messages.clear();
        EXPECT_EQ(Call(entry->name, Join(arguments)), expected) << Join(arguments);
        EXPECT_TRUE(sink_->messages.empty()) << Join(arguments);
      }
      sink_->messages.clear();
      // The good call must not throw, and a forwarded row then sends one message.
      std::string result = Call(entry->name, Join(good));
      EXPECT_NE(result.substr(0, 5), "threw") << result;
      if (entry->handler == nullptr) {
        EXPECT_EQ(result, expected);
      }
      if (forwarded) {
        ASSERT_EQ(sink_->messages.size(), 1u);
        EXPECT_EQ(sink_->messages[0].name, entry->message);
        const ValueTree& sent = sink_->messages[0].arguments;
        // The message carries one value per letter of the form.
        ASSERT_EQ(sent.size(), form.size());
        for (std::size_t k = 0; k < form.size(); ++k) {
          // Each letter must arrive as its JSON kind: 'i' and 'u' as integers, 'd' as a float, and
          // 'b' or 'B' as a boolean.
          switch (form[k]) {
            case 's': EXPECT_TRUE(sent[k].is_string()); break;
            case 'i':
            case 'u': EXPECT_TRUE(sent[k].is_number_integer()); break;
            case 'd': EXPECT_TRUE(sent[k].is_number_float()); break;
            case 'b':
            case 'B': EXPECT_TRUE(sent[k].is_boolean()); break;
            case 'a': EXPECT_TRUE(sent[k].is_array()); break;
            default: ADD_FAILURE() << "kind " << form[k] << " in a forwarded row";
          }
        }
      }
    }
  }
}

// Rows whose bad-call value is undefined are compared with === undefined, so a null would fail;
// the others show false, 0 or, through JSON.stringify, an empty string.
TEST_F(PageBridgeTest, BadCallValuesKeepUndefinedApartFromNull) {
  EXPECT_EQ(context_.Evaluate("App_IsSearching() === undefined"), "true");
  EXPECT_EQ(context_.Evaluate("App_SetWindowAlpha(200) === undefined"), "true");
  EXPECT_EQ(context_.Evaluate("App_SQLOpen()"), "false");
  EXPECT_EQ(context_.Evaluate("App_BeginWriteArticle(1)"), "false");
  EXPECT_EQ(context_.Evaluate("App_BeginLoadLog(1)===undefined"), "true");
  EXPECT_EQ(context_.Evaluate("App_SQLGetCount('db')"), "0");
  EXPECT_EQ(context_.Evaluate("JSON.stringify(App_GetFileNameByFilePath(5))"), "\"\"");
  EXPECT_EQ(context_.Evaluate("App_IsWindowsVersionGreaterEqual(10, 0)"), "false");
  EXPECT_EQ(context_.Evaluate("App_SetCategoryData(1, 'x', {}) === undefined"), "true");
}

// Each of the first six calls is out of kind or range: 1.5 is not whole, '200' is a string, NaN is
// not a number, 2147483648 is past the int32 range, and -1 and 4294967296 are outside uint32.
TEST_F(PageBridgeTest, NumberKindsInMessages) {
  EXPECT_EQ(Call("App_SetWindowAlpha", "1.5"), "{}");
  EXPECT_EQ(Call("App_SetWindowAlpha", "'200'"), "{}");
  EXPECT_EQ(Call("App_SetWindowAlpha", "NaN"), "{}");
  EXPECT_EQ(Call("App_SetWindowAlpha", "2147483648"), "{}");
  EXPECT_EQ(Call("App_SetWindowBorderColor", "-1"), "{}");
  EXPECT_EQ(Call("App_SetWindowBorderColor", "4294967296"), "{}");
  EXPECT_TRUE(sink_->messages.empty());
  Call("App_SetWindowAlpha", "200");
  Call("App_SetPopupSize", "'p', 100, 50");
  Call("App_SetWindowBorderColor", "4294967295");
  Call("App_SetPopupBorderColor", "'p', 2147483648");
  Call("App_SetPopupPosition", "'p', 10.5, 3");
  Call("App_SetWindowPositionWithDpi", "1, 2, 3, 4");
  Call("App_SetWindowPosition", "1, 2, 3, 4");
  Call("App_SetWindowAlpha", "-0");
  // Of the eight calls that follow, SetPopupPosition and SetWindowPosition send nothing, so there
  // are six messages and index 4 is SetWindowPositionWithDpi.
  ASSERT_EQ(sink_->messages.size(), 6u);
  EXPECT_EQ(sink_->messages[0].name, "SetWindowAlpha");
  EXPECT_EQ(sink_->messages[0].arguments, ValueTree::parse("[200]"));
  EXPECT_TRUE(sink_->messages[0].arguments[0].is_number_integer());
  // SetPopupSize sends its sizes as floats even when they are given as whole numbers.
  EXPECT_EQ(sink_->messages[1].arguments, ValueTree::parse(R"(["p", 100.0, 50.0])"));
  EXPECT_TRUE(sink_->messages[1].arguments[1].is_number_float());
  EXPECT_TRUE(sink_->messages[1].arguments[2].is_number_float());
  // The unsigned 4294967295 arrives as -1, and below, 2147483648 as -2147483648: the same 32 bits
  // read as signed.
  EXPECT_EQ(sink_->messages[2].arguments, ValueTree::parse("[-1]"));
  EXPECT_EQ(sink_->messages[3].arguments, ValueTree::parse(R"(["p", -2147483648])"));
  EXPECT_EQ(sink_->messages[4].name, "SetWindowPositionWithDpi");
  for (const ValueTree& value : sink_->messages[4].arguments) EXPECT_TRUE(value.is_number_float());
  // -0 is accepted and sent as 0.
  EXPECT_EQ(sink_->messages[5].arguments, ValueTree::parse("[0]"));
}

// A row without arguments ignores extra ones and still sends an empty list.
TEST_F(PageBridgeTest, RowsWithoutArgumentsSendAnEmptyList) {
  Call("App_AskWindowCount", "1, 2");
  Call("App_Close", "'now'");
  ASSERT_EQ(sink_->messages.size(), 2u);
  EXPECT_EQ(sink_->messages[0].name, "AskWindowCount");
  EXPECT_EQ(sink_->messages[0].arguments, ValueTree::array());
  EXPECT_EQ(sink_->messages[1].name, "Close");
}

TEST_F(PageBridgeTest, MenusGoAsListsOfDictionaries) {
  Call("App_SetShortcutMenu", "[]");
  // ({}) is not a list, so only the first and third calls send.
  Call("App_SetShortcutMenu", "({})");
  Call("App_SystemTrayContext", "[{label: 'Open', id: 3, sub: [{weight: 1.5, on: true}]}]");
  ASSERT_EQ(sink_->messages.size(), 2u);
  EXPECT_EQ(sink_->messages[0].name, "ShortcutMenu");
  EXPECT_EQ(sink_->messages[0].arguments, ValueTree::parse("[[]]"));
  EXPECT_EQ(sink_->messages[1].name, "SystemTrayContext");
  // Inside the dictionaries, integer and float stay apart: id 3 is an integer and weight 1.5 a
  // float.
  const ValueTree& item = sink_->messages[1].arguments[0][0];
  EXPECT_EQ(item, ValueTree::parse(R"({"label": "Open", "id": 3, "sub": [{"weight": 1.5, "on": true}]})"));
  EXPECT_TRUE(item["id"].is_number_integer());
  EXPECT_TRUE(item["sub"][0]["weight"].is_number_float());
}

TEST_F(PageBridgeTest, MessageBoxTextForms) {
  struct Case {
    const char* arguments;
    const char* sent;
  };
  // Up to two texts go as they are, with "" filling any gap. A single boolean or number first
  // becomes text: true is "1", -7 is "-7", and 2.5 or 3000000000 get six decimals. Any other shape
  // sends an empty list.
  const Case cases[] = {
      {"", R"(["", ""])"},           {"'hello'", R"(["hello", ""])"}, {"true", R"(["1", ""])"},
      {"false", R"(["0", ""])"},     {"-7", R"(["-7", ""])"},         {"2.5", R"(["2.500000", ""])"},
      {"3000000000", R"(["3000000000.000000", ""])"},                {"'t', 'c'", R"(["t", "c"])"},
      {"'t', 1", "[]"},              {"null", "[]"},                   {"'a', 'b', 'c'", "[]"},
      {"[]", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    sink_->messages.clear();
    // Every shape still sends exactly one Msg message and returns undefined.
    EXPECT_EQ(Call("App_Msg", c.arguments), "{}");
    ASSERT_EQ(sink_->messages.size(), 1u);
    EXPECT_EQ(sink_->messages[0].name, "Msg");
    EXPECT_EQ(sink_->messages[0].arguments, ValueTree::parse(c.sent));
  }
}

TEST_F(PageBridgeTest, FileSelectSendsItsFirstArgumentAsABool) {
  Call("App_FileSelect", "'yes', 'f', 'e', 'n', 'd', 3, 'tag'");
  Call("App_FileSelect", "true, 'f', 'e', 'n', 'd', 3, 'tag'");
  // With six arguments this call sends nothing, so 'yes' leads the first of only two messages,
  // sent as false.
  Call("App_FileSelect", "true, 'f', 'e', 'n', 'd', 3");
  ASSERT_EQ(sink_->messages.size(), 2u);
  EXPECT_EQ(sink_->messages[0].arguments, ValueTree::parse(R"([false, "f", "e", "n", "d", 3, "tag"])"));
  EXPECT_EQ(sink_->messages[1].arguments[0], true);
}

TEST_F(PageBridgeTest, TextsKeepEmbeddedNul) {
  // The string holds an embedded NUL, which must reach the message intact; the expected text below
  // is three bytes long.
  Call("App_ExecuteJavaScript", "'a\\u0000b'");
  Call("App_ExecuteJavaScript", "'\\uD800!'");
  ASSERT_EQ(sink_->messages.size(), 2u);
  EXPECT_EQ(sink_->messages[0].arguments[0].get<std::string>(), std::string("a\0b", 3));
  // A message text is UTF-8, which has no form for a lone surrogate.
  EXPECT_EQ(sink_->messages[1].arguments[0].get<std::string>(), "\xEF\xBF\xBD!");
}

TEST_F(PageBridgeTest, GettersDuringArgumentReading) {
  // A getter that throws leaves null for its property, and the call still sends.
  EXPECT_EQ(Call("App_SetPopupPositionByRect", "'p', [{get x() { throw new Error('no'); }, y: 1}], true"), "{}");
  EXPECT_EQ(Call("App_SetPopupPositionByRect",
                 "'p', [{get x() { App_SetWindowAlpha(9); return App_IsSearching() === undefined; }}], false"),
            "{}");
  // The inner App_SetWindowAlpha runs while the outer arguments are being read, so its message
  // comes between the two outer ones; the inner App_IsSearching gives undefined, so x is true.
  ASSERT_EQ(sink_->messages.size(), 3u);
  EXPECT_EQ(sink_->messages[0].arguments, ValueTree::parse(R"(["p", [{"x": null, "y": 1}], true])"));
  EXPECT_EQ(sink_->messages[1].name, "SetWindowAlpha");
  EXPECT_EQ(sink_->messages[2].arguments, ValueTree::parse(R"(["p", [{"x": true}], false])"));
  // A getter that throws after an App_ call inside it.
  EXPECT_EQ(Call("App_SystemTrayContext", "[{get x() { App_Close(); throw 1; }}]"), "{}");
  // Close is sent from inside the getter before the tray message, which carries x as null.
  ASSERT_EQ(sink_->messages.size(), 5u);
  EXPECT_EQ(sink_->messages[3].name, "Close");
  EXPECT_EQ(sink_->messages[4].arguments, ValueTree::parse(R"([[{"x": null}]])"));
}

TEST_F(PageBridgeTest, SelfReferencingArgumentsEndAndSendNothing) {
  // An array that contains itself gives undefined and sends nothing.
  EXPECT_EQ(Call("App_SystemTrayContext", "(function () { var a = []; a.push(a, {owner: a}); return a; })()"),
            "{}");
  EXPECT_TRUE(sink_->messages.empty());
  // Shared twice without a loop is whole.
  EXPECT_EQ(Call("App_SystemTrayContext", "(function () { var o = {k: 1}; return [o, o]; })()"), "{}");
  // The same object reached twice without a loop is sent twice, whole.
  ASSERT_EQ(sink_->messages.size(), 1u);
  EXPECT_EQ(sink_->messages[0].arguments, ValueTree::parse(R"([[{"k": 1}, {"k": 1}]])"));
}

TEST_F(PageBridgeTest, ForwardedArgumentsBeyondOneMessageSendNothing) {
  // The argument list, the list and its elements each count as a value.
  const std::size_t fits = kMessageMaxValues - 2;
  // A list of fits ones just fits in one message. Each argument in the loop below goes past a
  // limit: one element more, a huge length, kMessageMaxTextBytes + 1 bytes of text, nesting past
  // kMessageMaxDepth, or a key with a NUL.
  EXPECT_EQ(Call("App_SetShortcutMenu", "new Array(" + std::to_string(fits) + ").fill(1)"), "{}");
  ASSERT_EQ(sink_->messages.size(), 1u);
  EXPECT_EQ(sink_->messages[0].arguments[0].size(), fits);
  sink_->messages.clear();
  for (const std::string& argument :
       {"new Array(" + std::to_string(fits + 1) + ").fill(1)", std::string("new Array(2 ** 32 - 1)"),
        std::string("['x'.repeat(") + std::to_string(kMessageMaxTextBytes) + "), 'y']",
        std::string("(function () { var v = 1; for (var i = 0; i < ") + std::to_string(kMessageMaxDepth) +
            "; ++i) v = [v]; return v; })()",
        std::string("[{'a\\0b': 1}]")}) {
    EXPECT_EQ(Call("App_SetShortcutMenu", argument), "{}") << argument.substr(0, 40);
    EXPECT_TRUE(sink_->messages.empty()) << argument.substr(0, 40);
  }
  // A forwarded row refuses the huge list among its other arguments as well.
  EXPECT_EQ(Call("App_SetPopupPositionByRect", "'p', new Array(2 ** 32 - 1), true"), "{}");
  EXPECT_TRUE(sink_->messages.empty());
  // Local rows refuse the same lists at once: launchers, descriptor lists.
  EXPECT_EQ(Call("App_BeginInputEmulate", "new Array(2 ** 32 - 1)"), "{}");
  // Local rows refuse the same huge list: a launcher and a descriptor list.
  EXPECT_EQ(Call("App_BeginSearchFile", "new Array(2 ** 32 - 1), 'x', false"), "{}");
}

TEST(PageBridgeStandaloneTest, ContextWithoutSinkSendsNothing) {
  JscTestContext context;
  InstallPageBridge(context.get(), nullptr);
  // With no sink, forwarded rows still return undefined.
  EXPECT_EQ(context.Evaluate("App_SetWindowAlpha(1) === undefined && App_Msg('x') === undefined"), "true");
  // Installing on a null context is accepted too.
  InstallPageBridge(nullptr, nullptr);
}

TEST(PageBridgeStandaloneTest, ExePathIsAskedOnceAndKept) {
  JscTestContext context;
  InstallPageBridge(context.get(), nullptr);
  SetExeFolder("/opt/diary");
  // The first call reads the exe folder, ignores extra arguments and ends the path with a slash.
  EXPECT_EQ(context.Evaluate("App_GetExePath(1, 2)"), "/opt/diary/");
  SetExeFolder("/elsewhere");
  // The context keeps the path it read, so a later SetExeFolder doesn't change it.
  EXPECT_EQ(context.Evaluate("App_GetExePath()"), "/opt/diary/");
  JscTestContext other;
  InstallPageBridge(other.get(), nullptr);
  // A new context reads the folder anew.
  EXPECT_EQ(other.Evaluate("App_GetExePath()"), "/elsewhere/");
  // Clearing the folder keeps the value from reaching other tests.
  SetExeFolder("");
}

TEST(PageBridgeStandaloneTest, EachContextHasItsOwnHandlerAndCore) {
  auto first_sink = std::make_shared<RecordingMessageSink>();
  auto second_sink = std::make_shared<RecordingMessageSink>();
  std::weak_ptr<AppV8Handler> first_alive;
  {
    JscTestContext first;
    JscTestContext second;
    // Each handler has its own sink and its own core.
    auto first_handler = std::make_shared<AppV8Handler>(first_sink);
    auto second_handler = std::make_shared<AppV8Handler>(second_sink);
    // The weak pointer watches the first handler without keeping it alive.
    first_alive = first_handler;
    InstallAppV8Handler(first.get(), first_handler);
    InstallAppV8Handler(second.get(), second_handler);

    sqlite3* database = nullptr;
    // The in-memory database goes into the first core only; RemoveDatabase hands the pointer back,
    // and the test closes it.
    ASSERT_EQ(sqlite3_open(":memory:", &database), SQLITE_OK);
    ASSERT_TRUE(first_handler->core().AddDatabase(u"diary.db", database));
    EXPECT_EQ(first_handler->core().CountOpenDatabases(), 1u);
    EXPECT_EQ(second_handler->core().CountOpenDatabases(), 0u);
    EXPECT_EQ(first_handler->core().RemoveDatabase(u"diary.db"), database);
    sqlite3_close(database);

    // Each context's message reaches only its own handler's sink.
    first.Evaluate("App_SetWindowVisible(true)");
    second.Evaluate("App_Close()");
    ASSERT_EQ(first_sink->messages.size(), 1u);
    EXPECT_EQ(first_sink->messages[0].name, "SetWindowVisible");
    ASSERT_EQ(second_sink->messages.size(), 1u);
    EXPECT_EQ(second_sink->messages[0].name, "Close");
  }
  // The context's functions held the last reference.
  EXPECT_TRUE(first_alive.expired());
}

}  // namespace
}  // namespace quorvane
