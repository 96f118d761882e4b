// The JSON file text made straight from the engine's copy, against the file
// the value tree's writer makes of the same value read as page values: the
// same bytes, and the same values refused.
#include "bridge/script_json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/script_conversion.h"
#include "bridge/value_tree_conversion.h"
#include "common/json_file.h"
#include "common/safe_save.h"
#include "common/scoped_temp_dir.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

class ScriptJsonTextTest : public ::testing::Test {
 protected:
  // The file SaveJsonFile writes of the value's page copy; nothing when the
  // copy is cut or the tree refused.
  std::optional<std::string> TreeFile(const ScriptValue& value, std::size_t max_values) {
    bool cut = false;
    ValueTree tree = PageValueToValueTree(ReadScriptValue(value, &cut, max_values), &cut);
    if (cut || SaveJsonFile(dir_ / "tree.json", tree, false) != kErrorSuccess) return std::nullopt;
    return ScopedTempDir::ReadFile(dir_ / "tree.json");
  }

  // The file of the text made straight from the copy; nothing when refused.
  std::optional<std::string> DirectFile(const ScriptValue& value, std::size_t max_values) {
    std::string json;
    if (!ReadScriptJsonText(value, &json, max_values)) {
      EXPECT_EQ(json, "");
      return std::nullopt;
    }
    EXPECT_EQ(SaveUtf8TextWithBackup(dir_ / "direct.json", json, false), kErrorSuccess);
    return ScopedTempDir::ReadFile(dir_ / "direct.json");
  }

  void ExpectSameFile(const ScriptValue& value, std::size_t max_values = kScriptReadMaxValues) {
    std::optional<std::string> tree = TreeFile(value, max_values);
    std::optional<std::string> direct = DirectFile(value, max_values);
    ASSERT_EQ(direct.has_value(), tree.has_value()) << (tree ? *tree : *direct);
    if (tree) {
      EXPECT_EQ(*direct, *tree);
    }
  }

  JscTestContext context_;
  ScopedTempDir dir_;
};

TEST_F(ScriptJsonTextTest, WritesTheTreeWritersText) {
  ScriptValuePtr value = context_.EvaluateValue("({b: [1, 'x', [], {}], a: {}})");
  std::string json;
  ASSERT_TRUE(ReadScriptJsonText(*value, &json));
  EXPECT_EQ(json, "{\n  \"a\": {},\n  \"b\": [\n    1,\n    \"x\",\n    [],\n    {}\n  ]\n}");
}

TEST_F(ScriptJsonTextTest, SameFileAsThroughTheValueTree) {
  const char* values[] = {
      // Keys in byte order: index keys, empty, upper case, beyond the BMP
      // (after U+FF41 in UTF-8, before it in UTF-16).
      "({10: 'a', 9: 'b', '-1': 'c', B: 1, a: 2, '': 3, '\\uFF41': 4, '\\u{1F600}': 5, 'é': 6})",
      "({'a\"b': 1, 'back\\\\slash': 2, 'tab\\tkey': 3, 'ctl\\u0001': 4, 'nl\\n': 5, '\\u007f': "
      "6})",
      "(['q\"', 'b\\\\', '\\b\\f\\n\\r\\t', '\\u0000\\u001f\\u007f', '\\uD800x', 'x\\uDC00', "
      "'\\u{1F600}', '</script>', '\\u2028', '日記', ''])",
      "([0, -0, 1, -1, 2147483647, 2147483648, 4294967295, 4294967296, -2147483648, -2147483649, "
      "0.1, 1e21, 1e-7, 123456789012345680000, 5e-324, 1.7976931348623157e308, NaN, Infinity, "
      "-Infinity, 0.30000000000000004, 1e15, 1e16, 123.456, -1.5e-300])",
      // Number lists: arrays and objects of numbers only, long enough.
      "Array.from({length: 40}, function (_, i) { return [NaN, -0, 4294967295, 1e21, i / 3][i % "
      "5]; })",
      "(function () { var o = {}; for (var i = 0; i < 40; i++) o['k' + (i * 7 % 40)] = i * 1.25 - "
      "3;"
      " return o; })()",
      "(function () { var o = {}; for (var i = 0; i < 40; i++) o['k' + i] = i == 30 ? 'x' : i;"
      " return [o, Array.from({length: 30}, function (_, i) { return i == 20 ? [i] : i; })]; })()",
      "({a: [], b: {}, c: [[]], d: [{}], e: [true, false, null, undefined, , 1]})",
      "(function () { var f = function () {}; f.b = 1; f.a = [2]; return {f: f, g: function () {}};"
      " })()",
      "({d: new Date(0), m: new Map([[1, 2]]), t: new Uint8Array([1, 2, 3]), s: new String('ab'),"
      " n: new Number(5), sym: Symbol('q'), big: 10n, get got() { return 'read'; }})",
      "(function () { var o = {b: 1, a: 2}; return [o, {x: o, y: [o, o]}]; })()",
      // Many keys: sorted a byte at a time, runs of one eight-byte prefix
      // by their whole keys.
      "(function () { var o = {}; for (var i = 0; i < 600; i++)"
      " o['same-prefix-' + (i * 7919 % 600)] = i % 3 ? i : 'v' + i; return o; })()",
      "(function () { var o = {}; for (var i = 0; i < 700; i++)"
      " o[String.fromCharCode(97 + i % 26) + (i * 31 % 700)] = i * 0.25; return o; })()",
      "(function () { var o = {}; for (var i = 0; i < 400; i++)"
      " o[['\\u00e9', '\\u{1F600}', 'tab\\t', '\\uFF41', 'Z', ''][i % 6] + i] = [i]; return o; "
      "})()",
      // Nesting to the limit, and past it.
      "(function () { var v = {k: 1}; for (var i = 0; i < 255; i++) v = i % 2 ? [v] : {b: v, a: i};"
      " return v; })()",
      "(function () { var v = {k: 1}; for (var i = 0; i < 256; i++) v = [v]; return v; })()",
      // Refused: loops, keys that cannot be carried, keys that cannot be read.
      "(function () { var o = {a: 1}; o.self = {o: o}; return o; })()",
      "({ok: {'a\\0b': 1}})",
      "({ok: [{'\\uD800': 1}]})",
      "[new Proxy({}, {ownKeys() { throw 1; }})]",
  };
  for (const char* code : values) {
    SCOPED_TRACE(code);
    ExpectSameFile(*context_.EvaluateValue(code));
  }
}

