// Page values to and from the script engine and the value tree, on real
// JavaScript values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/script_conversion.h"
#include "bridge/value_tree_conversion.h"
#include "platform/webkit/jsc/jsc_script_value.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

class ValueConversionTest : public ::testing::Test {
 protected:
  ValueTree ToTree(const char* code, bool* cut = nullptr) {
    return ScriptValueToValueTree(*context_.EvaluateValue(code), cut);
  }
  // JSON of the script value made from `tree`, as the engine writes it.
  std::string BackToScriptJson(const ValueTree& tree) {
    ScriptValuePtr value = ValueTreeToScriptValue(context_.script_context(), tree);
    jsc_context_set_value(context_.get(), "converted", static_cast<JscScriptValue&>(*value).get());
    return context_.EvaluateJson("converted");
  }

  JscTestContext context_;
};

TEST_F(ValueConversionTest, NumbersKeepTheirKind) {
  struct Case {
    const char* code;
    ValueTree expected;
  };
  const Case cases[] = {
      {"5", 5},
      {"5.5", 5.5},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"3000000000", -1294967296},
      {"4294967295", -1},
      {"4294967296", 4294967296.0},
      {"3000000000.5", 3000000000.5},
      {"-2147483649", -2147483649.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ValueTree tree = ToTree(c.code);
    EXPECT_EQ(tree, c.expected);
    EXPECT_EQ(tree.is_number_float(), c.expected.is_number_float());
  }
  EXPECT_EQ(BackToScriptJson(5), "5");
  EXPECT_EQ(BackToScriptJson(5.5), "5.5");
}

TEST_F(ValueConversionTest, NestingAndKinds) {
  ValueTree tree = ToTree("[{list: [1, 'x', true, null, undefined], empty: {}}, function () {}]");
  EXPECT_EQ(tree, ValueTree::parse(R"([{"list": [1, "x", true, null, null], "empty": {}}, {}])"));
  EXPECT_TRUE(tree[0]["empty"].is_object());
  EXPECT_EQ(BackToScriptJson(tree), R"([{"empty":{},"list":[1,"x",true,null,null]},{}])");
  EXPECT_TRUE(ToTree("undefined").is_null());
  EXPECT_TRUE(ToTree("Symbol('s')").is_null());
}

TEST_F(ValueConversionTest, UndefinedAndNullStayApartInPageValues) {
  PageValue copy = ReadScriptValue(*context_.EvaluateValue("[undefined, null, , 0]"));
  ASSERT_EQ(copy.GetArray().size(), 4u);
  EXPECT_TRUE(copy.GetArray()[0].IsUndefined());
  EXPECT_TRUE(copy.GetArray()[1].IsNull());
  EXPECT_TRUE(copy.GetArray()[2].IsUndefined());
  EXPECT_TRUE(copy.GetArray()[3].IsInt());
}

TEST_F(ValueConversionTest, BinaryHasNoPageForm) {
  PageValue value = ValueTreeToPageValue(ValueTree::binary({1, 2, 3}));
  EXPECT_TRUE(value.IsUndefined());
}

TEST_F(ValueConversionTest, StringsWithNulAndLoneSurrogates) {
  PageValue copy = ReadScriptValue(*context_.EvaluateValue("({t: 'a\\u0000b', s: 'x\\uD800'})"));
  EXPECT_EQ(copy.Find("t")->GetString(), std::u16string(u"a\0b", 3));
  EXPECT_EQ(copy.Find("s")->GetString(), u"x\xD800");
  ValueTree tree = PageValueToValueTree(copy);
  EXPECT_EQ(tree["t"].get<std::string>(), std::string("a\0b", 3));
  // UTF-8 has no form for a lone surrogate: the tree holds U+FFFD.
  EXPECT_EQ(tree["s"].get<std::string>(), "x\xEF\xBF\xBD");
}

