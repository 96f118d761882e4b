/*
 * Turns script arguments into an AppCall by a row's signature. The first form whose length equals
 * the argument count is chosen. Every argument is then tested by its kind letter, and only then is
 * each one copied. Hook rows skip matching and testing and copy every argument. Copies are bounded
 * by kMessageMaxValues for forwarded rows and by kScriptReadMaxValues otherwise. The cut flag is
 * set when a bound is hit. ToDataSources and ToTextList turn the copied lists into native vectors
 * for handlers.
 */
#include "bridge/argument_adapter.h"

#include <algorithm>
#include <string_view>

#include "bridge/script_conversion.h"
#include "platform/message_sink.h"

namespace quorvane {
namespace {

// An array's length may be anything up to 2^32-1 with nothing in it: a list
// longer than a whole copy may be is refused before any element is read.
std::uint32_t BoundedLength(const ScriptValue& array, bool* cut) {
  std::uint32_t length = array.GetArrayLength();
  // An over-long array is read as empty, not as a prefix. For a 'D' argument this makes the whole
  // call bad.
  if (length <= kScriptReadMaxValues) return length;
  if (cut != nullptr) *cut = true;
  return 0;
}

// Forwarded calls copy no more than one message may carry.
PageValue ReadKind(char kind, const ScriptValue& value, Route route, bool* cut) {
  switch (kind) {
    case 's': return PageValue::String(value.GetString());
    case 'i': return PageValue::Int(value.GetInt());
    // 'u' is kept as a number, not through PageValue::Int.
    case 'u': return PageValue::Number(value.GetUInt());
    case 'd': return PageValue::Number(value.GetDouble());
    case 'b':
    case 'B': return PageValue::Bool(value.GetBool());
    case 'D': return ReadDataSources(value, cut);
    case 'L': return ReadTextList(value, cut);
    case 'O': return PageValue();  // the handler reads it
    default:
      // 'a', 'o' and '*' fall here and are copied whole, up to the route's bound.
      return ReadScriptValue(value, cut, route == Route::kForwarded ? kMessageMaxValues : kScriptReadMaxValues);
  }
}

}  // namespace

bool PassesKindTest(char kind, const ScriptValue& value) {
  switch (kind) {
    case 's': return value.IsString();
    case 'i': return value.IsInt();
    case 'u': return value.IsUInt();
    case 'd': return value.IsDouble();
    case 'b': return value.IsBool();
    case 'a':
    case 'D':
    case 'L': return value.IsArray();
    case 'o':
    case 'O': return value.IsObject();
    case '*':
    case 'B': return true;
    // An unknown letter always fails, so any form that contains one can never be called
    // successfully.
    default: return false;
  }
}

PageValue ReadDataSources(const ScriptValue& array, bool* cut) {
  static constexpr std::string_view kKeys[] = {"file", "cipher", "userName"};
  PageValue list = PageValue::NewArray();
  std::uint32_t length = BoundedLength(array, cut);
  for (std::uint32_t i = 0; i < length; ++i) {
    ScriptValuePtr element = array.GetElement(i);
    // Elements that are not objects are skipped. An object missing any of the three keys, or with
    // a key that is not a string, is dropped whole, so no partial source is kept. For example,
    // [{file:"a",cipher:"b",userName:"c"}, {file:"x"}, 5] gives one source.
    if (!element->IsObject()) continue;
    PageValue source = PageValue::NewObject();
    bool complete = true;
    for (std::string_view key : kKeys) {
      ScriptValuePtr member = element->GetMember(key);
      if (!member->IsString()) {
        complete = false;
        break;
      }
      source.Set(key, PageValue::String(member->GetString()));
    }
    if (complete) list.Append(std::move(source));
  }
  return list;
}

PageValue ReadTextList(const ScriptValue& array, bool* cut) {
  PageValue list = PageValue::NewArray();
  std::uint32_t length = BoundedLength(array, cut);
  for (std::uint32_t i = 0; i < length; ++i) {
    ScriptValuePtr element = array.GetElement(i);
    // Non-strings are dropped and order is kept: ["a", 1, "b"] gives ["a", "b"].
    if (element->IsString()) list.Append(PageValue::String(element->GetString()));
  }
  return list;
}

std::vector<DataSource> ToDataSources(const PageValue& list) {
  std::vector<DataSource> sources;
  for (const PageValue& element : list.GetArray()) {
    const PageValue* file = element.Find("file");
    const PageValue* cipher = element.Find("cipher");
    const PageValue* user_name = element.Find("userName");
    // Lists built by ReadDataSources always carry all three keys. This check only matters for
    // lists built some other way.
    if (file == nullptr || cipher == nullptr || user_name == nullptr) continue;
    sources.push_back({file->GetString(), cipher->GetString(), user_name->GetString()});
  }
  return sources;
}

std::vector<std::u16string> ToTextList(const PageValue& list) {
  std::vector<std::u16string> texts;
  for (const PageValue& element : list.GetArray()) {
    if (element.IsString()) texts.push_back(element.GetString());
  }
  return texts;
}

std::optional<AppCall> AdaptArguments(const AppFunctionEntry& row, const std::vector<ScriptValuePtr>& arguments) {
  AppCall call;
  call.script_arguments = &arguments;
  if (row.hook == RowHook::kChecksNothing || row.hook == RowHook::kMessageBoxText) {
    // Every argument is copied whatever the count, so these rows never give a bad call.
    std::size_t budget = row.route == Route::kForwarded ? kMessageMaxValues : kScriptReadMaxValues;
    for (const ScriptValuePtr& argument : arguments) {
      call.arguments.push_back(ReadScriptValue(*argument, &call.cut, budget));
    }
    return call;
  }
  std::vector<std::string_view> forms = SignatureForms(row.signature);
  // With an empty signature, any arguments given are ignored and the call goes ahead with none.
  if (forms.empty()) return call;  // takes no arguments: ignores what it is given
  auto form = std::find_if(forms.begin(), forms.end(),
                           [&](std::string_view kinds) { return kinds.size() == arguments.size(); });
  // When no form has the given count, the caller answers the row's bad-call value.
  if (form == forms.end()) return std::nullopt;
  std::string_view kinds = *form;
  // All tests run before any copy, so a failure in the last argument copies nothing.
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (!PassesKindTest(kinds[i], *arguments[i])) return std::nullopt;
  }
  // Tells the handler which form matched: with "s|sb" and two arguments, form is 1.
  call.form = static_cast<int>(form - forms.begin());
  call.arguments.reserve(kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // The form length equals the argument count here, so arguments[i] is always in range.
    call.arguments.push_back(ReadKind(kinds[i], *arguments[i], row.route, &call.cut));
    // A launcher given descriptors launches nothing when none of them is whole.
    if (kinds[i] == 'D' && call.arguments.back().GetArray().empty()) return std::nullopt;
  }
  return call;
}

}  // namespace quorvane
