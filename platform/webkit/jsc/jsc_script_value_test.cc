/*
 * Checks the JavaScriptCore value adapters against real script run in a JscTestContext, whose
 * constructor prepares reading before any test script, as a page's context would be. Values come
 * from evaluated source, where a throw reads as undefined, or from script_context(), and reach the
 * engine through jsc_context_set_value on the raw JSCValue so script can inspect them. The tests
 * pin down strict kind checks and getters, unit-exact strings, own-key order in ReadCopyText,
 * reads that leave no exception, data-only filling, hidden global slots, and the exported
 * functions' behaviour and lifetime.
 */
#include "platform/webkit/jsc/jsc_script_value.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/webkit/jsc/jsc_functions.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

// One evaluated source with the answer each kind check must give; a value may match several kinds,
// as an array is also an object, or none, as a symbol.
struct KindCase {
  const char* code;
  bool is_string, is_int, is_uint, is_double, is_bool, is_array, is_object, is_null, is_undefined;
};

// The number rows trace the integer ranges: 2147483647 is int and uint, 2147483648 only uint,
// 4294967295 still uint, 4294967296 neither, and -2147483648 is int while -2147483649 is not. -0
// counts as int and uint, NaN and Infinity only as double, and a boxed Number or a function is an
// object.
TEST(JscScriptValueTest, KindTests) {
  const KindCase cases[] = {
      {"'12'", true, false, false, false, false, false, false, false, false},
      {"12", false, true, true, true, false, false, false, false, false},
      {"-1", false, true, false, true, false, false, false, false, false},
      {"1.5", false, false, false, true, false, false, false, false, false},
      {"4294967295", false, false, true, true, false, false, false, false, false},
      {"4294967296", false, false, false, true, false, false, false, false, false},
      {"2147483647", false, true, true, true, false, false, false, false, false},
      {"2147483648", false, false, true, true, false, false, false, false, false},
      {"-2147483648", false, true, false, true, false, false, false, false, false},
      {"-2147483649", false, false, false, true, false, false, false, false, false},
      {"-0", false, true, true, true, false, false, false, false, false},
      {"NaN", false, false, false, true, false, false, false, false, false},
      {"Infinity", false, false, false, true, false, false, false, false, false},
      {"true", false, false, false, false, true, false, false, false, false},
      {"[]", false, false, false, false, false, true, true, false, false},
      {"({})", false, false, false, false, false, false, true, false, false},
      {"(function () {})", false, false, false, false, false, false, true, false, false},
      {"null", false, false, false, false, false, false, false, true, false},
      {"undefined", false, false, false, false, false, false, false, false, true},
      {"Symbol('s')", false, false, false, false, false, false, false, false, false},
      {"new Number(5)", false, false, false, false, false, false, true, false, false},
  };
  JscTestContext context;
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.code);
    ScriptValuePtr value = context.EvaluateValue(c.code);
    EXPECT_EQ(value->IsString(), c.is_string);
    EXPECT_EQ(value->IsInt(), c.is_int);
    EXPECT_EQ(value->IsUInt(), c.is_uint);
    EXPECT_EQ(value->IsDouble(), c.is_double);
    EXPECT_EQ(value->IsBool(), c.is_bool);
    EXPECT_EQ(value->IsArray(), c.is_array);
    EXPECT_EQ(value->IsObject(), c.is_object);
    EXPECT_EQ(value->IsNull(), c.is_null);
    EXPECT_EQ(value->IsUndefined(), c.is_undefined);
  }
}

// Getters never convert: the number 1 and the string 'true' read false, the number 12 reads as an
// empty string, '12' reads 0.0, and -0 reads as the int 0.
TEST(JscScriptValueTest, StrictReading) {
  JscTestContext context;
  EXPECT_EQ(context.EvaluateValue("4294967295")->GetUInt(), 4294967295u);
  EXPECT_EQ(context.EvaluateValue("-7")->GetInt(), -7);
  EXPECT_EQ(context.EvaluateValue("-0")->GetInt(), 0);
  EXPECT_FALSE(context.EvaluateValue("1")->GetBool());
  EXPECT_FALSE(context.EvaluateValue("'true'")->GetBool());
  EXPECT_TRUE(context.EvaluateValue("true")->GetBool());
  EXPECT_EQ(context.EvaluateValue("12")->GetString(), u"");
  EXPECT_EQ(context.EvaluateValue("'12'")->GetDouble(), 0.0);
}

// Strings survive both directions unit for unit, with an embedded NUL, lone surrogates, a
// surrogate pair, control characters and the empty string.
TEST(JscScriptValueTest, StringsKeepEveryUnit) {
  JscTestContext context;
  const std::u16string texts[] = {
      std::u16string(u"a\0b", 3), u"x\xD800y",     u"\xDC00",
      u"\U0001F600 \u65E5\u8A18", u"\"\\\n\t\x01", u"",
  };
  for (const std::u16string& text : texts) {
    ScriptValuePtr made = context.script_context().NewString(text);
    ASSERT_TRUE(made->IsString());
    EXPECT_EQ(made->GetString(), text);
  }
  ScriptValuePtr read = context.EvaluateValue("'a\\u0000b\\uD800c'");
  EXPECT_EQ(read->GetString(), std::u16string(u"a\0b\xD800"
                                              u"c",
                                              5));
  // The engine sees the same text the program made.
  ScriptValuePtr with_nul = context.script_context().NewString(std::u16string(u"p\0q", 3));
  // A length of 3 and char code 0 at index 1 show the NUL reached the engine instead of ending the
  // string.
  jsc_context_set_value(context.get(), "made", static_cast<JscScriptValue&>(*with_nul).get());
  EXPECT_EQ(context.Evaluate("made.length + ':' + made.charCodeAt(1)"), "3:0");
}

