// Input replay on a recording target and a hand-driven clock: timing by
// each event's duration, the Windows-style events, the idle wait after the
// last event, a second replay, and keys and buttons left pressed.
#include "export/input_emulate_task.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/app_core.h"
#include "export/export_task_kinds.h"

namespace quorvane {
namespace {

using std::chrono::milliseconds;

// Every call as text, with the clock's tick when it came.
class RecordingTarget : public InputReplayTarget {
 public:
  explicit RecordingTarget(const std::atomic<std::uint32_t>& now) : now_(now) {}

  void MovePointer(int x, int y) override {
    Record("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void SendKey(std::uint16_t key, bool down) override {
    Record(std::string(down ? "key down " : "key up ") + std::to_string(key));
  }
  void SendButton(int button, bool down) override {
    Record(std::string(down ? "button down " : "button up ") + std::to_string(button));
  }
  void SendWheelNotch(int delta) override { Record("wheel " + std::to_string(delta)); }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // Waits (real time) until `count` calls came; the calls then.
  std::vector<std::string> WaitFor(std::size_t count) {
    for (int i = 0; i < 5000 && Calls().size() < count; ++i)
      std::this_thread::sleep_for(milliseconds(1));
    return Calls();
  }

 private:
  void Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back("@" + std::to_string(now_.load()) + " " + call);
  }

