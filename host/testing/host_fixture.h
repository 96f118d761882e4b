// An AppHandler on fakes with its main browser started, for tests of the
// receiver's rows.
#ifndef VELMORA_HOST_TESTING_HOST_FIXTURE_H_
#define VELMORA_HOST_TESTING_HOST_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "host/app_handler.h"
#include "platform/fake/fake_browser_view.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_run_loop.h"

namespace quorvane {

// The fakes are declared before handler_, so they are destroyed after it; the handler holds
// pointers and references to them.
class HostFixture : public ::testing::Test {
 protected:
  HostFixture() {
    HostEnvironment environment;
    environment.exe_folder = "/opt/velmora/";
    environment.desktop = &desktop_;
    environment.clock = &clock_;
    // "good" is the one usable icon.
    environment.decode_icon = [](const std::string& text) -> std::optional<IconPixels> {
      // Only the text "good" decodes, to a 16 by 16 icon of all 0xFF bytes; SetIcon gets no icon
      // for any other text.
      if (text != "good") return std::nullopt;
      return IconPixels{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0xFF)};
    };
    handler_ = std::make_unique<AppHandler>(environment, boxes_, loop_);
    // Created with no parent, this browser is the main one before any test body runs.
    handler_->OnAfterCreated(main_, nullptr);
  }

  FakeBrowserView& OpenPopup(FakeBrowserView& popup, const std::u16string& name) {
    // The name is set before OnBeforePopup so that the popup created next takes it, and main_ is
    // passed as its opener.
    handler_->set_next_popup_name(name);
    handler_->OnBeforePopup(main_);
    handler_->OnAfterCreated(popup, &main_);
    return popup;
  }

  void Send(FakeBrowserView& sender, const std::string& name,
            const ValueTree& arguments = ValueTree::array()) {
    // Delivers the message as if the page of `sender` had posted it.
    handler_->OnPageMessage(sender, name, arguments);
  }

  FakeMessageBoxes boxes_;
  FakeRunLoop loop_;
  FakeDesktop desktop_;
  FakeClock clock_;
  FakeBrowserView main_{1, "file:///opt/velmora/velmora-main.html"};
  std::unique_ptr<AppHandler> handler_;
};

}  // namespace quorvane

#endif  // VELMORA_HOST_TESTING_HOST_FIXTURE_H_
