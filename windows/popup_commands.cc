/*
 * Carries out page commands for popup browser views. A table maps each command name either to a
 * member function or to a callback name relayed to the main page. Most commands find a view by
 * name through the host, then change its window, its style words or its kept state. Some answer
 * the main page through RunInMainPage. Per-view state lives in states_, keyed by view id, and is
 * pruned when a state is first made for a view. The position stored by SetPopupNextPosition is
 * read when a popup is created, to park it as a one-pixel window.
 */
#include "windows/popup_commands.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "windows/popup_key.h"
#include "windows/popup_placement.h"

namespace quorvane {
namespace {

// Style bits the commands read (the Windows numbers the page sends).
constexpr std::uint32_t kExStyleTopmost = 0x00000008;
constexpr std::uint32_t kExStyleLayered = 0x00080000;

// Each row holds either a member to run or, with a null member, a function giving the callback
// name to relay; Run chooses by whether the member is null.
constexpr PopupCommands::Row kRows[] = {
    {"SetPopupNextGUID", &PopupCommands::SetPopupNextGUID, nullptr},
    {"SetPopupNextPosition", &PopupCommands::SetPopupNextPosition, nullptr},
    {"SetPopupInfo", &PopupCommands::SetPopupInfo, nullptr},
    {"SetPopupOwnerWindow", &PopupCommands::SetPopupOwnerWindow, nullptr},
    {"SetPopupSubClass", &PopupCommands::SetPopupSubClass, nullptr},
    {"SetPopupStyle", &PopupCommands::SetPopupStyle, nullptr},
    {"AddPopupStyle", &PopupCommands::AddPopupStyle, nullptr},
    {"RemovePopupStyle", &PopupCommands::RemovePopupStyle, nullptr},
    {"AddPopupStyleEx", &PopupCommands::AddPopupStyleEx, nullptr},
    {"RemovePopupStyleEx", &PopupCommands::RemovePopupStyleEx, nullptr},
    {"SetPopupShadow", &PopupCommands::SetPopupShadow, nullptr},
    {"SetPopupBorderColor", &PopupCommands::SetPopupBorderColor, nullptr},
    {"SetPopupRoundRect", &PopupCommands::SetPopupRoundRect, nullptr},
    {"SetPopupFocusable", &PopupCommands::SetPopupFocusable, nullptr},
    {"SetPopupSize", &PopupCommands::SetPopupSize, nullptr},
    {"SetPopupPosition", &PopupCommands::SetPopupPosition, nullptr},
    {"SetPopupPositionByCursor", &PopupCommands::SetPopupPositionByCursor, nullptr},
    {"SetPopupPositionByRect", &PopupCommands::SetPopupPositionByRect, nullptr},
    {"AskPopupRectWhenFullScreen", &PopupCommands::AskPopupRectWhenFullScreen, nullptr},
    {"AskWindowCount", &PopupCommands::AskWindowCount, nullptr},
    {"SetPopupAlpha", &PopupCommands::SetPopupAlpha, nullptr},
    {"ShowPopup", &PopupCommands::ShowPopup, nullptr},
    {"SetPopupActive", &PopupCommands::SetPopupActive, nullptr},
    {"SetPopupUnactive", &PopupCommands::SetPopupUnactive, nullptr},
    {"SetPopupCapture", &PopupCommands::SetPopupCapture, nullptr},
    {"PopupExecuteJavaScript", &PopupCommands::PopupExecuteJavaScript, nullptr},
    {"OnPopupPrepareForShow", nullptr,
     [] { return DecodeLiteral(StoredLiteral("onAppPopupPrepareForShow")); }},
    {"OnPopupPrepareForWeb", nullptr,
     [] { return DecodeLiteral(StoredLiteral("onAppPopupPrepareForWeb")); }},
    {"OnPopupEvent", nullptr, [] { return DecodeLiteral(StoredLiteral("onAppPopupEvent")); }},
    {"OnPopupIdle", nullptr, [] { return DecodeLiteral(StoredLiteral("onAppPopupIdle")); }},
    {"OnPopupHoverEnter", nullptr,
     [] { return DecodeLiteral(StoredLiteral("onAppPopupHoverEnter")); }},
    {"OnPopupHoverLeave", nullptr,
     [] { return DecodeLiteral(StoredLiteral("onAppPopupHoverLeave")); }},
    {"OnPopupHoverClick", nullptr,
     [] { return DecodeLiteral(StoredLiteral("onAppPopupHoverClick")); }},
    {"OnPopupLinkHoverEnter", nullptr,
     [] { return DecodeLiteral(StoredLiteral("onAppPopupLinkHoverEnter")); }},
    {"OnPopupLinkHoverLeave", nullptr,
     [] { return DecodeLiteral(StoredLiteral("onAppPopupLinkHoverLeave")); }},
    {"OnPopupClickTab", nullptr, [] { return DecodeLiteral(StoredLiteral("onAppPopupClickTab")); }},
    {"OnPopupClickDate", nullptr,
     [] { return DecodeLiteral(StoredLiteral("onAppPopupClickDate")); }},
    {"OnPopupClickArticleTime", nullptr,
     [] { return DecodeLiteral(StoredLiteral("onAppPopupClickArticleTime")); }},
    {"SearchHash", nullptr, [] { return DecodeLiteral(StoredLiteral("onAppSearchHash")); }},
};

std::u16string Name(const ValueTree& value) { return Utf8ToWide(value.get<std::string>()); }
std::int32_t Int(const ValueTree& value) { return value.get<std::int32_t>(); }
// The int32 is reinterpreted as uint32, so a negative page number keeps its bit pattern, for
// example -1 becomes 0xFFFFFFFF.
std::uint32_t Bits(const ValueTree& value) { return static_cast<std::uint32_t>(Int(value)); }

}  // namespace

PopupCommands::PopupCommands(PopupHost& host) : host_(host) {}

std::span<const PopupCommands::Row> PopupCommands::Rows() { return kRows; }

bool PopupCommands::Run(const Row& row, const ValueTree& arguments) {
  // Relayed commands always report false. Member commands report their own result.
  if (row.command == nullptr) return Relay(row.callback(), arguments);
  return (this->*row.command)(arguments);
}

BrowserView* PopupCommands::ViewNamed(const ValueTree& name) const {
  std::optional<std::size_t> index = host_.FindEntry(Name(name));
  return index ? host_.EntryView(*index) : nullptr;
}

// An existing state is returned as is. Only when a new one is needed are states dropped for ids
// the host no longer lists.
PopupCommands::PopupState& PopupCommands::StateOf(BrowserView& view) {
  auto found = states_.find(view.Id());
  if (found != states_.end()) return found->second;
  // Views are never reused: drop what was kept for views no longer listed.
  std::vector<int> listed;
  for (std::size_t i = 0; i < host_.EntryCount(); ++i) {
    if (BrowserView* entry = host_.EntryView(i)) listed.push_back(entry->Id());
  }
  std::erase_if(states_, [&listed](const auto& state) {
    return std::find(listed.begin(), listed.end(), state.first) == listed.end();
  });
  // The new state is default-constructed by operator[].
  return states_[view.Id()];
}

WindowSize PopupCommands::SizeOf(BrowserView& view) {
  PopupState& state = StateOf(view);
  // A size set by the page or by OnPopupCreated wins over the window's frame. After parking, this
  // therefore reports 1×1 until SetPopupSize runs.
  if (state.size_set) return *state.size_set;
  ScreenRect frame = view.GetWindow().FrameRect();
  return {static_cast<std::int32_t>(frame.width()), static_cast<std::int32_t>(frame.height())};
}

void PopupCommands::Answer(std::string function, ValueTree arguments) {
  host_.RunInMainPage(PageCallback{std::move(function), std::move(arguments)});
}

// Returns the scale for a new popup. It gives 1.0 when DPI calculation is off, when there is no
// desktop, or when ParkNewPopup finds no place. Otherwise the window becomes a 1×1 frame at the
// parked corner.
double PopupCommands::OnPopupCreated(BrowserView& popup) {
  if (!host_.CalcDpi()) return 1.0;
  Desktop* desktop = host_.GetDesktop();
  if (desktop == nullptr) return 1.0;
  std::vector<MonitorArea> monitors = desktop->Monitors();
  Window& window = popup.GetWindow();
  ScreenRect frame = window.FrameRect();
  std::optional<ParkedPopup> parked = ParkNewPopup(
      next_position_,
      {static_cast<std::int32_t>(frame.width()), static_cast<std::int32_t>(frame.height())},
      desktop->PointerPosition(), monitors);
  if (!parked) return 1.0;
  window.SetFrameRect(
      {parked->corner.x, parked->corner.y, parked->corner.x + 1, parked->corner.y + 1});
  StateOf(popup).size_set = WindowSize{1, 1};
  return parked->scale;
}

bool PopupCommands::SetPopupNextGUID(const ValueTree& a) {
  host_.SetNextPopupName(Name(a[0]));
  return true;
}

bool PopupCommands::SetPopupNextPosition(const ValueTree& a) {
  next_position_ = {Int(a[0]), Int(a[1])};
  return true;
}

bool PopupCommands::SetPopupInfo(const ValueTree& a) {
  const std::int32_t index = Int(a[0]);
  // The index must name an existing entry: with 3 entries only 0, 1 and 2 pass, and negatives are
  // refused before the unsigned cast.
  if (index < 0 || static_cast<std::size_t>(index) >= host_.EntryCount()) return false;
  host_.SetEntryInfo(static_cast<std::size_t>(index), Name(a[1]), a[2].get<bool>(),
                     a[3].get<bool>());
  return true;
}

bool PopupCommands::SetPopupFocusable(const ValueTree& a) {
  std::optional<std::size_t> index = host_.FindEntry(Name(a[0]));
  if (!index) return false;
  host_.SetEntryFocusable(*index, a[1].get<bool>());
  return true;
}

bool PopupCommands::ChangeStyle(const ValueTree& a, StyleWordKind kind, std::uint32_t add,
                                std::uint32_t remove) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  std::uint32_t& word = host_.StyleWord(*view, kind);
  // Bits are added and then removed, so a bit in both is cleared. For example, word 0b0110 with
  // add 0b0001 and remove 0b0010 gives 0b0101.
  word = (word | add) & ~remove;
  host_.ApplyStyle(*view);
  return true;
}

