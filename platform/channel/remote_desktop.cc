/*
 * Carries each Desktop call across a PageChannel as one named request whose arguments are a
 * ValueTree array, then turns the answer back into the call's result. Every public method goes
 * through Ask, which gives nullopt when there is no channel or the channel returns nothing.
 * AskNumber and AskYesNo wrap Ask for calls that take no arguments and answer with one integer or
 * one boolean. An answer of the wrong type or shape is treated like no answer, so each method
 * falls back to its failure value: an empty list, nullopt, false or an unreadable clipboard. The
 * input, bell and sound calls ignore the answer entirely.
 */
#include "platform/channel/remote_desktop.h"

#include <nlohmann/json.hpp>

#include "platform/channel/desktop_requests.h"

namespace quorvane {

namespace requests = desktop_requests;

// Single point of contact with the channel: a null channel_ yields nullopt without sending
// anything, so every caller's failure path also covers a RemoteDesktop built without a channel.
std::optional<ValueTree> RemoteDesktop::Ask(const char* name, ValueTree arguments) {
  if (!channel_) return std::nullopt;
  return channel_->Request(name, arguments);
}

std::vector<MonitorArea> RemoteDesktop::Monitors() {
  std::vector<MonitorArea> monitors;
  const std::optional<ValueTree> answer = Ask(requests::kMonitors, ValueTree::array());
  if (!answer || !answer->is_array()) return monitors;
  for (const ValueTree& item : *answer) {
    std::optional<MonitorArea> monitor = requests::MonitorFromTree(item);
    // One monitor that fails to decode throws away the whole list rather than returning part of
    // it. For example, an answer of three items whose second is malformed gives an empty vector,
    // the same as no answer at all.
    if (!monitor) return {};
    monitors.push_back(*monitor);
  }
  return monitors;
}

std::optional<ScreenPoint> RemoteDesktop::PointerPosition() {
  const std::optional<ValueTree> answer = Ask(requests::kPointerPosition, ValueTree::array());
  ScreenPoint point;
  // The answer must be an array of exactly two items, x then y, and both must pass ReadInt32.
  // Anything else gives nullopt, including an array of three.
  if (!answer || !answer->is_array() || answer->size() != 2 ||
      !requests::ReadInt32((*answer)[0], &point.x) ||
      !requests::ReadInt32((*answer)[1], &point.y)) {
    return std::nullopt;
  }
  return point;
}

void RemoteDesktop::WarpPointer(ScreenPoint position) {
  // The answer, or its absence, is dropped, so a warp that fails does so silently.
  Ask(requests::kWarpPointer, ValueTree::array({position.x, position.y}));
}

bool RemoteDesktop::IsKeyDown(std::uint16_t virtual_key) {
  const std::optional<ValueTree> answer =
      Ask(requests::kIsKeyDown, ValueTree::array({virtual_key}));
  // Only a boolean true counts as down. No answer, a number such as 1 or any other type all read
  // as up.
  return answer && answer->is_boolean() && answer->get<bool>();
}

bool RemoteDesktop::WasKeyPressed(std::uint16_t virtual_key) {
  const std::optional<ValueTree> answer =
      Ask(requests::kWasKeyPressed, ValueTree::array({virtual_key}));
  return answer && answer->is_boolean() && answer->get<bool>();
}

void RemoteDesktop::SendKey(std::uint16_t virtual_key, bool down) {
  Ask(requests::kSendKey, ValueTree::array({virtual_key, down}));
}

void RemoteDesktop::SendButton(int button, bool down) {
  Ask(requests::kSendButton, ValueTree::array({button, down}));
}

void RemoteDesktop::SendWheelNotch(bool horizontal, int delta) {
  Ask(requests::kSendWheelNotch, ValueTree::array({horizontal, delta}));
}

// The answer must pass ReadInt32; any answer it rejects gives nullopt rather than a guessed value.
std::optional<int> RemoteDesktop::AskNumber(const char* name) {
  const std::optional<ValueTree> answer = Ask(name, ValueTree::array());
  std::int32_t value = 0;
  if (!answer || !requests::ReadInt32(*answer, &value)) return std::nullopt;
  return value;
}

std::optional<int> RemoteDesktop::CursorSize() { return AskNumber(requests::kCursorSize); }

std::optional<int> RemoteDesktop::DoubleClickTimeMs() {
  return AskNumber(requests::kDoubleClickTime);
}

void RemoteDesktop::ReadClipboard(ClipboardWant want, ClipboardReply reply) {
  const std::optional<ValueTree> answer =
      Ask(requests::kReadClipboard, ValueTree::array({want == ClipboardWant::kHtmlThenText}));
  // The reply runs before ReadClipboard returns, on the calling thread. A failed request passes a
  // default ClipboardContent, which the tests expect to be unreadable.
  reply(answer ? requests::ClipboardFromTree(*answer) : ClipboardContent{});
}

bool RemoteDesktop::WriteClipboard(const std::string& text,
                                   const std::optional<std::string>& html) {
  const std::optional<ValueTree> answer = Ask(
      requests::kWriteClipboard, ValueTree::array({text, html ? ValueTree(*html) : ValueTree()}));
  return answer && answer->is_boolean() && answer->get<bool>();
}

void RemoteDesktop::Bell() { Ask(requests::kBell, ValueTree::array()); }

// Same boolean reading as the key queries, for questions that take no arguments.
bool RemoteDesktop::AskYesNo(const char* name) {
  const std::optional<ValueTree> answer = Ask(name, ValueTree::array());
  return answer && answer->is_boolean() && answer->get<bool>();
}

bool RemoteDesktop::IsOtherProgramFullscreen() { return AskYesNo(requests::kIsOtherProgramFullscreen); }

bool RemoteDesktop::IsScreenSaverActive() { return AskYesNo(requests::kIsScreenSaverActive); }

void RemoteDesktop::PlaySound(const std::string& path) {
  Ask(requests::kPlaySound, ValueTree::array({path}));
}

std::optional<std::string> RemoteDesktop::FileTypeIcon(const std::string& path) {
  const std::optional<ValueTree> answer = Ask(requests::kFileTypeIcon, ValueTree::array({path}));
  // Only a string answer counts; the tests expect a file type the desktop has no icon for to come
  // back as nullopt.
  if (!answer || !answer->is_string()) return std::nullopt;
  return answer->get<std::string>();
}

}  // namespace quorvane