  const std::atomic<std::uint32_t>& now_;
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class InputEmulateTaskTest : public ::testing::Test {
 protected:
  InputEmulateTaskTest() {
    UtilityJobLinks links;
    links.input = target_;
    links.ticks = [this] { return now_.load(); };
    RegisterExportTaskKinds(core_.task_factories(), links);
  }
  ~InputEmulateTaskTest() override { core_.StopAllTasks(); }

  bool Begin(const char* events) {
    return core_.BeginInputEmulate(
        {.events = std::make_shared<const ValueTree>(ValueTree::parse(events))});
  }
  void Advance(std::uint32_t ms) { now_ += ms; }
  // Real time for the worker to notice a change of the clock (it naps 10 ms).
  static void Settle() { std::this_thread::sleep_for(milliseconds(60)); }

  std::atomic<std::uint32_t> now_{1000};
  std::shared_ptr<RecordingTarget> target_ = std::make_shared<RecordingTarget>(now_);
  AppCore core_;
};

TEST(ParseInputEventsTest, ObjectsAndWholeNumbersOnly) {
  const std::vector<InputEvent> events = ParseInputEvents(ValueTree::parse(R"([
      {"name": "KeyDown", "key": 65, "x": -5, "y": 7, "duration": 1.5, "year": 2024, "millisecond": 999},
      "skipped", 3, null, [],
      {"name": 12, "button": "2", "deltaY": -3, "duration": 4294967295},
      {"key": 99999999999}
    ])"));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0],
            (InputEvent{
                .name = u"KeyDown", .year = 2024, .millisecond = 999, .x = -5, .y = 7, .key = 65}));
  EXPECT_EQ(events[1], (InputEvent{.name = u"", .deltaY = -3, .duration = -1}));
  EXPECT_EQ(events[2], InputEvent{});
  EXPECT_TRUE(ParseInputEvents(ValueTree::parse(R"({"name": "KeyDown"})")).empty());
}

// A move at once, the right button 500 ms later,
// its name matched without regard to case.
TEST_F(InputEmulateTaskTest, EachEventWaitsItsDuration) {
  ASSERT_TRUE(Begin(R"([{"name": "MouseMove", "x": 10, "y": 20, "duration": 0},
                        {"name": "mousedown", "x": 10, "y": 20, "button": 2, "duration": 500},
                        {"name": "MOUSEUP", "x": 11, "y": 21, "button": 2, "duration": -40}])"));
  EXPECT_EQ(target_->WaitFor(1), (std::vector<std::string>{"@1000 move 10,20"}));
  Advance(499);
  Settle();
  EXPECT_EQ(target_->Calls().size(), 1u);
  Advance(1);
  EXPECT_EQ(target_->WaitFor(5),
            (std::vector<std::string>{"@1000 move 10,20", "@1500 move 10,20", "@1500 button down 2",
                                      "@1500 move 11,21", "@1500 button up 2"}));
  EXPECT_TRUE(core_.IsInputEmulating());
}

TEST_F(InputEmulateTaskTest, WheelKeysAndOtherNames) {
  ASSERT_TRUE(Begin(R"([{"name": "MouseWheel", "x": 1, "y": 2, "deltaY": 53},
                        {"name": "MouseWheel", "x": 3, "y": 4, "deltaY": -3},
                        {"name": "MouseWheel", "x": 5, "y": 6, "deltaY": 0},
                        {"name": "KeyDown", "x": 7, "y": 8, "key": 65},
                        {"name": "KeyUp", "x": 7, "y": 8, "key": 65},
                        {"name": "Touch", "x": 9, "y": 9},
                        {"x": 9, "y": 9},
                        {"name": "MouseDown", "x": 1, "y": 1, "button": 7},
                        {"name": "MouseMove", "x": 0, "y": 0, "duration": 10}])"));
  Settle();
  Advance(10);
  EXPECT_EQ(target_->WaitFor(11),
            (std::vector<std::string>{"@1000 move 1,2", "@1000 wheel -120", "@1000 move 3,4",
                                      "@1000 wheel 120", "@1000 move 7,8", "@1000 key down 65",
                                      "@1000 move 7,8", "@1000 key up 65", "@1000 move 1,1",
                                      "@1000 button down 7", "@1010 move 0,0"}));
}

TEST_F(InputEmulateTaskTest, OneReplayAtATime) {
  ASSERT_TRUE(Begin(R"([{"name": "MouseMove", "x": 1, "y": 1}])"));
  EXPECT_TRUE(Begin(R"([{"name": "MouseMove", "x": 2, "y": 2}])"));
  Settle();
  EXPECT_EQ(target_->Calls(), (std::vector<std::string>{"@1000 move 1,1"}));
  EXPECT_EQ(core_.GetTaskCount(), 1);
}

double ProcessCpuMs() {
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  return static_cast<double>(cpu.tv_sec) * 1000.0 + static_cast<double>(cpu.tv_nsec) / 1e6;
}

// After the last event the replay stays, so the page sees it running, but
// it sleeps rather than spins.
TEST_F(InputEmulateTaskTest, IdleAfterTheLastEventWithoutSpinning) {
  ASSERT_TRUE(Begin(R"([{"name": "MouseMove", "x": 1, "y": 1}])"));
  target_->WaitFor(1);
  const double cpu_before = ProcessCpuMs();
  std::this_thread::sleep_for(milliseconds(400));
  EXPECT_LT(ProcessCpuMs() - cpu_before, 100.0);
  EXPECT_TRUE(core_.IsInputEmulating());
  EXPECT_EQ(core_.GetRunningTaskCount(), 1);
  core_.StopAllTasks();
  EXPECT_FALSE(core_.IsInputEmulating());
}

TEST_F(InputEmulateTaskTest, AnEmptyListCompletes) {
  ASSERT_TRUE(Begin("[]"));
  for (int i = 0; i < 2000 && core_.IsProcessing(); ++i)
    std::this_thread::sleep_for(milliseconds(1));
  EXPECT_TRUE(core_.IsInputEmulating());
  TaskResult result;
  ASSERT_TRUE(core_.PopTaskResult(result));
  EXPECT_FALSE(core_.IsInputEmulating());
}

// A new replay is never entered at the position an earlier one reached.
TEST_F(InputEmulateTaskTest, ASecondReplayStartsAtItsFirstEvent) {
  ASSERT_TRUE(
      Begin(R"([{"name": "MouseMove", "x": 1, "y": 1}, {"name": "MouseMove", "x": 2, "y": 2},
                        {"name": "MouseMove", "x": 3, "y": 3}])"));
  target_->WaitFor(3);
  core_.StopAllTasks();
  Advance(5000);
  ASSERT_TRUE(Begin(R"([{"name": "MouseMove", "x": 8, "y": 8, "duration": 100},
                        {"name": "MouseMove", "x": 9, "y": 9}])"));
  Settle();
  EXPECT_EQ(target_->Calls().size(), 3u) << "timed from the new start, not the old last event";
  Advance(100);
  const std::vector<std::string> calls = target_->WaitFor(5);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[3], "@6100 move 8,8");
  EXPECT_EQ(calls[4], "@6100 move 9,9");
}

TEST_F(InputEmulateTaskTest, KeysAndButtonsLeftPressedAreReleasedAtTheEnd) {
  ASSERT_TRUE(Begin(R"([{"name": "KeyDown", "key": 16}, {"name": "KeyDown", "key": 65},
                        {"name": "KeyUp", "key": 65}, {"name": "MouseDown", "button": 0},
                        {"name": "MouseDown", "button": 3}, {"name": "MouseUp", "button": 3}])"));
  target_->WaitFor(12);
  core_.StopAllTasks();
  const std::vector<std::string> calls = target_->Calls();
  ASSERT_EQ(calls.size(), 14u);
  EXPECT_EQ(calls[12], "@1000 key up 16");
  EXPECT_EQ(calls[13], "@1000 button up 0");
}

}  // namespace
}  // namespace quorvane
