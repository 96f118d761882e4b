// The desktop reached from the web process: RemoteDesktop over a real
// channel to the UI process's DesktopService on a fake desktop. Requests of
// the wrong shape are refused and reach nothing; the placement rules work on
// the monitors that come back.
#include "platform/channel/remote_desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "common/screen_geometry.h"
#include "platform/channel/desktop_requests.h"
#include "platform/channel/desktop_service.h"
#include "platform/channel/socket_page_channel.h"
#include "platform/fake/fake_channel_peer.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/glib_thread_checks_for_test.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using Event = FakeDesktop::InputEvent;

// The keysym that the fake is expected to record for virtual key 0x41.
constexpr std::uint32_t kKeysymA = 0x61;

// The third field is fixed at 1.0, so the cases differ only in bounds, work area and the primary
// flag.
MonitorArea Monitor(ScreenRect bounds, ScreenRect work, bool primary = false) {
  return MonitorArea{bounds, work, 1.0, primary};
}

// Same wiring as the services fixture but with no silent mode, so every request reaches the
// DesktopService.
class RemoteDesktopTest : public ::testing::Test {
 protected:
  RemoteDesktopTest() {
    channel_->Attach(peer_.OpenChannel([this](const std::string& name, const ValueTree& arguments,
                                              PageRequestHandler::Reply reply) {
      service_.OnPageRequest(name, arguments, std::move(reply));
    }));
  }

  FakeDesktop fake_;
  DesktopService service_{fake_};
  FakeChannelPeer peer_;
  std::shared_ptr<SocketPageChannel> channel_ = std::make_shared<SocketPageChannel>(300ms);
  RemoteDesktop remote_{channel_};
};

TEST_F(RemoteDesktopTest, StateAndInputCrossTheChannel) {
  // The negative x checks that coordinates left of the origin survive the round trip.
  fake_.SetPointer(ScreenPoint{-40, 1200});
  EXPECT_EQ(remote_.PointerPosition(), (ScreenPoint{-40, 1200}));
  // When the UI side has no pointer position, the caller must get nullopt, not a point.
  fake_.SetPointer(std::nullopt);
  EXPECT_EQ(remote_.PointerPosition(), std::nullopt);

  remote_.WarpPointer(ScreenPoint{10, 20});
  remote_.SendKey(0x41, true);
  remote_.SendKey(0x41, false);
  remote_.SendKey(0xE8, true);  // no mapping: nothing
  remote_.SendButton(2, true);
  remote_.SendWheelNotch(true, 120);
  // The fake records each event together with the pointer position at that moment, which is {10,
  // 20} after the warp. Virtual key 0x41 is expected as kKeysymA, button 2 as 3, and one
  // horizontal wheel notch as a press and release of button 7.
  EXPECT_EQ(fake_.TakeEvents(), (std::vector<Event>{
                                    {Event::Kind::kWarp, 0, false, {10, 20}},
                                    {Event::Kind::kKey, kKeysymA, true, {10, 20}},
                                    {Event::Kind::kKey, kKeysymA, false, {10, 20}},
                                    {Event::Kind::kButton, 3, true, {10, 20}},
                                    {Event::Kind::kButton, 7, true, {10, 20}},
                                    {Event::Kind::kButton, 7, false, {10, 20}},
                                }));

  // With key 0x0D held, IsKeyDown stays true, while WasKeyPressed is expected to be true once and
  // false on the next ask.
  fake_.PressKey(0x0D, true);
  EXPECT_TRUE(remote_.IsKeyDown(0x0D));
  EXPECT_TRUE(remote_.WasKeyPressed(0x0D));
  EXPECT_FALSE(remote_.WasKeyPressed(0x0D));
  EXPECT_EQ(remote_.CursorSize(), 24);
  // A desktop with no double-click time must reach the caller as nullopt.
  fake_.SetDoubleClickTime(std::nullopt);
  EXPECT_EQ(remote_.DoubleClickTimeMs(), std::nullopt);
}

