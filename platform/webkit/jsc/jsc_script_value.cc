#include "platform/webkit/jsc/jsc_script_value.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/json_string_literal.h"
#include "common/text_conversion.h"
#include "platform/webkit/jsc/jsc_prepared_function.h"
#include "platform/webkit/jsc/jsc_record_lists.h"

namespace quorvane {
namespace {

constexpr auto kDataPropertyFlags = static_cast<JSCValuePropertyFlags>(
    JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE | JSC_VALUE_PROPERTY_WRITABLE);

ScriptValuePtr UndefinedIn(JSCContext* context) {
  return JscScriptValue::Adopt(jsc_value_new_undefined(context));
}

// Wraps the result of a read that may have run page script: a thrown
// exception is cleared and the value reads as undefined.
ScriptValuePtr AdoptRead(JSCContext* context, JSCValue* value) {
  if (ClearPendingException(context) || value == nullptr) {
    if (value != nullptr) g_object_unref(value);
    return UndefinedIn(context);
  }
  return JscScriptValue::Adopt(value);
}

JSCValue* Raw(const ScriptValue& value) { return static_cast<const JscScriptValue&>(value).get(); }

// The copier of a page context: made in the page's own world when its
// functions are installed, before any page script runs, from the engine's
// functions as they are then. It calls only what it took then, so nothing
// the page changes later reaches it; and it reads the page's values where
// the page itself does, which the browser's objects (windows, documents,
// locations) require: read from another realm or script world, their
// bindings take that world for the page's and follow pointers it lacks.
//
// It walks a value once, at the engine's speed, into the copy text that
// ScriptValue::ReadCopyText describes. An object met again after its copy
// was made is not read again: its text is repeated and its values counted
// again against the budget. A copy that would pass the budget stops at once
// and is left out whole, so a structure shared at every level costs no more
// than its distinct objects. Typed arrays and string objects, whose index keys
// cost the page nothing to make, have their length asked before their keys.
constexpr char kCopierSource[] = R"js((function () {
  'use strict';
  var call = Function.prototype.call, bind = Function.prototype.bind;
  function method(f) { return call.apply(bind, [call, f]); }
  var keysOf = Object.keys, isArray = Array.isArray, stringify = JSON.stringify;
  var describe = Object.getOwnPropertyDescriptor, setPrototypeOf = Object.setPrototypeOf;
  var isView = ArrayBuffer.isView;
  var typedLength = method(describe(Object.getPrototypeOf(Int8Array.prototype), 'length').get);
  var Table = Map, tableGet = method(Map.prototype.get), tableSet = method(Map.prototype.set);
  var tableHas = method(Map.prototype.has), tableDelete = method(Map.prototype.delete);
  var join = method(Array.prototype.join), Numbers = Float64Array;
  // A list for the parts of one text: without a prototype, so that no
  // setter the page put on Array.prototype runs as it fills.
  function pieces() { return setPrototypeOf([], null); }

  // The own enumerable keys, in a list without prototype; null when there
  // would be more than `max`.
  function ownKeys(object, max) {
    if (isView(object)) {
      var count = 0;
      try { count = typedLength(object); } catch (e) {}
      if (count > max) return null;
    } else {
      var length = describe(object, 'length');
      if (length && !length.enumerable && typeof length.value === 'number' && length.value > max) return null;
    }
    var keys = keysOf(object);
    if (keys.length > max) return null;
    setPrototypeOf(keys, null);
    return keys;
  }

  // Thrown when the copy would pass its budget: nothing of it is kept.
  var tooLarge = {};

  // Arrays shorter than this are not worth a list of their own.
  var minListLength = 16;