bool PopupCommands::AddPopupStyle(const ValueTree& a) {
  return ChangeStyle(a, StyleWordKind::kStyle, Bits(a[1]), 0);
}
bool PopupCommands::RemovePopupStyle(const ValueTree& a) {
  return ChangeStyle(a, StyleWordKind::kStyle, 0, Bits(a[1]));
}
bool PopupCommands::AddPopupStyleEx(const ValueTree& a) {
  return ChangeStyle(a, StyleWordKind::kExStyle, Bits(a[1]), 0);
}
bool PopupCommands::RemovePopupStyleEx(const ValueTree& a) {
  return ChangeStyle(a, StyleWordKind::kExStyle, 0, Bits(a[1]));
}
bool PopupCommands::SetPopupStyle(const ValueTree& a) {
  return ChangeStyle(a, StyleWordKind::kStyle, Bits(a[1]), Bits(a[2]));
}

// Alpha must be 0 to 255. Any value below 255 makes the window layered with opacity alpha/255, for
// example 128 gives about 0.502. 255 undoes this.
bool PopupCommands::SetPopupAlpha(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  const std::int32_t alpha = Int(a[1]);
  if (view == nullptr || alpha < 0 || alpha > 255) return false;
  std::uint32_t& ex_style = host_.StyleWord(*view, StyleWordKind::kExStyle);
  if (alpha == 255) {
    // Only a layered window has an alpha to take back.
    if ((ex_style & kExStyleLayered) == 0) return false;
    view->GetWindow().SetOpacity(1.0);
    ex_style &= ~kExStyleLayered;
    return true;
  }
  ex_style |= kExStyleLayered;
  view->GetWindow().SetOpacity(static_cast<double>(alpha) / 255.0);
  return true;
}

