#include "host/window_commands.h"

#include <nlohmann/json.hpp>

#include "host/app_handler.h"
#include "host/message_dispatcher.h"

namespace quorvane {

bool SetWindowVisible(AppHandler& handler, BrowserView&, const ValueTree& arguments) {
  handler.set_shown_once();
  static constexpr ArgKind kKinds[] = {ArgKind::kBool};
  if (!ArgumentsMatch(arguments, kKinds)) return false;
  BrowserView* main = handler.GetMainBrowser();
  if (main == nullptr) return false;
  Window& window = main->GetWindow();
  if (arguments[0].get<bool>()) {
    if (window.IsMaximized()) {
      window.Maximize();
    } else {
      window.Show();
    }
  } else {
    window.Hide();
  }
  return true;
}

bool SetWindowAlpha(AppHandler&, BrowserView& sender, const ValueTree& arguments) {
  int64_t alpha = arguments[0].get<int64_t>();
  if (alpha < 0 || alpha > 255) return false;
  sender.GetWindow().SetOpacity(static_cast<double>(alpha) / 255.0);
  return true;
}

}  // namespace quorvane
