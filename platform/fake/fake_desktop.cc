/*
 * Implements the test desktop with all state behind one mutex, so tests and the code under test
 * may use it from different threads. Keys are kept as keysyms from KeysymForVirtualKey; a code
 * without one is ignored when set and reads as up and not pressed. Synthetic input, warps and the
 * bell append to events_ for TakeEvents, and clipboard reads are answered at once or queued until
 * ReleaseClipboardReads.
 */
#include "platform/fake/fake_desktop.h"

#include <utility>

#include "platform/input/virtual_key_table.h"

namespace quorvane {

void FakeDesktop::SetMonitors(std::vector<MonitorArea> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void FakeDesktop::SetPointer(std::optional<ScreenPoint> position) {
  std::lock_guard lock(mutex_);
  pointer_ = position;
}

// Marks the key as pressed for WasKeyPressed whether or not it stays down; with stays_down false
// it also clears an earlier down state.
void FakeDesktop::PressKey(std::uint16_t virtual_key, bool stays_down) {
  const std::optional<std::uint32_t> keysym = KeysymForVirtualKey(virtual_key);
  if (!keysym) return;
  std::lock_guard lock(mutex_);
  keys_pressed_.insert(*keysym);
  if (stays_down) {
    keys_down_.insert(*keysym);
  } else {
    keys_down_.erase(*keysym);
  }
}

void FakeDesktop::SetCursorSize(std::optional<int> size) {
  std::lock_guard lock(mutex_);
  cursor_size_ = size;
}

void FakeDesktop::SetDoubleClickTime(std::optional<int> ms) {
  std::lock_guard lock(mutex_);
  double_click_ms_ = ms;
}

void FakeDesktop::SetClipboard(ClipboardContent content) {
  std::lock_guard lock(mutex_);
  clipboard_ = std::move(content);
}

void FakeDesktop::HoldClipboardReads(bool hold) {
  std::lock_guard lock(mutex_);
  hold_reads_ = hold;
}

// The queue is swapped out under the lock and the replies run after it is released, because Answer
// takes the same mutex and a reply may call back into this desktop.
void FakeDesktop::ReleaseClipboardReads() {
  std::vector<std::pair<ClipboardWant, ClipboardReply>> reads;
  {
    std::lock_guard lock(mutex_);
    reads.swap(held_reads_);
  }
  for (auto& [want, reply] : reads) reply(Answer(want));
}

std::vector<FakeDesktop::InputEvent> FakeDesktop::TakeEvents() {
  std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

ClipboardContent FakeDesktop::clipboard() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

std::vector<MonitorArea> FakeDesktop::Monitors() {
  std::lock_guard lock(mutex_);
  return monitors_;
}

std::optional<ScreenPoint> FakeDesktop::PointerPosition() {
  std::lock_guard lock(mutex_);
  return pointer_;
}

void FakeDesktop::WarpPointer(ScreenPoint position) {
  std::lock_guard lock(mutex_);
  pointer_ = position;
  events_.push_back({InputEvent::Kind::kWarp, 0, false, position});
}

bool FakeDesktop::IsKeyDown(std::uint16_t virtual_key) {
  const std::optional<std::uint32_t> keysym = KeysymForVirtualKey(virtual_key);
  std::lock_guard lock(mutex_);
  // An unmapped code reads as up; the keysym lookup stays outside the lock.
  return keysym && keys_down_.count(*keysym) != 0;
}

bool FakeDesktop::WasKeyPressed(std::uint16_t virtual_key) {
  const std::optional<std::uint32_t> keysym = KeysymForVirtualKey(virtual_key);
  std::lock_guard lock(mutex_);
  // Erasing makes the question consume the press: a second call without a new press returns false.
  return keysym && keys_pressed_.erase(*keysym) != 0;
}

void FakeDesktop::SendKey(std::uint16_t virtual_key, bool down) {
  const std::optional<std::uint32_t> keysym = KeysymForVirtualKey(virtual_key);
  if (!keysym) return;
  std::lock_guard lock(mutex_);
  if (down) {
    keys_down_.insert(*keysym);
    keys_pressed_.insert(*keysym);
  } else {
    keys_down_.erase(*keysym);
  }
  // The event records the pointer's position, or a default ScreenPoint when the position is
  // unknown.
  events_.push_back({InputEvent::Kind::kKey, *keysym, down, pointer_.value_or(ScreenPoint{})});
}

void FakeDesktop::AddButtonEvent(std::optional<unsigned> button, bool down) {
  // A button or wheel delta that the mapping rejects records nothing.
  if (!button) return;
  std::lock_guard lock(mutex_);
  events_.push_back({InputEvent::Kind::kButton, *button, down, pointer_.value_or(ScreenPoint{})});
}

void FakeDesktop::SendButton(int button, bool down) {
  AddButtonEvent(XButtonForDomButton(button), down);
}

void FakeDesktop::SendWheelNotch(bool horizontal, int delta) {
  // A notch is a press and a release of its button, as X has it.
  const std::optional<unsigned> button = XButtonForWheelNotch(horizontal, delta);
  // An unmapped delta gives nullopt, so both calls record nothing; otherwise two events, down then
  // up. The lock is taken once for each event, not across the pair.
  AddButtonEvent(button, true);
  AddButtonEvent(button, false);
}

std::optional<int> FakeDesktop::CursorSize() {
  std::lock_guard lock(mutex_);
  return cursor_size_;
}

std::optional<int> FakeDesktop::DoubleClickTimeMs() {
  std::lock_guard lock(mutex_);
  return double_click_ms_;
}

ClipboardContent FakeDesktop::Answer(ClipboardWant want) const {
  std::lock_guard lock(mutex_);
  // Works on a copy, so filtering for the request never alters the stored clipboard. For example,
  // with both html and text stored, kText returns text only and kHtmlThenText returns html only.
  ClipboardContent content = clipboard_;
  if (want == ClipboardWant::kText) content.html.reset();
  if (want == ClipboardWant::kHtmlThenText && content.html) content.text.reset();
  return content;
}

void FakeDesktop::ReadClipboard(ClipboardWant want, ClipboardReply reply) {
  {
    std::lock_guard lock(mutex_);
    // The hold flag is read under the lock, but a reply given at once runs after the lock is
    // released, since Answer locks again.
    if (hold_reads_) {
      held_reads_.emplace_back(want, std::move(reply));
      return;
    }
  }
  reply(Answer(want));
}

bool FakeDesktop::WriteClipboard(const std::string& text, const std::optional<std::string>& html) {
  std::lock_guard lock(mutex_);
  clipboard_ = ClipboardContent{true, html, text};
  return true;
}

void FakeDesktop::Bell() {
  std::lock_guard lock(mutex_);
  events_.push_back({InputEvent::Kind::kBell, 0, false, {}});
}

void FakeDesktop::SetOtherProgramFullscreen(bool fullscreen) {
  std::lock_guard lock(mutex_);
  other_fullscreen_ = fullscreen;
}

void FakeDesktop::SetScreenSaverActive(bool active) {
  std::lock_guard lock(mutex_);
  screen_saver_ = active;
}

void FakeDesktop::SetFileTypeIcon(const std::string& path, std::string data_url) {
  std::lock_guard lock(mutex_);
  file_type_icons_[path] = std::move(data_url);
}

std::vector<std::string> FakeDesktop::TakeSounds() {
  std::lock_guard lock(mutex_);
  return std::exchange(sounds_, {});
}

bool FakeDesktop::IsOtherProgramFullscreen() {
  std::lock_guard lock(mutex_);
  return other_fullscreen_;
}

bool FakeDesktop::IsScreenSaverActive() {
  std::lock_guard lock(mutex_);
  return screen_saver_;
}

void FakeDesktop::PlaySound(const std::string& path) {
  std::lock_guard lock(mutex_);
  sounds_.push_back(path);
}

std::optional<std::string> FakeDesktop::FileTypeIcon(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto found = file_type_icons_.find(path);
  // Only paths registered by SetFileTypeIcon have an icon, matched by exact string.
  if (found == file_type_icons_.end()) return std::nullopt;
  return found->second;
}

}  // namespace quorvane