TEST_F(RemoteDesktopTest, ClipboardAnswersThatComeLaterFromTheLoop) {
  // The html argument must cross unchanged, CR LF pair included.
  EXPECT_TRUE(remote_.WriteClipboard("plain", std::string("Version:0.9\r\n<b>x</b>")));
  EXPECT_EQ(fake_.clipboard().html, "Version:0.9\r\n<b>x</b>");

  // The UI side answers from its main loop, after the request returned.
  fake_.HoldClipboardReads(true);
  // Posts the release onto the peer's loop, so it runs while ReadClipboard is still blocked in its
  // request. The test expects that delayed answer to be delivered.
  peer_.Post([this] { fake_.ReleaseClipboardReads(); }, 50);
  ClipboardContent read;
  remote_.ReadClipboard(ClipboardWant::kHtmlThenText,
                        [&](const ClipboardContent& content) { read = content; });
  EXPECT_TRUE(read.readable);
  EXPECT_EQ(read.html, "Version:0.9\r\n<b>x</b>");
  // Under kHtmlThenText, with HTML on the clipboard, the expected reply carries no text.
  EXPECT_EQ(read.text, std::nullopt);

  // Never answered: unreadable, within the timeout.
  ClipboardContent never{true, "stale", "stale"};
  remote_.ReadClipboard(ClipboardWant::kText,
                        [&](const ClipboardContent& content) { never = content; });
  EXPECT_FALSE(never.readable);
  EXPECT_EQ(never.text, std::nullopt);
  // Stops holding and releases the read that is still held, waiting on the peer's loop so nothing
  // is left pending when the fixture is torn down.
  fake_.HoldClipboardReads(false);
  peer_.RunAndWait([this] { fake_.ReleaseClipboardReads(); });
}

TEST_F(RemoteDesktopTest, MalformedRequestsAreRefusedAndReachNothing) {
  namespace r = desktop_requests;
  const struct {
    const char* name;
    ValueTree arguments;
  } kCases[] = {
      {r::kSendKey, ValueTree::array({65536, true})},
      {r::kSendKey, ValueTree::array({-1, true})},
      {r::kSendKey, ValueTree::array({65, 1})},
      {r::kSendKey, ValueTree::array({65})},
      {r::kSendKey, ValueTree::object()},
      {r::kSendButton, ValueTree::array({"0", true})},
      {r::kSendButton, ValueTree::array({0.5, true})},
      {r::kSendWheelNotch, ValueTree::array({1, 120})},
      {r::kSendWheelNotch, ValueTree::array({false, 5000000000LL})},
      {r::kWarpPointer, ValueTree::array({1, 2, 3})},
      {r::kWarpPointer, ValueTree::array({1, std::uint64_t{1} << 63})},
      {r::kWriteClipboard, ValueTree::array({"text", 5})},
      {r::kWriteClipboard, ValueTree::array({nullptr, nullptr})},
      {r::kReadClipboard, ValueTree::array({"yes"})},
      {r::kIsKeyDown, ValueTree::array({70000})},
      {r::kBell, ValueTree::array({1})},
      {"Desktop.Unknown", ValueTree::array()},
      {"", nullptr},
  };
  // Each case breaks one rule. It has a key outside 16 bits, a number where a boolean is wanted,
  // an argument missing or extra, or an object instead of an array. Or it has a string or fraction
  // where an integer is wanted, a value too large for its argument, an unknown name, or a null
  // body.
  for (const auto& test : kCases) {
    EXPECT_FALSE(channel_->Request(test.name, test.arguments))
        << test.name << " " << test.arguments.dump();
  }
  // No refused request may have produced input or written the clipboard.
  EXPECT_TRUE(fake_.TakeEvents().empty());
  EXPECT_FALSE(fake_.clipboard().text);
}