bool PopupCommands::SetPopupBorderColor(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  StateOf(*view).border_colour = Int(a[1]);
  return true;
}

bool PopupCommands::SetPopupRoundRect(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  StateOf(*view).round_corners = a[1].get<bool>();
  return true;
}

bool PopupCommands::SetPopupShadow(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  StateOf(*view).shadow = a[1].get<bool>();
  return true;
}

// With a[2] false the owner is cleared. Otherwise the owner is the view named by a[1], falling
// back to the main view, or null if neither exists.
bool PopupCommands::SetPopupOwnerWindow(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  Window* owner = nullptr;
  if (a[2].get<bool>()) {
    BrowserView* named = ViewNamed(a[1]);
    if (named == nullptr) named = host_.MainView();
    if (named != nullptr) owner = &named->GetWindow();
  }
  view->GetWindow().SetTransientFor(owner);
  return true;
}

bool PopupCommands::SetPopupCapture(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  view->GetWindow().GrabPointer();
  return true;
}

bool PopupCommands::SetPopupActive(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  view->GetWindow().FocusContent();
  return true;
}

bool PopupCommands::SetPopupUnactive(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  view->GetWindow().UnfocusContent();
  // The popup procedure hands every activation change on to the main window.
  if (StateOf(*view).procedure) host_.ActivateMainFor(*view);
  return true;
}

