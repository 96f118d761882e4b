#include "platform/webkit/jsc/jsc_script_value.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/text_conversion.h"
#include "common/value_tree.h"

namespace quorvane {
namespace {

constexpr auto kDataPropertyFlags = static_cast<JSCValuePropertyFlags>(
    JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE | JSC_VALUE_PROPERTY_WRITABLE);

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the JSON string literal that the engine writes for a string. The
// engine's own UTF-8 form stops at a lone surrogate; its JSON form escapes
// lone surrogates and control characters, so every UTF-16 unit survives.
std::u16string DecodeJsonStringLiteral(std::string_view json) {
  std::u16string text;
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return text;
  json = json.substr(1, json.size() - 2);
  text.reserve(json.size());
  std::size_t run_start = 0;
  std::size_t i = 0;
  auto flush_run = [&](std::size_t end) {
    if (end > run_start) text += Utf8ToWide(json.substr(run_start, end - run_start));
  };
  while (i < json.size()) {
    if (json[i] != '\\') {
      ++i;
      continue;
    }
    flush_run(i);
    if (i + 1 >= json.size()) break;
    char escape = json[i + 1];
    i += 2;
    switch (escape) {
      case 'b': text += u'\b'; break;
      case 'f': text += u'\f'; break;
      case 'n': text += u'\n'; break;
      case 'r': text += u'\r'; break;
      case 't': text += u'\t'; break;
      case 'u': {
        if (i + 4 > json.size()) {
          i = json.size();
          break;
        }
        int unit = 0;
        for (int k = 0; k < 4; ++k) {
          int digit = HexDigit(json[i + k]);
          unit = unit * 16 + (digit < 0 ? 0 : digit);
        }
        text += static_cast<char16_t>(unit);
        i += 4;
        break;
      }
      default: text += static_cast<char16_t>(static_cast<unsigned char>(escape)); break;
    }
    run_start = i;
  }
  flush_run(json.size());
  return text;
}

bool HasLoneSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) return true;
  }
  return false;
}

// A JSON string literal that escapes every unit outside printable ASCII, for
// texts the engine's UTF-8 entry point cannot carry (lone surrogates).
std::string EncodeJsonStringLiteral(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json;
  json.reserve(text.size() * 6 + 2);
  json += '"';
  for (char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F && unit != u'"' && unit != u'\\') {
      json += static_cast<char>(unit);
    } else {
      json += "\\u";
      json += kHex[(unit >> 12) & 0xF];
      json += kHex[(unit >> 8) & 0xF];
      json += kHex[(unit >> 4) & 0xF];
      json += kHex[unit & 0xF];
    }
  }
  json += '"';
  return json;
}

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

// Functions from a realm of their own in the page's engine, where no page
// script has ever run, so no page can change what they do. Kept on the page
// context's wrapper; they hold nothing of the page.
constexpr char kPristineKey[] = "velmora-pristine";

// The object's own enumerable string keys as one JSON text (one call instead
// of one per key).
constexpr char kOwnKeysSource[] = "(function (object) { return JSON.stringify(Object.keys(object)); })";

// The first n elements, each read once: a Float64Array when all are numbers
// (handed over as one block), else a plain array of them.
constexpr char kElementsSource[] =
    "(function (array, n) {"
    "  var values = new Array(n), numbers = new Float64Array(n), all = true;"
    "  for (var i = 0; i < n; i++) {"
    "    var value;"
    "    try { value = array[i]; } catch (e) { value = undefined; }"
    "    values[i] = value;"
    "    if (typeof value === 'number') numbers[i] = value; else all = false;"
    "  }"
    "  return all ? numbers : values;"
    "})";

// The same object read through different contexts has different wrappers:
// values met while reading are all taken into the realm, where one object
// has one wrapper, so that an object met again inside itself is known.
constexpr char kIdentitySource[] = "(function (value) { return value; })";

struct PristineFunctions {
  JSCContext* realm = nullptr;  // kept alive by the functions
  JSCValue* own_keys = nullptr;
  JSCValue* elements = nullptr;
  JSCValue* identity = nullptr;
};

// The realm's own pointer to its functions, owned by the page context.
constexpr char kRealmKey[] = "velmora-pristine-realm";

void FreePristine(gpointer data) {
  auto* functions = static_cast<PristineFunctions*>(data);
  if (functions->realm != nullptr) g_object_set_data(G_OBJECT(functions->realm), kRealmKey, nullptr);
  for (JSCValue* function : {functions->own_keys, functions->elements, functions->identity}) {
    if (function != nullptr) g_object_unref(function);
  }
  delete functions;
}

JSCValue* PristineFunction(JSCContext* realm, const char* source) {
  JSCValue* function = jsc_context_evaluate(realm, source, -1);
  if (function != nullptr && jsc_value_is_function(function)) return function;
  if (function != nullptr) g_object_unref(function);
  return nullptr;
}

// The functions for values of `context`, a page's or the realm itself.
const PristineFunctions& Pristine(JSCContext* context) {
  for (const char* key : {kPristineKey, kRealmKey}) {
    auto* cached = static_cast<PristineFunctions*>(g_object_get_data(G_OBJECT(context), key));
    if (cached != nullptr) return *cached;
  }
  auto* functions = new PristineFunctions;
  JSCContext* realm = jsc_context_new_with_virtual_machine(jsc_context_get_virtual_machine(context));
  functions->own_keys = PristineFunction(realm, kOwnKeysSource);
  functions->elements = PristineFunction(realm, kElementsSource);
  functions->identity = PristineFunction(realm, kIdentitySource);
  functions->realm = realm;
  g_object_set_data(G_OBJECT(realm), kRealmKey, functions);
  g_object_set_data_full(G_OBJECT(context), kPristineKey, functions, FreePristine);
  g_object_unref(realm);  // each function keeps its realm alive
  return *functions;
}