// Own enumerable keys come in the engine's order, integer-like keys ascending before string keys
// in insertion order; inherited and non-enumerable members are left out of the copy.
TEST(JscScriptValueTest, OwnKeysInOrderWithoutInheritedOnes) {
  JscTestContext context;
  ScriptValuePtr object = context.EvaluateValue(
      "var o = Object.create({inherited: 1}); o.b = 1; o.a = 2; o[2] = 0; o[1] = 0;"
      "Object.defineProperty(o, 'hidden', {value: 3, enumerable: false}); o");
  EXPECT_EQ(object->ReadCopyText(100, 10), R"(-{["1","2","b","a"],0,0,1,2})");
  EXPECT_EQ(object->GetMember("inherited")->GetInt(),
            1);  // a member read follows the prototype chain
  EXPECT_TRUE(object->GetMember("missing")->IsUndefined());
}

// The page replaces the functions a copier could call and then nulls Object; since reading was
// prepared before this script, the copy still lists the real keys and values and no exception is
// left pending.
TEST(JscScriptValueTest, OwnKeysComeFromTheEngineWhateverThePageChanged) {
  JscTestContext context;
  ScriptValuePtr object = context.EvaluateValue(
      "var o = {a: 1, b: 2};"
      "Object.keys = function () { throw new Error('no'); };"
      "Object.getOwnPropertyNames = function () { return []; };"
      "JSON.stringify = function () { return '[\"forged\"]'; };"
      "Array.prototype.toJSON = function () { return ['forged']; };"
      "Object.defineProperty(Object.prototype, 'length', {get() { throw 1; }});"
      "Object.defineProperty(Array.prototype, '0', {get() { return 'forged'; }});"
      "Map.prototype.get = function () { return {text: 'forged', values: 1}; };"
      "Function.prototype.call = function () { throw 3; };"
      "Object = null; o");
  EXPECT_EQ(object->ReadCopyText(100, 10), R"(-{["a","b"],1,2})");
  EXPECT_EQ(jsc_context_get_exception(context.get()), nullptr);
}

// Keys reach the copy with every unit; the bridge refuses the ones it cannot
// carry.
TEST(JscScriptValueTest, KeysKeepEveryUnitInTheCopy) {
  // A key with a NUL or a lone surrogate is written as an escape, while a complete surrogate pair
  // is written as raw bytes.
  JscTestContext context;
  const std::pair<const char*, const char*> cases[] = {
      {"({'a\\0b': 1, ok: 3})", R"(-{["a\u0000b","ok"],1,3})"},
      {"({'\\uD800': 2, ok: 3})", R"(-{["\ud800","ok"],2,3})"},
      {"({'\\uD83D\\uDE00': 1})", "-{[\"\xF0\x9F\x98\x80\"],1}"},
  };
  for (const auto& [source, copy] : cases) {
    EXPECT_EQ(context.EvaluateValue(source)->ReadCopyText(100, 10), copy) << source;
  }
}

// A throwing getter reads as undefined, its exception is cleared, and later reads on the same
// object still work.
TEST(JscScriptValueTest, ThrowingReadsLeaveNoException) {
  JscTestContext context;
  ScriptValuePtr getter = context.EvaluateValue("({get x() { throw new Error('boom'); }, y: 2})");
  EXPECT_TRUE(getter->GetMember("x")->IsUndefined());
  EXPECT_EQ(jsc_context_get_exception(context.get()), nullptr);
  EXPECT_EQ(getter->GetMember("y")->GetInt(), 2);

  ScriptValuePtr proxy =
      context.EvaluateValue("new Proxy([1, 2], {ownKeys() { throw 1; }, get() { throw 2; }})");
  EXPECT_EQ(proxy->ReadCopyText(100, 10), "-[]");  // its length read as missing
  // When listing an object's own keys throws, the copy comes out as the text xx.
  EXPECT_EQ(context.EvaluateValue("new Proxy({}, {ownKeys() { throw 1; }})")->ReadCopyText(100, 10),
            "xx");
  EXPECT_TRUE(proxy->GetElement(0)->IsUndefined());
  EXPECT_TRUE(proxy->GetMember("length")->IsUndefined());
  EXPECT_EQ(jsc_context_get_exception(context.get()), nullptr);
}