  return function (value, budget, maxDepth, withLists) {
    var left = budget, cut = false, copied = new Table(), ancestors = new Table();
    // The copy text first, then the number lists it names.
    var lists = withLists ? pieces() : null;
    function read(v, depth) {
      if (left === 0) throw tooLarge;
      left--;
      switch (typeof v) {
        case 'string': return stringify(v);
        case 'number': return v === 0 && 1 / v < 0 ? '-0' : '' + v;
        case 'boolean': return v ? 't' : 'f';
        case 'object': if (v === null) return 'n'; break;
        case 'function': break;
        default: return 'u';
      }
      var seen = tableGet(copied, v);
      if (seen !== undefined) {
        if (seen.values - 1 > left) throw tooLarge;
        left -= seen.values - 1;
        return seen.text;
      }
      if (depth >= maxDepth || tableHas(ancestors, v)) { cut = true; return 'x'; }
      tableSet(ancestors, v, true);
      var before = left, text, array = null;
      try { array = isArray(v); } catch (e) {}
      if (array === null) { cut = true; text = 'x'; }
      else text = array ? readElements(v, depth) : readMembers(v, depth);
      tableDelete(ancestors, v);
      tableSet(copied, v, {text: text, values: before - left + 1});
      return text;
    }
    // Reads the first n values of `source` (its elements, or its members
    // named by `keys`), each once, while they are numbers. When all are,
    // they become a list and its name is returned. Else the texts of those
    // read, the first other one's included, go to `parts` from `at`, `taken`
    // says how many, and null is returned.
    var taken = 0;
    function readNumbers(source, keys, n, parts, at, depth) {
      var numbers = null, i = 0, v;
      for (; i < n; i++) {
        try { v = source[keys === null ? i : keys[i]]; } catch (e) { v = undefined; }
        if (typeof v !== 'number') break;
        if (numbers === null) numbers = new Numbers(n);
        numbers[i] = v;
      }
      if (i === n) {
        left -= n;
        lists[lists.length === 0 ? 1 : lists.length] = numbers;  // 0 is the text's
        return '#' + (lists.length - 2);
      }
      for (var j = 0; j < i; j++) parts[at + j] = read(numbers[j], depth + 1);
      parts[at + i] = read(v, depth + 1);
      taken = i + 1;
      return null;
    }
    function readElements(array, depth) {
      var n = 0;
      try { n = array.length; } catch (e) {}
      if (typeof n !== 'number' || !(n >= 0 && n <= 4294967295 && n % 1 === 0)) n = 0;
      if (n > left) { cut = true; return 'x'; }
      var parts = pieces(), i = 0, element;
      if (lists !== null && n >= minListLength) {
        var name = readNumbers(array, null, n, parts, 0, depth);
        if (name !== null) return name;
        i = taken;
      }
      for (; i < n; i++) {
        try { element = array[i]; } catch (e) { element = undefined; }
        parts[i] = read(element, depth + 1);
      }
      return '[' + join(parts, ',') + ']';
    }
    function readMembers(object, depth) {
      var keys = null;
      try { keys = ownKeys(object, left); } catch (e) {}
      if (keys === null) { cut = true; return 'x'; }
      var parts = pieces(), i = 0;
      parts[0] = stringify(keys);
      if (lists !== null && keys.length >= minListLength) {
        var name = readNumbers(object, keys, keys.length, parts, 1, depth);
        if (name !== null) return '{' + parts[0] + name + '}';
        i = taken;
      }
      for (; i < keys.length; i++) {
        var member;
        try { member = object[keys[i]]; } catch (e) { member = undefined; }
        parts[i + 1] = read(member, depth + 1);
      }
      return '{' + join(parts, ',') + '}';
    }
    try {
      var text = read(value, 0);
      text = (cut ? 'x' : '-') + text;
      if (lists === null || lists.length === 0) return text;
      lists[0] = text;
      return lists;
    } catch (e) {
      if (e === tooLarge) return 'xx';
      throw e;
    }
  };
})())js";

// Where a page context keeps its copier.
constexpr char kCopierSlot[] = "velmora-copier";

// The copy text of the copier's answer: the text alone, or a list (the
// copier's own, without prototype) of the text and the number lists it
// names, which go to `number_lists`.
std::string TakeCopy(JSCValue* copy, ScriptValue::NumberLists* number_lists) {
  JSCValue* text = copy;
  if (jsc_value_is_array(copy) && number_lists != nullptr) {
    JSCValue* length = jsc_value_object_get_property(copy, "length");
    const auto count = static_cast<std::uint32_t>(jsc_value_to_double(length));
    g_object_unref(length);
    for (std::uint32_t i = 1; i < count; ++i) {
      JSCValue* list = jsc_value_object_get_property_at_index(copy, i);
      const bool numbers = jsc_value_is_typed_array(list) &&
                           jsc_value_typed_array_get_type(list) == JSC_TYPED_ARRAY_FLOAT64;
      if (numbers) {
        gsize size = 0;
        const auto* data = static_cast<const double*>(jsc_value_typed_array_get_data(list, &size));
        number_lists->emplace_back(data, data + size);
      }
      g_object_unref(list);
      if (!numbers) return "x";
    }
    text = jsc_value_object_get_property_at_index(copy, 0);
  } else {
    g_object_ref(text);
  }
  std::string result = "x";
  if (jsc_value_is_string(text)) {
    // The copy escapes lone surrogates, so its UTF-8 form is whole.
    char* utf8 = jsc_value_to_string(text);
    if (utf8 != nullptr) result = utf8;
    g_free(utf8);
  }
  g_object_unref(text);
  return result;
}
}  // namespace

