// The desktop as the web process sees it: every call is one request on the
// page's private channel, answered by the UI process's DesktopService. A
// request that fails (UI process gone, stopped or refusing) gives the call's
// failure value: no monitors, no pointer, keys up, nothing sent, an
// unreadable clipboard. Safe to call from any thread.
#ifndef VELMORA_PLATFORM_CHANNEL_REMOTE_DESKTOP_H_
#define VELMORA_PLATFORM_CHANNEL_REMOTE_DESKTOP_H_

#include <memory>

#include "platform/desktop.h"
#include "platform/page_channel.h"

namespace quorvane {

class RemoteDesktop : public Desktop {
 public:
  // `channel` may be null: every call fails.
  explicit RemoteDesktop(std::shared_ptr<PageChannel> channel) : channel_(std::move(channel)) {}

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
  // Answers before returning.
  void ReadClipboard(ClipboardWant want, ClipboardReply reply) override;
  bool WriteClipboard(const std::string& text, const std::optional<std::string>& html) override;
  void Bell() override;
  bool IsOtherProgramFullscreen() override;
  bool IsScreenSaverActive() override;
  void PlaySound(const std::string& path) override;
  std::optional<std::string> FileTypeIcon(const std::string& path) override;

 private:
  std::optional<ValueTree> Ask(const char* name, ValueTree arguments);
  std::optional<int> AskNumber(const char* name);
  bool AskYesNo(const char* name);

  std::shared_ptr<PageChannel> channel_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_CHANNEL_REMOTE_DESKTOP_H_
