// Popup commands, and the relays of popup events to the main window's page.
#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

// One row per page function of this group, each made by Forwarded from the function name and a
// string of letters; the string is empty for App_AskWindowCount. The names stand in ascending byte
// order, and none is repeated.
constexpr AppFunctionEntry kRows[] = {
    Forwarded("App_AddPopupStyle", "si"),
    Forwarded("App_AddPopupStyleEx", "si"),
    Forwarded("App_AskPopupMouseInOut", "s"),
    Forwarded("App_AskPopupRectWhenFullScreen", "s"),
    Forwarded("App_AskWindowCount", ""),
    Forwarded("App_ClosePopup", "s"),
    Forwarded("App_OnPopupClickArticleTime", "iiiss"),
    Forwarded("App_OnPopupClickDate", "iii"),
    Forwarded("App_OnPopupClickTab", "ss"),
    Forwarded("App_OnPopupEvent", "iss"),
    Forwarded("App_OnPopupHoverClick", "iiiiii"),
    Forwarded("App_OnPopupHoverEnter", "iiiiii"),
    Forwarded("App_OnPopupHoverLeave", "iii"),
    Forwarded("App_OnPopupIdle", "s"),
    Forwarded("App_OnPopupLinkHoverEnter", "iiss"),
    Forwarded("App_OnPopupLinkHoverLeave", "iis"),
    Forwarded("App_OnPopupPrepareForShow", "s"),
    Forwarded("App_OnPopupPrepareForWeb", "s"),
    Forwarded("App_PopupExecuteJavaScript", "ss"),
    Forwarded("App_RemovePopupStyle", "si"),
    Forwarded("App_RemovePopupStyleEx", "si"),
    Forwarded("App_SearchHash", "s"),
    Forwarded("App_SetPopupActive", "s"),
    Forwarded("App_SetPopupAlpha", "si"),
    Forwarded("App_SetPopupBorderColor", "su"),
    Forwarded("App_SetPopupCapture", "s"),
    Forwarded("App_SetPopupFocusable", "sb"),
    Forwarded("App_SetPopupInfo", "isbb"),
    Forwarded("App_SetPopupNextGUID", "s"),
    Forwarded("App_SetPopupNextPosition", "ii"),
    Forwarded("App_SetPopupOwnerWindow", "ssb"),
    Forwarded("App_SetPopupPosition", "sii"),
    Forwarded("App_SetPopupPositionByCursor", "siiiiissb"),
    Forwarded("App_SetPopupPositionByRect", "sab"),
    Forwarded("App_SetPopupRoundRect", "sb"),
    Forwarded("App_SetPopupShadow", "sb"),
    Forwarded("App_SetPopupSize", "sdd"),
    Forwarded("App_SetPopupStyle", "sii"),
    Forwarded("App_SetPopupSubClass", "s"),
    Forwarded("App_SetPopupUnactive", "s"),
    Forwarded("App_ShowPopup", "sb"),
};

}  // namespace

// Returns a view of the static array, not a copy. The constexpr storage lasts for the whole
// program, so callers may keep the span as long as they like.
std::span<const AppFunctionEntry> PopupMessageRows() { return kRows; }

}  // namespace quorvane