void PrepareReading(JSCContext* page) {
  DefinePreparedFunction(page, kCopierSlot, kCopierSource);
  PrepareRecordLists(page);
}

bool ClearPendingException(JSCContext* context) {
  if (jsc_context_get_exception(context) == nullptr) return false;
  jsc_context_clear_exception(context);
  return true;
}

JscScriptValue::JscScriptValue(JSCValue* value) : value_(value) {}

JscScriptValue::~JscScriptValue() { g_object_unref(value_); }

ScriptValuePtr JscScriptValue::Adopt(JSCValue* value) {
  return std::make_shared<JscScriptValue>(value);
}

bool JscScriptValue::IsUndefined() const { return jsc_value_is_undefined(value_); }
bool JscScriptValue::IsNull() const { return jsc_value_is_null(value_); }
bool JscScriptValue::IsString() const { return jsc_value_is_string(value_); }
bool JscScriptValue::IsNumber() const { return jsc_value_is_number(value_); }
bool JscScriptValue::IsBool() const { return jsc_value_is_boolean(value_); }
bool JscScriptValue::IsArray() const { return jsc_value_is_array(value_); }
bool JscScriptValue::IsObject() const { return jsc_value_is_object(value_); }

std::u16string JscScriptValue::GetString() const {
  if (!IsString()) return {};
  char* json = jsc_value_to_json(value_, 0);
  ClearPendingException(jsc_value_get_context(value_));
  if (json == nullptr) return {};
  std::u16string text = DecodeJsonStringLiteral(json);
  g_free(json);
  return text;
}

double JscScriptValue::GetDouble() const { return IsNumber() ? jsc_value_to_double(value_) : 0.0; }

bool JscScriptValue::GetBool() const { return IsBool() && jsc_value_to_boolean(value_); }

std::uint32_t JscScriptValue::GetArrayLength() const {
  if (!IsArray()) return 0;
  JSCContext* context = jsc_value_get_context(value_);
  ScriptValuePtr length = AdoptRead(context, jsc_value_object_get_property(value_, "length"));
  return length->GetUInt();
}

ScriptValuePtr JscScriptValue::GetElement(std::uint32_t index) const {
  JSCContext* context = jsc_value_get_context(value_);
  if (!IsObject()) return UndefinedIn(context);
  return AdoptRead(context, jsc_value_object_get_property_at_index(value_, index));
}

ScriptValuePtr JscScriptValue::GetMember(std::string_view key) const {
  JSCContext* context = jsc_value_get_context(value_);
  // The engine takes NUL-terminated names; a key holding NUL cannot be asked for.
  if (!IsObject() || key.find('\0') != std::string_view::npos) return UndefinedIn(context);
  std::string name(key);
  return AdoptRead(context, jsc_value_object_get_property(value_, name.c_str()));
}

std::string JscScriptValue::ReadCopyText(std::size_t max_values, int max_depth,
                                         NumberLists* number_lists) const {
  JSCContext* context = jsc_value_get_context(value_);
  JSCValue* copier = PreparedFunction(context, kCopierSlot);
  if (copier == nullptr) return "x";
  // Beyond 2^53 a double no longer tells counts apart; no value has that many.
  JSCValue* budget = jsc_value_new_number(
      context, static_cast<double>(std::min<std::size_t>(max_values, 1ULL << 53)));
  JSCValue* depth = jsc_value_new_number(context, max_depth);
  JSCValue* with_lists = jsc_value_new_boolean(context, number_lists != nullptr);
  JSCValue* parameters[] = {value_, budget, depth, with_lists};
  JSCValue* copy = jsc_value_function_callv(copier, 4, parameters);
  bool threw = ClearPendingException(context);
  g_object_unref(with_lists);
  g_object_unref(depth);
  g_object_unref(budget);
  g_object_unref(copier);
  std::string text = "x";
  if (copy != nullptr && !threw) text = TakeCopy(copy, number_lists);
  if (copy != nullptr) g_object_unref(copy);
  return text;
}

