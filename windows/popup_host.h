// What the popup commands need of the program: the window register (kept by
// the program's handler, the main window first, each popup under the name
// the page gave it), the main page, the desktop, the style words kept per
// window and the main window's activation step.
#ifndef VELMORA_WINDOWS_POPUP_HOST_H_
#define VELMORA_WINDOWS_POPUP_HOST_H_

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/value_tree.h"
#include "platform/browser_view.h"
#include "platform/desktop.h"

namespace quorvane {

// A call of a page function run in the main page: `arguments` is an array of
// numbers (whole numbers as integers), bools and UTF-8 strings, each written
// as a script literal.
struct PageCallback {
  std::string function;  // a fixed "onApp..." name, never page text
  ValueTree arguments;
};

enum class StyleWordKind { kStyle, kExStyle };

class PopupHost {
 public:
  virtual ~PopupHost() = default;

  // The register, by position.
  virtual std::size_t EntryCount() const = 0;
  // The first entry bearing exactly `name` (the same UTF-16 units).
  virtual std::optional<std::size_t> FindEntry(const std::u16string& name) const = 0;
  // The first entry whose view is `view`.
  virtual std::optional<std::size_t> FindEntryOf(const BrowserView& view) const = 0;
  virtual std::u16string EntryName(std::size_t index) const = 0;
  // Null while the popup's view does not exist.
  virtual BrowserView* EntryView(std::size_t index) const = 0;
  virtual void SetEntryInfo(std::size_t index, const std::u16string& name, bool focusable,
                            bool info_flag) = 0;
  virtual void SetEntryFocusable(std::size_t index, bool focusable) = 0;
  // The name the next popup's entry gets.
  virtual void SetNextPopupName(const std::u16string& name) = 0;

  virtual BrowserView* MainView() const = 0;
  virtual bool CalcDpi() const = 0;
  virtual Desktop* GetDesktop() const = 0;

  // The window's style word; changed words take effect with ApplyStyle.
  virtual std::uint32_t& StyleWord(BrowserView& view, StyleWordKind kind) = 0;
  virtual void ApplyStyle(BrowserView& view) = 0;

  virtual void RunInMainPage(const PageCallback& callback) = 0;
  // The main window is told it is active, `popup` named with it.
  virtual void ActivateMainFor(BrowserView& popup) = 0;
};

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_POPUP_HOST_H_
