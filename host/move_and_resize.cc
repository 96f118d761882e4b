/*
 * Starts and runs window moves and resizes that a page asks for, either by handing the pointer to
 * the window manager's drag or by running the program's own loop. StartLoop records the start
 * frame and cursor in MainWindowState and polls the pointer every 10 ms on the view's move_timer.
 * Each tick recomputes the frame from the cursor's travel with LoopFrame and snaps caption moves
 * to the work area when the view's magnet is on. The loop ends, and tells the page, when the
 * window no longer holds the pointer. hit_area is the shared switch: 0 means no loop runs, and
 * EndMoveAndResize clears it.
 */
#include "host/move_and_resize.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/case_fold.h"
#include "common/stored_literal.h"
#include "host/app_handler.h"
#include "platform/browser_view.h"
#include "platform/clock.h"
#include "platform/desktop.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kEndMoveAndResizeCall = "onAppEndMoveAndResize();";
// The loop's poll interval; each tick may move the window once.
constexpr unsigned kLoopIntervalMs = 10;

// In the order they are compared: the first five ignore case, the rest
// must match exactly ("Left" is an area, "Right" is none).
constexpr MoveArea kMoveAreas[] = {
    {"caption", true, kHitCaption, WindowDragEdge::kMove},
    {"left-top", true, 13, WindowDragEdge::kTopLeft},
    {"top", true, 12, WindowDragEdge::kTop},
    {"right-top", true, 14, WindowDragEdge::kTopRight},
    {"left", true, 10, WindowDragEdge::kLeft},
    {"right", false, 11, WindowDragEdge::kRight},
    {"left-bottom", false, 16, WindowDragEdge::kBottomLeft},
    {"bottom", false, 15, WindowDragEdge::kBottom},
    {"right-bottom", false, 17, WindowDragEdge::kBottomRight},
};

// A corner code counts for two edges, so 13 moves both the left and the top edge.
bool IsLeftEdge(int hit) { return hit == 10 || hit == 13 || hit == 16; }
bool IsRightEdge(int hit) { return hit == 11 || hit == 14 || hit == 17; }
bool IsTopEdge(int hit) { return hit == 12 || hit == 13 || hit == 14; }
bool IsBottomEdge(int hit) { return hit == 15 || hit == 16 || hit == 17; }

// Saturates instead of wrapping: 3000000000 becomes INT32_MAX.
std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::optional<ScreenPoint> Pointer(AppHandler& handler) {
  Desktop* desktop = handler.desktop();
  return desktop ? desktop->PointerPosition() : std::nullopt;
}

// The timer keeps the view's id rather than a pointer, so a view that has gone is simply not
// found.
BrowserView* FindView(AppHandler& handler, int id) {
  for (BrowserView* view : handler.browsers()) {
    if (view->Id() == id) return view;
  }
  return nullptr;
}

void RememberMoveStart(AppHandler& handler, BrowserView& view) {
  MainWindowState& state = handler.main_window_state();
  state.drag_start_rect = view.GetWindow().FrameRect();
  // With no desktop or no pointer position, the start cursor is the origin.
  state.drag_start_cursor = Pointer(handler).value_or(ScreenPoint{});
}

void StopLoopTimer(AppHandler& handler, BrowserView& view) {
  unsigned& timer = handler.WindowStateOf(view).move_timer;
  // The id is zeroed even without a clock, so a stale id is never stopped later.
  if (timer != 0 && handler.clock() != nullptr) handler.clock()->StopTimer(timer);
  timer = 0;
}

void LoopTick(AppHandler& handler, int view_id) {
  MainWindowState& state = handler.main_window_state();
  BrowserView* view = FindView(handler, view_id);
  // A tick after EndMoveAndResize, or for a view no longer found, returns at once without moving
  // the window or sending the end call.
  if (view == nullptr || state.hit_area == 0) return;
  Window& window = view->GetWindow();
  std::optional<ScreenPoint> cursor = Pointer(handler);
  // The frame changes only when the pointer moved since the last tick.
  if (cursor && *cursor != state.last_cursor) {
    // Windows keeps a frame at its minimum track size; the toolkit would
    // refuse a size below 1.
    const bool main = handler.IsMainBrowser(*view);
    const int min_width = main ? handler.window_settings().min_width : 1;
    const int min_height = main ? handler.window_settings().min_height : 1;
    ScreenRect frame = LoopFrame(state.hit_area, state.loop_start_rect, state.loop_start_cursor,
                                 *cursor, min_width, min_height);
    if (state.hit_area == kHitCaption) {
      if (std::optional<ScreenRect> snapped = SnapToWorkArea(handler, *view, frame))
        frame = *snapped;
    }
    // LoopFrame enforces the minimum only for left and top edges; this applies it again after any
    // snap and for right and bottom drags. A right-edge drag from width 400 with the cursor 450 px
    // to the left gives width -50; with min_width 200 the right edge lands 200 past the left.
    frame.right = Clamp32(std::int64_t{frame.left} +
                          std::max<std::int64_t>(frame.width(), std::max(1, min_width)));
    frame.bottom = Clamp32(std::int64_t{frame.top} +
                           std::max<std::int64_t>(frame.height(), std::max(1, min_height)));
    window.SetFrameRect(frame);
    state.last_cursor = *cursor;
  }
  // The grab ends at the button's release (or Escape): the loop ends with it.
  if (!window.HoldsPointer()) {
    // Checked on every tick, moved or not, so a release without motion still ends the loop.
    state.hit_area = 0;
    StopLoopTimer(handler, *view);
    view->RunScript(DecodeLiteral(kEndMoveAndResizeCall));
  }
}