bool PopupCommands::ShowPopup(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  Window& window = view->GetWindow();
  if (!a[1].get<bool>()) {
    window.Hide();
    return true;
  }
  // Shown above the others, as a topmost window.
  host_.StyleWord(*view, StyleWordKind::kExStyle) |= kExStyleTopmost;
  host_.ApplyStyle(*view);
  window.Show();
  return true;
}

bool PopupCommands::SetPopupSize(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  // The window is at least one pixel on each side, but the page's size is what is stored and
  // answered. If a side is 0, the window gets 1 while the stored and reported size stay 0.
  std::optional<WindowSize> size = PopupSizeFromPage(a[1].get<double>(), a[2].get<double>());
  if (!size) return false;
  // The window system has no empty window: it keeps at least one pixel.
  view->GetWindow().Resize(std::max(1, size->width), std::max(1, size->height));
  StateOf(*view).size_set = *size;
  Answer(DecodeLiteral(StoredLiteral("onAppPopupSetSize")),
         ValueTree::array({a[0], size->width, size->height}));
  return true;
}

bool PopupCommands::SetPopupPosition(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  // The callback keeps its own copy of the name and answers with the corner that MoveAndReport
  // passes it, not the requested coordinates.
  ValueTree name = a[0];
  view->GetWindow().MoveAndReport(Int(a[1]), Int(a[2]), [this, name](ScreenPoint corner) {
    Answer(DecodeLiteral(StoredLiteral("onAppPopupSetPosition")),
           ValueTree::array({name, corner.x, corner.y}));
  });
  return true;
}

// The arguments are: a[1] and a[2] the cursor point, a[3] and a[4] the offsets, a[5] the width
// hint, a[6] and a[7] two window names, and a[8] the flag passed to AreaNearest.
bool PopupCommands::SetPopupPositionByCursor(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  Desktop* desktop = host_.GetDesktop();
  if (view == nullptr || desktop == nullptr) return false;
  CursorPlacement placement;
  placement.point = {Int(a[1]), Int(a[2])};
  placement.offset_x = Int(a[3]);
  placement.offset_y = Int(a[4]);
  placement.width_hint = Int(a[5]);
  const std::u16string first = Name(a[6]), second = Name(a[7]);
  if (!first.empty() && !second.empty()) {
    // Both must name a window; otherwise right and down stay.
    BrowserView* a_view = ViewNamed(a[6]);
    BrowserView* b_view = ViewNamed(a[7]);
    if (a_view != nullptr && b_view != nullptr) {
      ScreenRect fa = a_view->GetWindow().FrameRect(), sb = b_view->GetWindow().FrameRect();
      // The first window at or to the right of the second sets rightwards, and at or below it sets
      // downwards.
      placement.rightwards = fa.left >= sb.left;
      placement.downwards = fa.top >= sb.top;
    }
  }
  std::vector<MonitorArea> monitors = desktop->Monitors();
  // The monitor area is looked up for a zero-size rectangle at the cursor point.
  std::optional<ScreenRect> area =
      AreaNearest({placement.point.x, placement.point.y, placement.point.x, placement.point.y},
                  monitors, a[8].get<bool>());
  if (!area) return false;
  // SizeOf gives the page's size when set, so placement uses the size the page asked for rather
  // than the current frame.
  ScreenPoint where = PlaceBesideCursor(placement, SizeOf(*view), *area);
  view->GetWindow().Move(where.x, where.y);
  Answer(DecodeLiteral(StoredLiteral("onAppPopupSetPosition")),
         ValueTree::array({a[0], where.x, where.y}));
  return true;
}

