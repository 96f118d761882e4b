// The popup rows of the receiver table, carried out by windows/ over the
// handler's register, and the popups' birth and focus hooks.
#ifndef VELMORA_APP_POPUP_RECEIVERS_H_
#define VELMORA_APP_POPUP_RECEIVERS_H_

#include <string>

namespace quorvane {

class AppHandler;
struct PageCallback;

void WirePopupReceivers(AppHandler& handler);

// The callback as one line of script: strings as JSON literals.
std::string PageCallbackScript(const PageCallback& callback);

}  // namespace quorvane

#endif  // VELMORA_APP_POPUP_RECEIVERS_H_