// Calls a pristine function; null, with every exception cleared, when it threw.
JSCValue* CallPristine(JSCContext* page, JSCValue* function, std::initializer_list<JSCValue*> arguments) {
  if (function == nullptr) return nullptr;
  std::vector<JSCValue*> parameters(arguments);
  JSCValue* result =
      jsc_value_function_callv(function, static_cast<unsigned>(parameters.size()), parameters.data());
  bool threw = ClearPendingException(jsc_value_get_context(function));
  threw = ClearPendingException(page) || threw;
  if (threw && result != nullptr) {
    g_object_unref(result);
    return nullptr;
  }
  return result;
}

}  // namespace

bool ClearPendingException(JSCContext* context) {
  if (jsc_context_get_exception(context) == nullptr) return false;
  jsc_context_clear_exception(context);
  return true;
}

JscScriptValue::JscScriptValue(JSCValue* value) : value_(value) {}

JscScriptValue::~JscScriptValue() {
  if (canonical_ != nullptr) g_object_unref(canonical_);
  g_object_unref(value_);
}

const void* JscScriptValue::Identity() const {
  if (canonical_ != nullptr) return canonical_;
  JSCContext* context = jsc_value_get_context(value_);
  const PristineFunctions& functions = Pristine(context);
  if (functions.realm != context && jsc_value_is_object(value_)) {
    canonical_ = CallPristine(context, functions.identity, {value_});
  }
  if (canonical_ == nullptr) canonical_ = JSC_VALUE(g_object_ref(value_));
  return canonical_;
}

ScriptValuePtr JscScriptValue::Adopt(JSCValue* value) { return std::make_shared<JscScriptValue>(value); }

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

void JscScriptValue::ReadElements(std::uint32_t length, std::vector<double>* numbers,
                                  std::vector<ScriptValuePtr>* elements) const {
  numbers->clear();
  elements->clear();
  if (length == 0) return;
  JSCContext* context = jsc_value_get_context(value_);
  JSCValue* count = jsc_value_new_number(context, length);
  JSCValue* result = CallPristine(context, Pristine(context).elements, {value_, count});
  g_object_unref(count);
  if (result == nullptr) {
    elements->assign(length, UndefinedIn(context));
    return;
  }
  if (jsc_value_is_typed_array(result)) {
    gsize size = 0;
    const auto* data = static_cast<const double*>(jsc_value_typed_array_get_data(result, &size));
    if (data != nullptr && size == length) numbers->assign(data, data + size);
  }
  if (numbers->empty()) {
    // The plain array of the same values: no getter of the page's array runs
    // again.
    elements->reserve(length);
    JSCContext* realm = jsc_value_get_context(result);
    for (std::uint32_t i = 0; i < length; ++i) {
      elements->push_back(AdoptRead(realm, jsc_value_object_get_property_at_index(result, i)));
    }
  }
  g_object_unref(result);
}

bool JscScriptValue::GetOwnKeys(std::vector<std::string>* keys) const {
  keys->clear();
  if (!IsObject()) return true;
  JSCContext* context = jsc_value_get_context(value_);
  JSCValue* json = CallPristine(context, Pristine(context).own_keys, {value_});
  char* text = json != nullptr && jsc_value_is_string(json) ? jsc_value_to_string(json) : nullptr;
  if (json != nullptr) g_object_unref(json);
  if (text == nullptr) return false;
  // The engine writes a lone surrogate as an escape the JSON reader refuses,
  // and NUL as an escape it accepts.
  ValueTree list = ValueTree::parse(text, nullptr, false);
  g_free(text);
  if (!list.is_array()) return false;
  keys->reserve(list.size());
  for (ValueTree& key : list) {
    if (!key.is_string() || key.get_ref<const std::string&>().find('\0') != std::string::npos) {
      keys->clear();
      return false;
    }
    keys->push_back(std::move(key.get_ref<std::string&>()));
  }
  return true;
}

ScriptValuePtr JscScriptContext::NewUndefined() { return UndefinedIn(context_); }

ScriptValuePtr JscScriptContext::NewNull() { return JscScriptValue::Adopt(jsc_value_new_null(context_)); }

ScriptValuePtr JscScriptContext::NewBool(bool value) {
  return JscScriptValue::Adopt(jsc_value_new_boolean(context_, value ? TRUE : FALSE));
}

ScriptValuePtr JscScriptContext::NewNumber(double value) {
  return JscScriptValue::Adopt(jsc_value_new_number(context_, value));
}

ScriptValuePtr JscScriptContext::NewString(std::u16string_view value) {
  if (HasLoneSurrogate(value)) {
    std::string json = EncodeJsonStringLiteral(value);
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

void JscScriptContext::SetElement(ScriptValue& array, std::uint32_t index, const ScriptValue& value) {
  std::string name = std::to_string(index);
  jsc_value_object_define_property_data(Raw(array), name.c_str(), kDataPropertyFlags, Raw(value));
  ClearPendingException(context_);
}

void JscScriptContext::SetMember(ScriptValue& object, std::string_view key, const ScriptValue& value) {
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