ScriptValuePtr JscScriptContext::NewUndefined() { return UndefinedIn(context_); }

ScriptValuePtr JscScriptContext::NewNull() {
  return JscScriptValue::Adopt(jsc_value_new_null(context_));
}

ScriptValuePtr JscScriptContext::NewBool(bool value) {
  return JscScriptValue::Adopt(jsc_value_new_boolean(context_, value ? TRUE : FALSE));
}

ScriptValuePtr JscScriptContext::NewNumber(double value) {
  return JscScriptValue::Adopt(jsc_value_new_number(context_, value));
}

ScriptValuePtr JscScriptContext::NewString(std::u16string_view value) {
  if (HasLoneSurrogate(value)) {
    std::string json;
    AppendJsonStringLiteral(value, &json);
    JSCValue* string = jsc_value_new_from_json(context_, json.c_str());
    if (ClearPendingException(context_) || string == nullptr) {
      if (string != nullptr) g_object_unref(string);
      return NewString(u"");
    }
    return JscScriptValue::Adopt(string);
  }
  // The byte form keeps embedded NULs, which the C-string form would cut.
  std::string utf8 = WideToUtf8(value);
  GBytes* bytes = g_bytes_new(utf8.data(), utf8.size());
  JSCValue* string = jsc_value_new_string_from_bytes(context_, bytes);
  g_bytes_unref(bytes);
  return JscScriptValue::Adopt(string);
}

ScriptValuePtr JscScriptContext::NewArray() {
  return JscScriptValue::Adopt(jsc_value_new_array(context_, G_TYPE_NONE));
}

ScriptValuePtr JscScriptContext::NewObject() {
  return JscScriptValue::Adopt(jsc_value_new_object(context_, nullptr, nullptr));
}

ScriptValuePtr JscScriptContext::NewFromJson(const std::string& json) {
  JSCValue* value = jsc_value_new_from_json(context_, json.c_str());
  if (ClearPendingException(context_) || value == nullptr || jsc_value_is_undefined(value)) {
    if (value != nullptr) g_object_unref(value);
    return nullptr;
  }
  return JscScriptValue::Adopt(value);
}

ScriptValuePtr JscScriptContext::NewRecordLists(const RecordLists& lists) {
  JSCValue* made = MakeRecordLists(context_, lists);
  if (made == nullptr) return nullptr;
  return JscScriptValue::Adopt(made);
}

void JscScriptContext::SetElement(ScriptValue& array, std::uint32_t index,
                                  const ScriptValue& value) {
  std::string name = std::to_string(index);
  jsc_value_object_define_property_data(Raw(array), name.c_str(), kDataPropertyFlags, Raw(value));
  ClearPendingException(context_);
}

void JscScriptContext::SetMember(ScriptValue& object, std::string_view key,
                                 const ScriptValue& value) {
  if (key.find('\0') != std::string_view::npos) return;
  std::string name(key);
  jsc_value_object_define_property_data(Raw(object), name.c_str(), kDataPropertyFlags, Raw(value));
  ClearPendingException(context_);
}

ScriptValuePtr JscScriptContext::GetHiddenSlot(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return NewUndefined();
  std::string key(name);
  JSCValue* global = jsc_context_get_global_object(context_);
  JSCValue* value = jsc_value_object_get_property(global, key.c_str());
  g_object_unref(global);
  if (ClearPendingException(context_) || value == nullptr) {
    if (value != nullptr) g_object_unref(value);
    return NewUndefined();
  }
  return JscScriptValue::Adopt(value);
}

void JscScriptContext::SetHiddenSlot(std::string_view name, const ScriptValue& value) {
  if (name.find('\0') != std::string_view::npos) return;
  // Not configurable, so the page cannot turn it into an accessor or delete
  // it; writable, so each call can put a new value in.
  constexpr auto kHiddenSlotFlags = JSC_VALUE_PROPERTY_WRITABLE;
  std::string key(name);
  JSCValue* global = jsc_context_get_global_object(context_);
  jsc_value_object_define_property_data(global, key.c_str(), kHiddenSlotFlags, Raw(value));
  g_object_unref(global);
  ClearPendingException(context_);
}

}  // namespace quorvane
