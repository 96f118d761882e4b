#include "platform/webkit/jsc/jsc_record_lists.h"

#include <glib.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "common/json_string_literal.h"
#include "common/text_conversion.h"
#include "platform/webkit/jsc/jsc_prepared_function.h"
#include "platform/webkit/jsc/jsc_script_value.h"

namespace quorvane {
namespace {

// The record maker: made at set-up from the built-ins as they were then. It
// keeps one function per record shape, made from the shape's source (which
// is also its name) and the built-ins it was given; a shape's function is
// plain syntax, a loop of object literals, which the engine compiles once
// and runs at full speed.
//
// A record's texts are cut from the whole text by String.prototype.substring
// called as a method, which the engine inlines, once the method is seen to
// be the original; otherwise by the original through a bound call. No page
// script runs while the lists are made (typed arrays and literals run none,
// and the lists have no prototype until they are full), so what the check
// saw holds to the end.
constexpr char kRecordMakerSource[] = R"js((function () {
  'use strict';
  var call = Function.prototype.call, bind = Function.prototype.bind;
  function method(f) { return call.apply(bind, [call, f]); }
  var substring = String.prototype.substring, StringPrototype = String.prototype;
  var describe = Object.getOwnPropertyDescriptor, setPrototypeOf = Object.setPrototypeOf;
  var ArrayPrototype = Array.prototype;
  var shapes = new Map(), shapeOf = method(Map.prototype.get), keepShape = method(Map.prototype.set);
  var boundCut = method(substring);
  function methodCut(text, start, end) { return text.substring(start, end); }

  return function (shape, text, ends, sizes, count, factory) {
    var make = shapeOf(shapes, shape);
    if (make === undefined) {
      if (factory === undefined) return null;
      make = factory(setPrototypeOf, ArrayPrototype);
      keepShape(shapes, shape, make);
    }
    var own = describe(StringPrototype, 'substring');
    var cut = own !== undefined && own.value === substring ? methodCut : boundCut;
    return make(cut, text, ends, sizes, count);
  };
})())js";

constexpr char kRecordMakerSlot[] = "velmora-record-maker";

// The source of the function that makes records with `keys`; empty when a
// key cannot be written as a literal's own member.
std::string ShapeSource(const std::vector<std::string>& keys) {
  std::string record;
  for (const std::string& key : keys) {
    // "__proto__" in a literal sets the prototype instead.
    if (key == "__proto__" || key.find('\0') != std::string::npos) return {};
    if (!record.empty()) record += ", ";
    AppendJsonStringLiteral(Utf8ToWide(key), &record);
    record += ": cut(text, start, start = ends[c++])";
  }
  return R"js((function (setPrototypeOf, ArrayPrototype) {
  'use strict';
  return function (cut, text, ends, sizes, count) {
    var lists = setPrototypeOf([], null), c = 0, start = 0;
    for (var l = 0; l < count; l++) {
      var records = setPrototypeOf([], null);
      for (var i = 0, n = sizes[l]; i < n; i++) records[i] = {)js" +
         record + R"js(};
      lists[l] = setPrototypeOf(records, ArrayPrototype);
    }
    return setPrototypeOf(lists, ArrayPrototype);
  };
}))js";
}

bool Consistent(const RecordLists& lists) {
  if (lists.keys.empty() || lists.text.size() > INT32_MAX || lists.units > INT32_MAX) return false;
  const std::uint64_t records =
      std::accumulate(lists.list_sizes.begin(), lists.list_sizes.end(), std::uint64_t{0});
  if (records * lists.keys.size() != lists.ends.size()) return false;
  for (std::size_t i = 1; i < lists.ends.size(); ++i) {
    if (lists.ends[i] < lists.ends[i - 1]) return false;
  }
  if (!lists.ends.empty() && lists.ends.back() != lists.units) return false;
  return g_utf8_validate_len(lists.text.data(), lists.text.size(), nullptr);
}

JSCValue* NewUint32Array(JSCContext* context, const std::vector<std::uint32_t>& numbers) {
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT32, numbers.size());
  gsize length = 0;
  void* data = jsc_value_typed_array_get_data(array, &length);
  if (length == numbers.size() && !numbers.empty()) {
    std::memcpy(data, numbers.data(), numbers.size() * sizeof(std::uint32_t));
  }
  return array;
}

JSCValue* NewText(JSCContext* context, const std::string& utf8) {
  GBytes* bytes = g_bytes_new(utf8.data(), utf8.size());
  JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return text;
}

}  // namespace

void PrepareRecordLists(JSCContext* page) {
  DefinePreparedFunction(page, kRecordMakerSlot, kRecordMakerSource);
}

JSCValue* MakeRecordLists(JSCContext* context, const RecordLists& lists) {
  if (!Consistent(lists)) return nullptr;
  const std::string source = ShapeSource(lists.keys);
  if (source.empty()) return nullptr;
  JSCValue* maker = PreparedFunction(context, kRecordMakerSlot);
  if (maker == nullptr) return nullptr;

  std::vector<JSCValue*> arguments = {
      NewText(context, source),
      NewText(context, lists.text),
      NewUint32Array(context, lists.ends),
      NewUint32Array(context, lists.list_sizes),
      jsc_value_new_number(context, static_cast<double>(lists.list_sizes.size())),
  };
  JSCValue* made = jsc_value_function_callv(maker, arguments.size(), arguments.data());
  bool threw = ClearPendingException(context);
  if (!threw && made != nullptr && jsc_value_is_null(made)) {
    // The first lists of this shape in this context: its function is made
    // now, from syntax alone.
    g_object_unref(made);
    made = nullptr;
    JSCValue* factory = jsc_context_evaluate(context, source.c_str(), -1);
    threw = ClearPendingException(context);
    if (!threw && factory != nullptr && jsc_value_is_function(factory)) {
      arguments.push_back(factory);
      made = jsc_value_function_callv(maker, arguments.size(), arguments.data());
      threw = ClearPendingException(context);
    } else if (factory != nullptr) {
      g_object_unref(factory);
    }
  }
  for (JSCValue* argument : arguments) g_object_unref(argument);
  g_object_unref(maker);
  if (threw || made == nullptr || !jsc_value_is_array(made)) {
    if (made != nullptr) g_object_unref(made);
    return nullptr;
  }
  return made;
}

}  // namespace quorvane
