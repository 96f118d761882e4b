/*
 * Turns a call on a forwarded row into a named message and sends it to the UI process through the
 * call's message sink. BuildForwardedMessage encodes each argument by the kind letter of the
 * signature form the call matched. Message-box rows are the exception: their text and caption come
 * from MessageBoxText. ForwardCall then measures the arguments with a fresh MessageMeasure and
 * sends only when the whole tree fits one message's budget.
 */
#include "bridge/forwarder.h"

#include <nlohmann/json.hpp>

#include "bridge/value_tree_conversion.h"
#include "common/text_conversion.h"
#include "platform/message_sink.h"

namespace quorvane {
namespace {

// Only the kind named by the letter is read; any other letter converts the whole value as it is. A
// 'u' keeps the same 32 bits as a signed int, so 4294967295 goes out as -1.
ValueTree EncodeArgument(char kind, const PageValue& value) {
  switch (kind) {
    case 's':
      return value.GetStringUtf8();
    case 'i':
      return value.GetInt();
    case 'u':
      return static_cast<std::int32_t>(value.GetUInt());
    case 'd':
      return value.GetDouble();
    case 'b':
    case 'B':
      return value.GetBool();
    default:
      return PageValueToValueTree(value);
  }
}

class MessageMeasure {
 public:
  bool Fits(const ValueTree& value, int depth) {
    // Every node, containers included, costs one value at its depth before its contents are
    // charged. For ["ab", {"k": 1}] four values are charged, at depths 0, 1, 1 and 2, plus 3 bytes
    // of text.
    if (!budget_.TakeValue(depth)) return false;
    if (value.is_string()) return budget_.TakeText(value.get_ref<const std::string&>().size());
    if (value.is_array()) {
      for (const ValueTree& element : value) {
        if (!Fits(element, depth + 1)) return false;
      }
    } else if (value.is_object()) {
      for (const auto& [key, member] : value.items()) {
        if (!budget_.TakeText(key.size()) || !Fits(member, depth + 1)) return false;
      }
    }
    return true;
  }

 private:
  MessageBudget budget_;
};

}  // namespace

bool FitsInOneMessage(const ValueTree& arguments) { return MessageMeasure().Fits(arguments, 0); }

std::optional<std::pair<std::u16string, std::u16string>> MessageBoxText(const AppCall& call) {
  if (call.size() == 0) return std::make_pair(std::u16string(), std::u16string());
  if (call.size() == 1) {
    const PageValue& value = call.Value(0);
    if (value.IsString()) return std::make_pair(value.GetString(), std::u16string());
    if (value.IsBool())
      return std::make_pair(std::u16string(value.GetBool() ? u"1" : u"0"), std::u16string());
    if (value.IsInt())
      return std::make_pair(Utf8ToWide(std::to_string(value.GetInt())), std::u16string());
    if (value.IsDouble()) return std::make_pair(FormatDoubleW(value.GetDouble()), std::u16string());
    return std::nullopt;
  }
  if (call.size() == 2 && call.Value(0).IsString() && call.Value(1).IsString()) {
    return std::make_pair(call.String(0), call.String(1));
  }
  return std::nullopt;
}

ForwardedMessage BuildForwardedMessage(const AppFunctionEntry& row, const AppCall& call) {
  ForwardedMessage message{std::string(row.message), ValueTree::array()};
  // Message-box rows ignore the signature; when no text can be formed, the arguments stay an empty
  // array.
  if (row.hook == RowHook::kMessageBoxText) {
    if (auto text = MessageBoxText(call)) {
      message.arguments.push_back(WideToUtf8(text->first));
      message.arguments.push_back(WideToUtf8(text->second));
    }
    return message;
  }
  std::vector<std::string_view> forms = SignatureForms(row.signature);
  if (forms.empty()) return message;
  std::string_view kinds = forms[static_cast<std::size_t>(call.form)];
  // Bounded by both lengths, so arguments beyond the form's letters are dropped and a shorter call
  // sends only what it has.
  for (std::size_t i = 0; i < kinds.size() && i < call.size(); ++i) {
    message.arguments.push_back(EncodeArgument(kinds[i], call.Value(i)));
  }
  return message;
}

void ForwardCall(const AppFunctionEntry& row, const AppCall& call) {
  if (call.sink == nullptr || call.cut) return;
  ForwardedMessage message = BuildForwardedMessage(row, call);
  // An oversized message is dropped whole, never shortened.
  if (!FitsInOneMessage(message.arguments)) return;
  call.sink->Send(message.name, message.arguments);
}

}  // namespace quorvane
