// A browser view that records scripts, page states and closing.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_BROWSER_VIEW_H_
#define VELMORA_PLATFORM_FAKE_FAKE_BROWSER_VIEW_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/browser_view.h"
#include "platform/fake/fake_window.h"

namespace quorvane {

// Stands in for a browser view by recording each call in public fields that tests read and may
// change directly.
class FakeBrowserView : public BrowserView {
 public:
  // The id returned by Id() is fixed here; the address only seeds the public `uri` field, which
  // Uri() reads, so a test may change it later.
  explicit FakeBrowserView(int id, std::string address = {}) : uri(std::move(address)), id_(id) {}

  int Id() const override { return id_; }
  std::string Uri() const override { return uri; }
  void RunScript(const std::string& script) override { scripts.push_back(script); }
  // Each call appends to both lists, so error_pages[i] and error_page_uris[i] come from the same
  // call.
  void ShowErrorPage(const std::string& html, const std::string& failing_uri) override {
    error_pages.push_back(html);
    error_page_uris.push_back(failing_uri);
  }
  void SendPageState(const PageState& state) override { page_states.push_back(state); }
  void ViewSource() override { ++view_source_count; }
  void Close() override { ++close_count; }
  // Returns the embedded FakeWindow, so every call hands back the same window for the view's
  // lifetime.
  Window& GetWindow() override { return window; }

  std::string uri;
  std::vector<std::string> scripts;
  std::vector<std::string> error_pages;
  std::vector<std::string> error_page_uris;
  std::vector<PageState> page_states;
  int close_count = 0;
  int view_source_count = 0;
  FakeWindow window;

 private:
  int id_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_BROWSER_VIEW_H_