TEST_F(ValueConversionTest, SelfReferenceEndsTheCopy) {
  bool cut = false;
  ValueTree tree = ToTree("var o = {name: 'o'}; o.self = o; o.list = [o, o]; o", &cut);
  EXPECT_TRUE(cut);
  EXPECT_EQ(tree, ValueTree::parse(R"({"name": "o", "self": null, "list": [null, null]})"));
  cut = false;
  tree = ToTree("var a = []; a.push(a, a); a", &cut);
  EXPECT_TRUE(cut);
  EXPECT_EQ(tree, ValueTree::parse("[null, null]"));
}

TEST_F(ValueConversionTest, SharedStructureStopsAtTheBudget) {
  // Each level holds the one below twice: 2^40 values if copied naively.
  ScriptValuePtr shared =
      context_.EvaluateValue("var x = [1]; for (var i = 0; i < 40; i++) x = [x, x]; x");
  bool cut = false;
  PageValue copy = ReadScriptValue(*shared, &cut, 1000);
  EXPECT_TRUE(cut);
  // A copy past the budget is left out whole.
  EXPECT_TRUE(copy.IsUndefined());
  // Shared but not circular structure within the budget is copied whole.
  cut = false;
  ReadScriptValue(*context_.EvaluateValue("var y = [1]; for (var i = 0; i < 5; i++) y = [y, y]; y"),
                  &cut, 1000);
  EXPECT_FALSE(cut);
}

TEST_F(ValueConversionTest, AnObjectSharedAtEveryLevelIsReadOnceAndRefusedByItsCopysSize) {
  // 65 arrays, each holding the next twice (2^64 paths), every element behind
  // a getter that counts its runs.
  ScriptValuePtr shared = context_.EvaluateValue(
      "var visits = 0, level = [1];"
      "function above(below) {"
      "  var next = [];"
      "  for (var k = 0; k < 2; k++) Object.defineProperty(next, k, {get() { ++visits; return "
      "below; }, enumerable: true});"
      "  return next;"
      "}"
      "for (var i = 0; i < 64; i++) level = above(level);"
      "level");
  bool cut = false;
  EXPECT_TRUE(ReadScriptValue(*shared, &cut).IsUndefined());
  EXPECT_TRUE(cut);
  // Each level's two elements are read at most once; the copy a level would
  // make is counted against the budget without being read again, and the
  // read stops where the count passes the budget.
  EXPECT_LE(std::stoi(context_.Evaluate("String(visits)")), 128);

  // Shared within the budget: copied whole, each shared object read once.
  cut = false;
  ValueTree tree = ToTree(
      "var reads = 0, leaf = {get n() { return ++reads; }}; [leaf, {a: leaf}, [leaf]]", &cut);
  EXPECT_FALSE(cut);
  EXPECT_EQ(tree, ValueTree::parse(R"([{"n": 1}, {"a": {"n": 1}}, [{"n": 1}]])"));
}

