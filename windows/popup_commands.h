// The popup messages: the name and monitor of the next popup, the entries'
// names and flags, styles, transparency, the frame (kept only: nothing here
// draws a border colour, corners or a shadow), the owner, the pointer grab,
// focus, visibility, placement and size, the two questions, the popup
// procedure and the relays of popup events to the main page.
//
// A popup is named by its register entry (first entry of the name; the empty
// name is the main window's). A name without an entry, or an entry whose
// view does not exist yet, changes nothing and answers nothing. Each command
// gets arguments already tested against its row's kinds and returns whether
// it acted.
#ifndef VELMORA_WINDOWS_POPUP_COMMANDS_H_
#define VELMORA_WINDOWS_POPUP_COMMANDS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/value_tree.h"
#include "windows/popup_host.h"

namespace quorvane {

class PopupCommands {
 public:
  explicit PopupCommands(PopupHost& host);
  PopupCommands(const PopupCommands&) = delete;
  PopupCommands& operator=(const PopupCommands&) = delete;

  using Command = bool (PopupCommands::*)(const ValueTree& arguments);
  struct Row {
    std::string_view message;
    Command command;            // null for a relay
    std::string (*callback)();  // a relay's main-page function
  };
  // Every popup message carried out here, relays included.
  static std::span<const Row> Rows();
  // Runs the row's command or relay.
  bool Run(const Row& row, const ValueTree& arguments);

  // A new popup's birth: with the DPI flag it is parked 1 x 1 on the monitor
  // of the next popup's position. The scale to report (1 without the flag).
  double OnPopupCreated(BrowserView& popup);

  bool SetPopupNextGUID(const ValueTree& a);
  bool SetPopupNextPosition(const ValueTree& a);
  bool SetPopupInfo(const ValueTree& a);
  bool SetPopupFocusable(const ValueTree& a);
  bool AddPopupStyle(const ValueTree& a);
  bool RemovePopupStyle(const ValueTree& a);
  bool AddPopupStyleEx(const ValueTree& a);
  bool RemovePopupStyleEx(const ValueTree& a);
  bool SetPopupStyle(const ValueTree& a);
  bool SetPopupAlpha(const ValueTree& a);
  bool SetPopupBorderColor(const ValueTree& a);
  bool SetPopupRoundRect(const ValueTree& a);
  bool SetPopupShadow(const ValueTree& a);
  bool SetPopupOwnerWindow(const ValueTree& a);
  bool SetPopupCapture(const ValueTree& a);
  bool SetPopupActive(const ValueTree& a);
  bool SetPopupUnactive(const ValueTree& a);
  bool ShowPopup(const ValueTree& a);

  bool SetPopupSize(const ValueTree& a);
  bool SetPopupPosition(const ValueTree& a);
  bool SetPopupPositionByCursor(const ValueTree& a);
  bool SetPopupPositionByRect(const ValueTree& a);
  bool AskPopupRectWhenFullScreen(const ValueTree& a);
  bool AskWindowCount(const ValueTree& a);

  // Installs the popup procedure once per popup: key presses reported to the
  // main page, its activation changes tell the main window it is active.
  // Nothing is swallowed. (The focus routine hears every window's focus.)
  bool SetPopupSubClass(const ValueTree& a);

  bool PopupExecuteJavaScript(const ValueTree& a);
  // A relay: the values, unchanged and in order, to the main page's
  // `function`, whichever page sent them.
  bool Relay(std::string_view function, const ValueTree& a);

 private:
  // What is kept per popup window beside the register.
  struct PopupState {
    bool procedure = false;
    std::optional<WindowSize> size_set;  // the size last asked for
    std::optional<std::int32_t> border_colour;
    bool round_corners = false;
    bool shadow = false;
  };

  BrowserView* ViewNamed(const ValueTree& name) const;
  PopupState& StateOf(BrowserView& view);
  // The size last set, else the frame's: the window system applies sizes
  // later.
  WindowSize SizeOf(BrowserView& view);
  bool ChangeStyle(const ValueTree& a, StyleWordKind kind, std::uint32_t add, std::uint32_t remove);
  void Answer(std::string function, ValueTree arguments);
  void OnPopupKey(BrowserView& popup, const KeyDown& down);

  PopupHost& host_;
  ScreenPoint next_position_;
  std::map<int, PopupState> states_;  // by view id
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_POPUP_COMMANDS_H_
