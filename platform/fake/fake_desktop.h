// A desktop for tests: monitors, pointer and keys set by hand, synthetic
// input recorded as X would receive it (codes without a mapping record
// nothing), a clipboard in memory, and clipboard reads answered at once or
// held until the test releases them.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_DESKTOP_H_
#define VELMORA_PLATFORM_FAKE_FAKE_DESKTOP_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quorvane {

class FakeDesktop : public Desktop {
 public:
  // One event that reached the "X server".
  struct InputEvent {
    enum class Kind { kKey, kButton, kWarp, kBell };
    Kind kind;
    std::uint32_t code = 0;  // keysym, X button
    bool down = false;
    ScreenPoint position;  // warp target, or where the pointer was
    bool operator==(const InputEvent&) const = default;
  };

  // Hand-set state.
  void SetMonitors(std::vector<MonitorArea> monitors);
  void SetPointer(std::optional<ScreenPoint> position);
  // A key pressed (and released) by the user: down now or not, and noted for
  // WasKeyPressed.
  void PressKey(std::uint16_t virtual_key, bool stays_down);
  void SetCursorSize(std::optional<int> size);
  void SetDoubleClickTime(std::optional<int> ms);
  void SetClipboard(ClipboardContent content);
  // Held reads wait in a queue until ReleaseClipboardReads().
  void HoldClipboardReads(bool hold);
  void ReleaseClipboardReads();

  void SetOtherProgramFullscreen(bool fullscreen);
  void SetScreenSaverActive(bool active);
  // Icons by path; a path without one has none.
  void SetFileTypeIcon(const std::string& path, std::string data_url);
  // The paths PlaySound was given, oldest first.
  std::vector<std::string> TakeSounds();

  std::vector<InputEvent> TakeEvents();
  ClipboardContent clipboard() const;

  std::vector<MonitorArea> Monitors() override;
  std::optional<ScreenPoint> PointerPosition() override;
  void WarpPointer(ScreenPoint position) override;
  bool IsKeyDown(std::uint16_t virtual_key) override;
  bool WasKeyPressed(std::uint16_t virtual_key) override;
  void SendKey(std::uint16_t virtual_key, bool down) override;
  void SendButton(int button, bool down) override;
  void SendWheelNotch(bool horizontal, int delta) override;
  std::optional<int> CursorSize() override;
  std::optional<int> DoubleClickTimeMs() override;
  void ReadClipboard(ClipboardWant want, ClipboardReply reply) override;
  bool WriteClipboard(const std::string& text, const std::optional<std::string>& html) override;
  void Bell() override;
  bool IsOtherProgramFullscreen() override;
  bool IsScreenSaverActive() override;
  void PlaySound(const std::string& path) override;
  std::optional<std::string> FileTypeIcon(const std::string& path) override;

 private:
  ClipboardContent Answer(ClipboardWant want) const;
  void AddButtonEvent(std::optional<unsigned> button, bool down);

  mutable std::mutex mutex_;
  std::vector<MonitorArea> monitors_;
  std::optional<ScreenPoint> pointer_ = ScreenPoint{0, 0};
  std::set<std::uint32_t> keys_down_;  // keysyms
  std::set<std::uint32_t> keys_pressed_;
  std::optional<int> cursor_size_ = 24;
  std::optional<int> double_click_ms_ = 400;
  ClipboardContent clipboard_{true, std::nullopt, std::nullopt};
  bool hold_reads_ = false;
  std::vector<std::pair<ClipboardWant, ClipboardReply>> held_reads_;
  std::vector<InputEvent> events_;
  bool other_fullscreen_ = false;
  bool screen_saver_ = false;
  std::map<std::string, std::string> file_type_icons_;
  std::vector<std::string> sounds_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_DESKTOP_H_