// Every kind of value the engine has reads as a copy or as missing, never
// more than the budget.
TEST_F(ValueConversionTest, EveryKindOfValue) {
  struct Case {
    const char* source;
    const char* tree;  // JSON of the copy
    bool cut;
  };
  const Case cases[] = {
      {"[Symbol('s'), 10n ** 30n, undefined, null]", "[null, null, null, null]", false},
      {"({s: Symbol('s'), b: 5n})", R"({"s": null, "b": null})", false},
      {"var f = function named() {}; f.own = 1; f", R"({"own": 1})", false},
      {"[() => 1, class A {}]", "[{}, {}]", false},
      {"new Proxy({a: 1, b: [2]}, {})", R"({"a": 1, "b": [2]})", false},
      // An array behind a proxy is an array, as Array.isArray says.
      {"new Proxy([1, 2], {})", "[1, 2]", false},
      {"new Proxy({a: 1}, {get(t, k) { return k === 'a' ? 'trapped' : undefined; }})",
       R"({"a": "trapped"})", false},
      {"var p = Proxy.revocable({a: 1}, {}); p.revoke(); [p.proxy]", "[null]", true},
      {"[new Proxy({}, {ownKeys() { throw new Error('no'); }})]", "[null]", true},
      {"new Uint8Array([1, 2, 3])", R"({"0": 1, "1": 2, "2": 3})", false},
      {"[new Uint8Array(1 << 25)]", "[null]", true},
      {"[new Float64Array(new ArrayBuffer(8 << 22))]", "[null]", true},
      {"[new DataView(new ArrayBuffer(8))]", "[{}]", false},
      {"new String('ab')", R"({"0": "a", "1": "b"})", false},
      {"[new String('x'.repeat(1 << 22))]", "[null]", true},
      {"[new Date(0), /x/g, new Map([[1, 2]]), new Set([1]), Promise.resolve(1), new WeakMap()]",
       "[{}, {}, {}, {}, {}, {}]", false},
      {"({get a() { throw new Error('no'); }, b: 2})", R"({"a": null, "b": 2})", false},
  };
  for (const Case& c : cases) {
    bool cut = false;
    ValueTree tree = ToTree(c.source, &cut);
    EXPECT_EQ(tree, ValueTree::parse(c.tree)) << c.source;
    EXPECT_EQ(cut, c.cut) << c.source;
    EXPECT_EQ(jsc_context_get_exception(context_.get()), nullptr) << c.source;
  }
  // The global object: read by its own keys, stopped where it holds itself.
  bool cut = false;
  ToTree("globalThis.self = globalThis; globalThis", &cut);
  EXPECT_TRUE(cut);
}

// Results are made by the engine's JSON reader where JSON carries them, piece
// by piece where it does not; the page sees the same either way.
TEST_F(ValueConversionTest, ResultsReachThePageWhole) {
  context_.Evaluate(
      "var setterRuns = 0;"
      "Object.defineProperty(Object.prototype, 'word', {set(v) { ++setterRuns; }, configurable: true});"
      "Object.defineProperty(Array.prototype, '0', {set(v) { ++setterRuns; }, configurable: true});");
  PageValue words = PageValue::NewArray();
  for (int i = 0; i < 3; ++i) {
    words.Append(PageValue::NewObject({{"word", PageValue::String(u"\u72ac\"\\\n")},
                                       {"partOfSpeech", PageValue::String(std::u16string(u"a\0b\xD800", 4))}}));
  }
  PageValue mixed = PageValue::NewObject({
      {"words", words},
      {"2", PageValue::Number(-0.0)},
      {"1", PageValue::Number(1e21)},
      {"__proto__", PageValue::Int(7)},
      {"nan", PageValue::Number(std::nan(""))},
      {"missing", PageValue()},
      {std::string("a\0b", 3), PageValue::Int(1)},
      {"deep", PageValue::NewArray({PageValue::NewArray({PageValue::Null(), PageValue::Bool(true)})})},
  });
  for (const PageValue* value : {&words, &mixed}) {
    ScriptValuePtr made = MakeScriptValue(context_.script_context(), *value);
    jsc_context_set_value(context_.get(), "made", static_cast<JscScriptValue&>(*made).get());
    EXPECT_EQ(context_.Evaluate("String(setterRuns)"), "0");
  }
  EXPECT_EQ(context_.Evaluate("JSON.stringify(Object.keys(made))"),
            R"(["1","2","words","__proto__","nan","missing","deep"])");
  EXPECT_EQ(context_.Evaluate("Object.is(made[2], -0) && made[1] === 1e21 && made.__proto__ === 7 &&"
                              "Number.isNaN(made.nan) && 'missing' in made && made.missing === undefined"),
            "true");
  EXPECT_EQ(context_.Evaluate("JSON.stringify(made.words[2]) + made.words[2].partOfSpeech.length"),
            R"({"word":"犬\"\\\n","partOfSpeech":"a\u0000b\ud800"}4)");
  EXPECT_EQ(context_.Evaluate("JSON.stringify(made.deep)"), "[[null,true]]");
}