void StartLoop(AppHandler& handler, BrowserView& view, int hit_code) {
  MainWindowState& state = handler.main_window_state();
  Clock* clock = handler.clock();
  // Without a clock no loop can run, and hit_area stays as it was.
  if (clock == nullptr) return;
  state.hit_area = hit_code;
  ScreenPoint cursor = Pointer(handler).value_or(ScreenPoint{});
  state.loop_start_cursor = state.last_cursor = cursor;
  state.loop_start_rect = view.GetWindow().FrameRect();
  // A loop already running on this view loses its timer before the new one starts, so two timers
  // never tick the same view.
  StopLoopTimer(handler, view);
  const int id = view.Id();
  // The timer captures the handler by reference, so the handler has to outlive the timer.
  handler.WindowStateOf(view).move_timer =
      clock->StartTimer(kLoopIntervalMs, [&handler, id] { LoopTick(handler, id); });
  // The loop's start is also the move start that SnapToWorkArea measures from.
  RememberMoveStart(handler, view);
}

// The window manager cannot snap: a caption drag with the magnet on runs
// the program's loop under its own grab.
bool MoveByLoopForMagnet(AppHandler& handler, BrowserView& view) {
  if (!handler.WindowStateOf(view).magnet) return false;
  // A window that cannot take the pointer returns false, and BeginMove or BeginMoveAndResize then
  // falls back to the window manager's drag.
  if (!view.GetWindow().HoldsPointer() && !view.GetWindow().GrabPointer()) return false;
  StartLoop(handler, view, kHitCaption);
  return true;
}

void ManagerDrag(AppHandler& handler, BrowserView& view, WindowDragEdge edge) {
  Window& window = view.GetWindow();
  // The program's grab is released first so the window manager can take the pointer; the start is
  // recorded before the drag begins.
  window.ReleasePointer();
  RememberMoveStart(handler, view);
  window.BeginManagerDrag(edge);
}

}  // namespace

// Compared in kMoveAreas order, and the first match wins. Case is ignored for the first five, so
// "Left" and "TOP" find areas while "Right" and "Bottom" find none.
const MoveArea* FindMoveArea(std::string_view name) {
  for (const MoveArea& area : kMoveAreas) {
    if (area.ignore_case ? EqualsIgnoreCase(name, area.name) : name == area.name) return &area;
  }
  return nullptr;
}

ScreenRect LoopFrame(int hit, const ScreenRect& start, ScreenPoint start_cursor, ScreenPoint cursor,
                     int min_width, int min_height) {
  // 64-bit arithmetic keeps differences and sums from overflowing before Clamp32. A left-edge drag
  // from {100,100,500,400} with the cursor 350 px to the right would leave width 50; with
  // min_width 200 the width becomes 200 and x 300, so the right edge stays at 500.
  const std::int64_t dx = std::int64_t{cursor.x} - start_cursor.x;
  const std::int64_t dy = std::int64_t{cursor.y} - start_cursor.y;
  const std::int64_t sw = start.width(), sh = start.height();
  std::int64_t x = start.left, w = sw, y = start.top, h = sh;
  if (hit == kHitCaption) {
    x = start.left + dx;
  } else if (IsLeftEdge(hit)) {
    x = start.left + dx;
    w = sw - dx;
    if (w < min_width) {
      w = min_width;
      x = std::int64_t{start.right} - min_width;
    }
  } else if (IsRightEdge(hit)) {
    w = sw + dx;
  }
  if (hit == kHitCaption) {
    y = start.top + dy;
  } else if (IsTopEdge(hit)) {
    y = start.top + dy;
    h = sh - dy;
    if (h < min_height) {
      h = min_height;
      y = std::int64_t{start.bottom} - min_height;
    }
  } else if (IsBottomEdge(hit)) {
    h = sh + dy;
  }
  return ScreenRect{Clamp32(x), Clamp32(y), Clamp32(x + w), Clamp32(y + h)};
}