TEST_F(ScriptJsonTextTest, CopiesOverTheBudgetAreRefusedWhole) {
  ScriptValuePtr value = context_.EvaluateValue(
      "({list: Array.from({length: 30}, function (_, i) { return i; }), more: [1, 2, 3]})");
  for (std::size_t budget : {10, 34, 35, 36}) {
    SCOPED_TRACE(budget);
    ExpectSameFile(*value, budget);
  }
}

// A value whose engine copy is the given text, to hold copies no page value
// gives: keys twice, keys or values missing, malformed texts.
class CopyTextValue : public ScriptValue {
 public:
  CopyTextValue(std::string text, NumberLists number_lists)
      : text_(std::move(text)), number_lists_(std::move(number_lists)) {}

  bool IsUndefined() const override { return false; }
  bool IsNull() const override { return false; }
  bool IsString() const override { return false; }
  bool IsNumber() const override { return false; }
  bool IsBool() const override { return false; }
  bool IsArray() const override { return false; }
  bool IsObject() const override { return true; }
  std::u16string GetString() const override { return {}; }
  double GetDouble() const override { return 0; }
  bool GetBool() const override { return false; }
  std::uint32_t GetArrayLength() const override { return 0; }
  ScriptValuePtr GetElement(std::uint32_t) const override { return Undefined(); }
  ScriptValuePtr GetMember(std::string_view) const override { return Undefined(); }
  using ScriptValue::ReadCopyText;
  std::string ReadCopyText(std::size_t, int, NumberLists* number_lists) const override {
    if (number_lists != nullptr) *number_lists = number_lists_;
    return text_;
  }

 private:
  static ScriptValuePtr Undefined() { return std::make_shared<CopyTextValue>("-u", NumberLists{}); }

  std::string text_;
  NumberLists number_lists_;
};

TEST_F(ScriptJsonTextTest, CopyTextsNoPageValueGives) {
  const ScriptValue::NumberLists lists = {{1.5, -0.0, 4294967295.0}, {7}};
  const char* texts[] = {
      R"(-{["a","b","a"],1,2,3})",  // a key twice: its last value
      R"(-{["b","a","b"]#0})",
      R"(-{["a","b"],1})",    // a key without value
      R"(-{["a"],1,2,[3]})",  // values beyond the keys
      R"(-{["a"],1,x})",      // one of them left out
      R"(-[#0,#1,{["z","y\n"],1,2}])",
      R"(-[#0,#1,{["z","y\u0000"],1,2}])",
      R"(-{["a","b"]#1})",  // a list of the wrong length
      R"(-[NaN,-Infinity,1e+21,-0,1e-7])",
      R"(-[1,])",
      R"(-[1)",
      R"(-"abc)",
      R"(-#9)",
      R"(-{"a"})",
      R"(-{["a"],1}x)",
      R"(x{["a"],1})",
      R"(-[u,n,t,f,"\u0041\ud800"])",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ExpectSameFile(CopyTextValue(text, lists));
  }
  // Many keys, one of them twice.
  std::string keys;
  std::string values;
  for (int i = 0; i < 300; ++i) {
    keys += "\"k" + std::to_string(i * 7 % 300) + "\",";
    values += "," + std::to_string(i);
  }
  ExpectSameFile(CopyTextValue("-{[" + keys + "\"k5\"]" + values + ",-1}", lists));
}

}  // namespace
}  // namespace quorvane