TEST_F(ValueConversionTest, ListsLongerThanTheBudgetAreCutBeforeAnyElementIsRead) {
  // A getter on an index would run if any element were read.
  ScriptValuePtr sparse = context_.EvaluateValue(
      "var reads = 0; var s = new Array(2 ** 32 - 1);"
      "Object.defineProperty(s, 0, {get() { ++reads; return 1; }}); s");
  bool cut = false;
  EXPECT_TRUE(ReadScriptValue(*sparse, &cut).IsUndefined());
  EXPECT_TRUE(cut);
  EXPECT_EQ(context_.Evaluate("String(reads)"), "0");
  // Within the budget the same list is read element by element.
  cut = false;
  PageValue small = ReadScriptValue(*context_.EvaluateValue("new Array(5)"), &cut, 6);
  EXPECT_FALSE(cut);
  EXPECT_EQ(small.GetArray().size(), 5u);
  EXPECT_TRUE(ReadScriptValue(*context_.EvaluateValue("new Array(6)"), &cut, 6).IsUndefined());
  EXPECT_TRUE(cut);
}

TEST_F(ValueConversionTest, ManyKeysAreCopiedWholeAndInOrder) {
  ScriptValuePtr object = context_.EvaluateValue(
      "var o = {}; for (var i = 0; i < 200000; i++) o['k' + (199999 - i)] = i; o[7] = 'x'; o");
  bool cut = false;
  PageValue copy = ReadScriptValue(*object, &cut);
  EXPECT_FALSE(cut);
  const PageValue::Object& members = copy.GetObject();
  ASSERT_EQ(members.size(), 200001u);
  EXPECT_EQ(members[0].first, "7");
  EXPECT_EQ(members[1].first, "k199999");
  EXPECT_EQ(members[200000].first, "k0");
  EXPECT_EQ(members[200000].second.GetInt(), 199999);
}

TEST_F(ValueConversionTest, KeysThePageCannotHaveChangedAndKeysThatCannotBeCarried) {
  // The page's own key functions and prototype getters change nothing.
  ValueTree tree = ToTree(
      "var o = {a: 1, b: [2]};"
      "Object.keys = function () { throw new Error('no'); };"
      "Object.defineProperty(Object.prototype, 'length', {get() { return 5; }});"
      "Object.defineProperty(Array.prototype, '0', {get() { return 'forged'; }});"
      "o");
  EXPECT_EQ(tree, ValueTree::parse(R"({"a": 1, "b": [2]})"));
  const char* uncarried[] = {"({'a\\0b': 1, ok: 3})", "({'\\uD800': 2, ok: 3})",
                             "[{ok: 1}, {'\\uDFFF': 1}]"};
  for (const char* source : uncarried) {
    bool cut = false;
    ReadScriptValue(*context_.EvaluateValue(source), &cut);
    EXPECT_TRUE(cut) << source;
  }
}

TEST_F(ValueConversionTest, DepthLimit) {
  bool cut = false;
  ValueTree deep = ToTree("var d = 0; for (var i = 0; i < 1000; i++) d = [d]; d", &cut);
  EXPECT_TRUE(cut);
  int depth = 0;
  for (const ValueTree* node = &deep; node->is_array(); node = &(*node)[0]) ++depth;
  EXPECT_EQ(depth, kValueTreeMaxDepth);

  ValueTree nested = 0;
  for (int i = 0; i < 1000; ++i) nested = ValueTree::array({nested});
  cut = false;
  ValueTreeToPageValue(nested, &cut);
  EXPECT_TRUE(cut);
}