bool PopupCommands::SetPopupPositionByRect(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  Desktop* desktop = host_.GetDesktop();
  if (view == nullptr || desktop == nullptr) return false;
  std::vector<MonitorArea> monitors = desktop->Monitors();
  std::optional<ScreenPoint> where =
      PlaceBesideAnchor(a[1], SizeOf(*view), monitors, a[2].get<bool>());
  if (!where) return false;
  view->GetWindow().Move(where->x, where->y);
  Answer(DecodeLiteral(StoredLiteral("onAppPopupSetPosition")),
         ValueTree::array({a[0], where->x, where->y}));
  return true;
}

bool PopupCommands::AskPopupRectWhenFullScreen(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  Desktop* desktop = host_.GetDesktop();
  if (view == nullptr || desktop == nullptr) return false;
  ScreenRect frame = view->GetWindow().FrameRect();
  WindowSize size = SizeOf(*view);
  // The right and bottom edges are summed in 64 bits and capped at INT32_MAX, for example a left
  // of 2147483000 plus a width of 1000 gives INT32_MAX instead of wrapping.
  frame.right = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{frame.left} + size.width, INT32_MAX));
  frame.bottom = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{frame.top} + size.height, INT32_MAX));
  std::vector<MonitorArea> monitors = desktop->Monitors();
  // Unlike the cursor and rectangle commands, this lookup always passes false for the flag.
  std::optional<ScreenRect> bounds = AreaNearest(frame, monitors, false);
  if (!bounds) return false;
  Answer(DecodeLiteral(StoredLiteral("onAppAskPopupRectWhenFullScreen")),
         ValueTree::array({a[0], bounds->left, bounds->top, bounds->right, bounds->bottom}));
  return true;
}

bool PopupCommands::AskWindowCount(const ValueTree&) {
  // The count is sent as an unsigned 64-bit number, so it is never negative.
  Answer(DecodeLiteral(StoredLiteral("onAppAskWindowCount")),
         ValueTree::array({static_cast<std::uint64_t>(host_.EntryCount())}));
  return true;
}

bool PopupCommands::SetPopupSubClass(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  // The procedure flag also makes SetPopupUnactive hand deactivation on to the main window.
  PopupState& state = StateOf(*view);
  // A second request would hand every event on twice.
  if (state.procedure) return false;
  state.procedure = true;
  WindowEvents events;
  // Both handlers capture the view pointer and forward key presses and every activation change.
  events.key_pressed = [this, view](const KeyDown& key) { OnPopupKey(*view, key); };
  events.activation_changed = [this, view](bool) { host_.ActivateMainFor(*view); };
  view->GetWindow().ObserveEvents(std::move(events));
  return true;
}

void PopupCommands::OnPopupKey(BrowserView& popup, const KeyDown& down) {
  std::optional<std::size_t> index = host_.FindEntryOf(popup);
  std::optional<std::uint16_t> key = VirtualKeyForKeysym(down.keysym);
  // A key is answered only if the popup is still listed, its keysym maps to a virtual key, and
  // IsSystemKeyDown is false for it.
  if (!index || !key || IsSystemKeyDown(*key, down.alt, down.control)) return;
  Answer(DecodeLiteral(StoredLiteral("onAppPopupKeydown")),
         ValueTree::array({WideToUtf8(host_.EntryName(*index)), *key}));
}

bool PopupCommands::PopupExecuteJavaScript(const ValueTree& a) {
  BrowserView* view = ViewNamed(a[0]);
  if (view == nullptr) return false;
  view->RunScript(a[1].get<std::string>());
  return true;
}

// The arguments are forwarded unchanged under the callback name, and the command always reports
// false.
bool PopupCommands::Relay(std::string_view function, const ValueTree& a) {
  host_.RunInMainPage(PageCallback{std::string(function), a});
  return false;
}

}  // namespace quorvane
