#include "platform/gtk/window_state_steps.h"

namespace quorvane {
namespace {

// Whether the flag changed as asked; the answered request is dropped.
bool TakeAnswered(bool before, bool after, std::optional<bool>& asked) {
  if (before == after || asked != after) return false;
  asked.reset();
  return true;
}

}  // namespace

std::vector<WindowStateStep> SplitStateChange(WindowStateFlags before, WindowStateFlags after,
                                              AskedWindowState& asked) {
  std::vector<WindowStateStep> steps;
  if (before == after) return steps;
  WindowStateFlags middle = before;
  if (TakeAnswered(before.iconified, after.iconified, asked.iconified))
    middle.iconified = after.iconified;
  if (TakeAnswered(before.maximized, after.maximized, asked.maximized))
    middle.maximized = after.maximized;
  if (middle != before) steps.push_back({before, middle, true});
  if (middle != after) steps.push_back({middle, after, false});
  return steps;
}

}  // namespace quorvane