// Long arrays and objects of numbers only cross as one list of doubles; a
// value that is not a number, met anywhere, sends the rest as text. Either
// way each value is read once and every number arrives as the page holds it.
TEST_F(ValueConversionTest, NumberListsKeepEveryNumberAndReadEachValueOnce) {
  context_.Evaluate(
      "var reads = 0;"
      "function numbers(n) { var a = []; for (var i = 0; i < n; i++) a.push(i + 0.25); return a; }"
      "function counted(o, key, v) {"
      "  Object.defineProperty(o, key, {enumerable: true, get() { reads++; return v; }}); }"
      "var odd = [-0, NaN, Infinity, -Infinity, 5e-324, 1.7976931348623157e308, -1e21];");
  struct Case {
    const char* source;
    int reads;  // of the getter
  };
  const Case cases[] = {
      {"numbers(40)", 0},
      {"odd.concat(numbers(20))", 0},
      {"var a = numbers(30); counted(a, 7, 7.5); a", 1},
      {"var a = numbers(30); counted(a, 29, 'last'); a", 1},
      {"var a = numbers(30); counted(a, 0, {x: 1}); a", 1},
      {"var o = {}; numbers(25).forEach(function (n, i) { o['k' + i] = n; }); o", 0},
      {"var o = {}; odd.concat(numbers(20)).forEach(function (n, i) { o['k' + i] = n; });"
       "counted(o, 'k3', 3); o",
       1},
      {"var o = {}; numbers(25).forEach(function (n, i) { o['k' + i] = n; }); o.k12 = 'x'; o", 0},
      {"var s = numbers(20); [s, {s: s, t: s}, s]", 0},
      {"new Float64Array(odd.concat(numbers(20)))", 0},
  };
  for (const Case& c : cases) {
    ScriptValuePtr value = context_.EvaluateValue(c.source);
    jsc_context_set_value(context_.get(), "v", static_cast<JscScriptValue&>(*value).get());
    // The page's own JSON with -0, NaN and the infinities spelled out.
    const std::string page = context_.Evaluate(
        "JSON.stringify(v, function (k, x) { return typeof x !== 'number' || (x === x && "
        "isFinite(x) && !Object.is(x, -0)) ? x : String(Object.is(x, -0) ? '-0' : x); })");
    context_.Evaluate("reads = 0;");
    bool cut = false;
    PageValue copy = ReadScriptValue(*value, &cut);
    EXPECT_FALSE(cut) << c.source;
    EXPECT_EQ(context_.Evaluate("'' + reads"), std::to_string(c.reads)) << c.source;
    // The copy spelled the same way.
    std::string spelled;
    std::function<void(const PageValue&)> spell = [&](const PageValue& v) {
      if (v.IsArray()) {
        spelled += '[';
        for (std::size_t i = 0; i < v.GetArray().size(); ++i) {
          if (i > 0) spelled += ',';
          spell(v.GetArray()[i]);
        }
        spelled += ']';
      } else if (v.type() == PageValue::Type::kObject) {
        spelled += '{';
        for (std::size_t i = 0; i < v.GetObject().size(); ++i) {
          if (i > 0) spelled += ',';
          spelled += '"' + v.GetObject()[i].first + "\":";
          spell(v.GetObject()[i].second);
        }
        spelled += '}';
      } else if (v.IsNumber()) {
        const double d = v.GetDouble();
        jsc_context_set_value(
            context_.get(), "d",
            static_cast<JscScriptValue&>(*context_.script_context().NewNumber(d)).get());
        spelled += context_.Evaluate(
            "(d === d && isFinite(d) && !Object.is(d, -0)) ? JSON.stringify(d) : "
            "JSON.stringify(Object.is(d, -0) ? '-0' : String(d))");
      } else if (v.IsString()) {
        spelled += '"' + v.GetStringUtf8() + '"';
      }
    };
    spell(copy);
    EXPECT_EQ(spelled, page) << c.source;
  }
}

TEST_F(ValueConversionTest, GettersThatThrowReadAsMissing) {
  ValueTree tree = ToTree("({a: 1, get b() { throw new Error('no'); }, c: 3})");
  EXPECT_EQ(tree, ValueTree::parse(R"({"a": 1, "b": null, "c": 3})"));
  EXPECT_EQ(jsc_context_get_exception(context_.get()), nullptr);
}

}  // namespace
}  // namespace quorvane