TEST_F(RemoteDesktopTest, PlacementRulesOnTheMonitorsThatCameBack) {
  // Two 1000x800 monitors side by side, and the same with a 100-pixel gap.
  const std::vector<MonitorArea> side_by_side = {
      Monitor({0, 0, 1000, 800}, {0, 0, 1000, 760}, true),
      Monitor({1000, 0, 2000, 800}, {1000, 0, 2000, 760})};
  const std::vector<MonitorArea> with_gap = {Monitor({0, 0, 1000, 800}, {0, 0, 1000, 760}, true),
                                             Monitor({1100, 0, 2100, 800}, {1100, 0, 2100, 760})};
  // Worked example: {900,100,1100,300} overlaps each side_by_side monitor by 100. The tie goes to
  // the first monitor, and the rect is pulled left to end at 1000, giving {800,100,1000,300}. With
  // the gap, {900,100,1200,300} again overlaps each monitor by 100, but it also crosses the
  // uncovered 1000 to 1100 strip, so it is partly off and is fitted to {700,100,1000,300}.
  const struct {
    const char* what;
    std::vector<MonitorArea> monitors;
    ScreenRect rect;
    bool partly_off;
    ScreenRect fitted;
  } kCases[] = {
      {"spans both, pulled onto the first of equals",
       side_by_side,
       {900, 100, 1100, 300},
       false,
       {800, 100, 1000, 300}},
      {"spans the gap", with_gap, {900, 100, 1200, 300}, true, {700, 100, 1000, 300}},
      {"50 over the right edge",
       side_by_side,
       {1850, 100, 2050, 300},
       true,
       {1800, 100, 2000, 300}},
      {"below the work area", side_by_side, {100, 700, 300, 900}, true, {100, 560, 300, 760}},
      {"left of everything", with_gap, {-300, 10, -100, 50}, true, {0, 10, 200, 50}},
      {"in the gap, nearer the second", with_gap, {1060, 10, 1090, 50}, true, {1100, 10, 1130, 50}},
      {"starts left of the work area", side_by_side, {-10, 0, 1200, 100}, true, {0, 0, 1210, 100}},
      {"wider than the work area, starting inside: right edges meet",
       side_by_side,
       {0, 0, 1200, 100},
       false,
       {-200, 0, 1000, 100}},
      {"empty", side_by_side, {100, 100, 100, 200}, true, {100, 100, 100, 200}},
  };
  // The monitors first make a round trip through the channel, and the ASSERT stops the case if
  // they come back changed. The geometry rules then run on the returned list.
  for (const auto& test : kCases) {
    fake_.SetMonitors(test.monitors);
    const std::vector<MonitorArea> monitors = remote_.Monitors();
    ASSERT_EQ(monitors, test.monitors) << test.what;
    EXPECT_EQ(IsRectPartlyOffScreen(test.rect, monitors), test.partly_off) << test.what;
    EXPECT_EQ(FitRectToWorkArea(test.rect, monitors), test.fitted) << test.what;
  }
  // Largest overlap wins, else the nearest.
  EXPECT_EQ(NearestMonitorIndex({950, 0, 1300, 10}, side_by_side), 1u);
  EXPECT_EQ(NearestMonitorIndex({2500, 0, 2600, 10}, with_gap), 1u);
  // An empty monitor list gives nullopt rather than index 0.
  EXPECT_EQ(NearestMonitorIndex({0, 0, 1, 1}, {}), std::nullopt);
}

// Even without a channel, ReadClipboard must call its reply, with unreadable content.
TEST(RemoteDesktopWithoutChannelTest, EveryCallFails) {
  RemoteDesktop remote(nullptr);
  EXPECT_TRUE(remote.Monitors().empty());
  EXPECT_EQ(remote.PointerPosition(), std::nullopt);
  EXPECT_FALSE(remote.IsKeyDown(0x41));
  EXPECT_FALSE(remote.WriteClipboard("x", std::nullopt));
  bool called = false;
  remote.ReadClipboard(ClipboardWant::kText, [&](const ClipboardContent& content) {
    called = true;
    EXPECT_FALSE(content.readable);
  });
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace quorvane
