// The full-screen, screen-saver, sound and file-type icon services across a
// real channel: answers from a fake desktop, malformed requests refused, and
// failure values within the timeout when the UI process never answers.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/channel/desktop_requests.h"
#include "platform/channel/desktop_service.h"
#include "platform/channel/remote_desktop.h"
#include "platform/channel/socket_page_channel.h"
#include "platform/fake/fake_channel_peer.h"
#include "platform/fake/fake_desktop.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
namespace requests = desktop_requests;

// Wires a RemoteDesktop to a DesktopService over a real SocketPageChannel whose other end is a
// FakeChannelPeer, so each call crosses the socket and is answered from fake_.
class RemoteDesktopServicesTest : public ::testing::Test {
 protected:
  RemoteDesktopServicesTest() {
    // When silent_ is set, the handler returns without calling reply. The request on this side
    // then waits out its full deadline.
    channel_->Attach(peer_.OpenChannel([this](const std::string& name, const ValueTree& arguments,
                                              PageRequestHandler::Reply reply) {
      if (silent_) return;  // a UI process that has stopped answering
      service_.OnPageRequest(name, arguments, std::move(reply));
    }));
  }

  // Goes straight to the channel and skips RemoteDesktop's argument building, so tests can send
  // argument shapes that RemoteDesktop never produces.
  std::optional<ValueTree> Ask(const char* name, ValueTree arguments) {
    return channel_->Request(name, arguments);
  }

  bool silent_ = false;
  FakeDesktop fake_;
  DesktopService service_{fake_};
  FakeChannelPeer peer_;
  // Each request is bounded by 300 ms. The members are declared in the order they depend on each
  // other. fake_ exists before service_ uses it, and channel_ exists before remote_ is built from
  // it and before the constructor body attaches it.
  std::shared_ptr<SocketPageChannel> channel_ = std::make_shared<SocketPageChannel>(300ms);
  RemoteDesktop remote_{channel_};
};

TEST_F(RemoteDesktopServicesTest, AnswersComeFromTheUiSide) {
  EXPECT_FALSE(remote_.IsOtherProgramFullscreen());
  EXPECT_FALSE(remote_.IsScreenSaverActive());
  fake_.SetOtherProgramFullscreen(true);
  fake_.SetScreenSaverActive(true);
  EXPECT_TRUE(remote_.IsOtherProgramFullscreen());
  EXPECT_TRUE(remote_.IsScreenSaverActive());

  remote_.PlaySound("/usr/share/sounds/ding.wav");
  // An empty path is still forwarded and recorded, as the expected list below shows.
  remote_.PlaySound("");
  EXPECT_EQ(fake_.TakeSounds(), (std::vector<std::string>{"/usr/share/sounds/ding.wav", ""}));

  fake_.SetFileTypeIcon("note.txt", "data:image/x-icon;base64,AAAB");
  EXPECT_EQ(remote_.FileTypeIcon("note.txt"), "data:image/x-icon;base64,AAAB");
  EXPECT_EQ(remote_.FileTypeIcon("other.bin"), std::nullopt);
}

TEST_F(RemoteDesktopServicesTest, MalformedRequestsAreRefused) {
  struct Case {
    const char* name;
    ValueTree arguments;
  } cases[] = {
      {requests::kIsOtherProgramFullscreen, ValueTree::array({1})},
      {requests::kIsScreenSaverActive, ValueTree::object()},
      {requests::kPlaySound, ValueTree::array()},
      {requests::kPlaySound, ValueTree::array({5})},
      {requests::kFileTypeIcon, ValueTree::array({"a", "b"})},
      {requests::kFileTypeIcon, ValueTree::array({nullptr})},
  };
  // Each case has the wrong argument count or type for its request, and the channel must give
  // nullopt instead of an answer.
  for (const Case& c : cases) {
    EXPECT_FALSE(Ask(c.name, c.arguments)) << c.name << " " << c.arguments.dump();
  }
  // Neither malformed PlaySound case may have reached the fake.
  EXPECT_TRUE(fake_.TakeSounds().empty());
}

TEST_F(RemoteDesktopServicesTest, SilentUiProcessGivesFailureValuesInTime) {
  fake_.SetOtherProgramFullscreen(true);
  fake_.SetScreenSaverActive(true);
  fake_.SetFileTypeIcon("note.txt", "data:image/x-icon;base64,AAAB");
  // From here the peer never replies, so every request below runs until the channel's deadline.
  silent_ = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(remote_.IsOtherProgramFullscreen());
  EXPECT_FALSE(remote_.IsScreenSaverActive());
  EXPECT_EQ(remote_.FileTypeIcon("note.txt"), std::nullopt);
  // PlaySound ignores its answer but still blocks until its deadline.
  remote_.PlaySound("x.wav");
  // Four requests, each bounded by the channel's timeout (300 ms).
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

// With no channel, each call returns its failure value at once and PlaySound does nothing.
TEST(RemoteDesktopServicesWithoutChannelTest, EveryCallFails) {
  RemoteDesktop remote(nullptr);
  EXPECT_FALSE(remote.IsOtherProgramFullscreen());
  EXPECT_FALSE(remote.IsScreenSaverActive());
  EXPECT_EQ(remote.FileTypeIcon("a.txt"), std::nullopt);
  remote.PlaySound("a.wav");
}

}  // namespace
}  // namespace quorvane