std::optional<ScreenRect> SnapToWorkArea(AppHandler& handler, BrowserView& view,
                                         const ScreenRect& dragged) {
  // Only a magnet window snaps, and only after a move start has been recorded.
  if (!handler.WindowStateOf(view).magnet) return std::nullopt;
  const MainWindowState& state = handler.main_window_state();
  if (state.drag_start_rect.empty()) return std::nullopt;
  Desktop* desktop = handler.desktop();
  if (desktop == nullptr) return std::nullopt;
  std::vector<MonitorArea> monitors = desktop->Monitors();
  // The dragged rect only picks the monitor. The position comes from the move start plus the
  // cursor's travel, and the size from the current frame.
  std::optional<std::size_t> index = NearestMonitorIndex(dragged, monitors);
  std::optional<ScreenPoint> cursor = desktop->PointerPosition();
  if (!index || !cursor) return std::nullopt;
  Window& window = view.GetWindow();
  const ScreenRect frame = window.FrameRect();
  const std::int64_t w = frame.width(), h = frame.height();
  // Work-area edges as 64-bit numbers, widened by an invisible frame so
  // that the visible edges meet the work area.
  std::int64_t left = monitors[*index].work_area.left, top = monitors[*index].work_area.top;
  std::int64_t right = monitors[*index].work_area.right, bottom = monitors[*index].work_area.bottom;
  // An invisible border shifts each work-area edge by the gap between the frame and the visible
  // frame. A frame 7 px left of its visible edge may then sit 7 px left of the work area.
  if (std::optional<ScreenRect> visible = window.VisibleFrameRect(); visible && !visible->empty()) {
    left += std::int64_t{frame.left} - visible->left;
    top += std::int64_t{frame.top} - visible->top;
    right += std::int64_t{frame.right} - visible->right;
    bottom += std::int64_t{frame.bottom} - visible->bottom;
  }
  const std::int64_t threshold = handler.window_settings().magnet_threshold;
  const std::int64_t nx =
      std::int64_t{state.drag_start_rect.left} - state.drag_start_cursor.x + cursor->x;
  const std::int64_t ny =
      std::int64_t{state.drag_start_rect.top} - state.drag_start_cursor.y + cursor->y;
  // An edge snaps only from inside the work area and within the threshold. With left 0 and
  // threshold 10, x 6 snaps to 0 while x -3 stays. With right 1920 and width 800, x 1115 puts the
  // right edge at 1915 and snaps x to 1120.
  auto snap = [threshold](std::int64_t near, std::int64_t far, std::int64_t position,
                          std::int64_t size) {
    if (near <= position && position <= near + threshold) return near;
    if (far - threshold <= position + size && position + size <= far) return far - size;
    return position;
  };
  const std::int64_t x = snap(left, right, nx, w);
  const std::int64_t y = snap(top, bottom, ny, h);
  return ScreenRect{Clamp32(x), Clamp32(y), Clamp32(x + w), Clamp32(y + h)};
}

namespace receivers {

bool BeginMove(const PageMessage& message) {
  if (MoveByLoopForMagnet(message.handler, message.sender)) return true;
  ManagerDrag(message.handler, message.sender, WindowDragEdge::kMove);
  return true;
}

bool BeginMoveAndResize(const PageMessage& message) {
  const MoveArea* area = FindMoveArea(message.arguments[0].get<std::string>());
  AppHandler& handler = message.handler;
  // With calc_dpi on, areas go to the window manager's drag, and an unknown area only releases the
  // pointer yet is still taken. With it off, the program's loop runs and an unknown area fails the
  // message.
  if (handler.calc_dpi()) {
    // No area: a command without effect.
    if (area == nullptr) {
      message.sender.GetWindow().ReleasePointer();
      return true;
    }
    if (area->hit_code == kHitCaption && MoveByLoopForMagnet(handler, message.sender)) return true;
    ManagerDrag(handler, message.sender, area->edge);
    return true;
  }
  if (area == nullptr) return false;
  StartLoop(handler, message.sender, area->hit_code);
  return true;
}

bool EndMoveAndResize(const PageMessage& message) {
  // The loop timer is not stopped here; its next tick sees hit_area 0 and returns.
  message.handler.main_window_state().hit_area = 0;
  return true;
}

}  // namespace receivers
}  // namespace quorvane