// Length follows the length property, so the unset tail counts (5, not 3), and a hole reads as
// undefined.
TEST(JscScriptValueTest, ArraysAndHoles) {
  JscTestContext context;
  ScriptValuePtr array = context.EvaluateValue("var a = [1, , 'x']; a.length = 5; a");
  EXPECT_EQ(array->GetArrayLength(), 5u);
  EXPECT_EQ(array->GetElement(0)->GetInt(), 1);
  EXPECT_TRUE(array->GetElement(1)->IsUndefined());
  EXPECT_EQ(array->GetElement(2)->GetString(), u"x");
  // A plain object with a length member is not an array, so its length reads 0.
  EXPECT_EQ(context.EvaluateValue("({length: 3})")->GetArrayLength(), 0u);
}

// Setters on both prototypes count every assignment; trapped staying 0 shows that SetMember and
// SetElement define own data properties instead of assigning through the prototype chain.
TEST(JscScriptValueTest, MadeObjectsAreDataOnly) {
  JscTestContext context;
  // A setter on the prototype must not run when a result is filled.
  context.Evaluate(
      "var trapped = 0; Object.defineProperty(Object.prototype, 'k', {set(v) { trapped++; }});"
      "Object.defineProperty(Array.prototype, '0', {set(v) { trapped++; }});");
  ScriptContext& make = context.script_context();
  ScriptValuePtr object = make.NewObject();
  make.SetMember(*object, "k", *make.NewNumber(1));
  ScriptValuePtr array = make.NewArray();
  make.SetElement(*array, 0, *make.NewString(u"v"));
  make.SetMember(*object, "list", *array);
  jsc_context_set_value(context.get(), "made", static_cast<JscScriptValue&>(*object).get());
  EXPECT_EQ(
      context.Evaluate("trapped + ':' + JSON.stringify(made) + ':' + Array.isArray(made.list)"),
      "0:{\"k\":1,\"list\":[\"v\"]}:true");
}

// A hidden slot lives on the global object: unset it reads undefined, and once set it is not
// enumerable, cannot be deleted and cannot become an accessor.
TEST(JscScriptValueTest, HiddenSlotsKeepValuesOutOfThePagesSight) {
  JscTestContext context;
  ScriptContext& make = context.script_context();
  EXPECT_TRUE(make.GetHiddenSlot("kept")->IsUndefined());
  ScriptValuePtr kept = make.NewArray();
  make.SetElement(*kept, 0, *make.NewNumber(7));
  make.SetHiddenSlot("kept", *kept);
  // Dropping the program's pointer shows the slot alone keeps the array alive.
  kept.reset();
  EXPECT_EQ(context.Evaluate("Object.keys(globalThis).length"), "0");
  // The page can neither delete it nor turn it into an accessor.
  EXPECT_EQ(context.Evaluate("delete globalThis.kept"), "false");
  EXPECT_EQ(
      context.Evaluate(
          "try { Object.defineProperty(globalThis, 'kept', { get() { return 1; } }); 'defined'; }"
          " catch (e) { 'refused'; }"),
      "refused");
  EXPECT_EQ(make.GetHiddenSlot("kept")->GetElement(0)->GetInt(), 7);
  make.SetHiddenSlot("kept", *make.NewUndefined());
  EXPECT_TRUE(make.GetHiddenSlot("kept")->IsUndefined());
}

// Handler chosen by the function's index in the name list: index 1 throws, index 2 returns null,
// any other counts the call and returns the argument count.
class EchoTarget : public ScriptFunctionTarget {
 public:
  ScriptValuePtr Call(std::size_t function_index, ScriptContext& context,
                      const std::vector<ScriptValuePtr>& arguments) override {
    if (function_index == 1) throw std::runtime_error("handler failure");
    if (function_index == 2) return nullptr;
    calls++;
    return context.NewNumber(static_cast<double>(arguments.size()));
  }
  int calls = 0;
};

// Neither a throwing handler nor a null result reaches script as an exception; both give
// undefined. The assignment to F_Count does not take, so the next call runs with no arguments and
// gives 0, and calls ends at 2 from the two F_Count calls.
TEST(JscFunctionsTest, FunctionsAreReadOnlyAndNeverThrow) {
  JscTestContext context;
  auto target = std::make_shared<EchoTarget>();
  DefineScriptFunctions(context.get(), {"F_Count", "F_Throws", "F_Null"}, target);
  EXPECT_EQ(context.Evaluate("F_Count(1, 2, 3)"), "3");
  EXPECT_EQ(context.Evaluate("F_Count = 5; F_Count()"), "0");
  EXPECT_EQ(context.Evaluate("typeof F_Throws()"), "undefined");
  EXPECT_EQ(context.Evaluate("typeof F_Null()"), "undefined");
  EXPECT_EQ(target->calls, 2);
}

// The functions hold a shared reference to their target: it outlives the caller's pointer and is
// released when the context is destroyed at the end of the block.
TEST(JscFunctionsTest, TargetLivesAsLongAsTheFunctions) {
  std::weak_ptr<EchoTarget> weak;
  {
    JscTestContext context;
    auto target = std::make_shared<EchoTarget>();
    weak = target;
    DefineScriptFunctions(context.get(), {"F_Count"}, std::move(target));
    EXPECT_FALSE(weak.expired());
  }
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace quorvane
