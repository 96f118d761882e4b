#include "export/input_emulate_task.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "common/case_fold.h"
#include "common/text_conversion.h"
#include "core/task_manager_abstract.h"

namespace quorvane {
namespace {

// The longest sleep of the replay loop: the stop test and the next event's
// time are looked at least this often.
constexpr std::uint32_t kLongestNapMs = 10;

void ReadInt(const ValueTree& object, const char* key, std::int32_t& field) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return;
  if (it->is_number_unsigned()) {
    const auto n = it->get<std::uint64_t>();
    if (n <= std::numeric_limits<std::uint32_t>::max()) field = static_cast<std::int32_t>(n);
    return;
  }
  const auto n = it->get<std::int64_t>();
  if (n >= std::numeric_limits<std::int32_t>::min() &&
      n <= std::numeric_limits<std::int32_t>::max()) {
    field = static_cast<std::int32_t>(n);
  }
}

bool IsName(const InputEvent& event, std::u16string_view name) {
  return EqualsIgnoreCaseW(event.name, name);
}

}  // namespace

std::uint32_t MonotonicTicks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

std::vector<InputEvent> ParseInputEvents(const ValueTree& value) {
  std::vector<InputEvent> events;
  if (!value.is_array()) return events;
  for (const ValueTree& element : value) {
    if (!element.is_object()) continue;
    InputEvent event;
    if (auto name = element.find("name"); name != element.end() && name->is_string()) {
      event.name = Utf8ToWide(name->get<std::string>());
    }
    ReadInt(element, "year", event.year);
    ReadInt(element, "month", event.month);
    ReadInt(element, "day", event.day);
    ReadInt(element, "hour", event.hour);
    ReadInt(element, "minute", event.minute);
    ReadInt(element, "second", event.second);
    ReadInt(element, "millisecond", event.millisecond);
    ReadInt(element, "x", event.x);
    ReadInt(element, "y", event.y);
    ReadInt(element, "button", event.button);
    ReadInt(element, "deltaY", event.deltaY);
    ReadInt(element, "key", event.key);
    ReadInt(element, "duration", event.duration);
    events.push_back(std::move(event));
  }
  return events;
}

InputEmulateTask::InputEmulateTask(std::vector<InputEvent> events,
                                   std::shared_ptr<InputReplayTarget> target, TickSource ticks)
    : Task(kTaskTypeInputEmulate),
      events_(std::move(events)),
      target_(std::move(target)),
      ticks_(std::move(ticks)) {}

void InputEmulateTask::Run(TaskManagerAbstract* core) {
  if (events_.empty()) return;
  // A replay starts at its own first event, timed from now, whatever an
  // earlier replay of this page left behind.
  std::uint32_t last = ticks_();
  {
    TaskLock lock(*core);
    core->SetInputEmulationIndex(0);
    core->SetInputEmulationTime(static_cast<std::int32_t>(last));
  }
  while (!core->IsCancelRequested(this)) {
    std::uint32_t nap = kLongestNapMs;
    const InputEvent* due = nullptr;
    {
      TaskLock lock(*core);
      const std::uint64_t index = core->GetInputEmulationIndex();
      if (index < events_.size()) {
        const auto wait = static_cast<std::uint32_t>(std::max(events_[index].duration, 0));
        const std::uint32_t waited = ticks_() - last;
        if (waited >= wait) {
          due = &events_[index];
          last = ticks_();
          core->SetInputEmulationIndex(index + 1);
          core->SetInputEmulationTime(static_cast<std::int32_t>(last));
        } else {
          nap = std::min(nap, wait - waited);
        }
      }
    }
    if (due != nullptr) {
      Send(*due);
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(nap));
  }
  ReleaseHeld();
}

void InputEmulateTask::Send(const InputEvent& event) {
  if (target_ == nullptr) return;
  const bool mouse_down = IsName(event, u"MouseDown");
  const bool key_down = IsName(event, u"KeyDown");
  if (IsName(event, u"MouseMove")) {
    target_->MovePointer(event.x, event.y);
  } else if (mouse_down || IsName(event, u"MouseUp")) {
    target_->MovePointer(event.x, event.y);
    target_->SendButton(event.button, mouse_down);
    if (event.button >= 0 && event.button <= 4) {
      if (mouse_down) {
        held_buttons_.insert(event.button);
      } else {
        held_buttons_.erase(event.button);
      }
    }
  } else if (IsName(event, u"MouseWheel")) {
    if (event.deltaY == 0) return;
    target_->MovePointer(event.x, event.y);
    target_->SendWheelNotch(event.deltaY < 0 ? 120 : -120);
  } else if (key_down || IsName(event, u"KeyUp")) {
    target_->MovePointer(event.x, event.y);
    if (event.key < 0 || event.key > 0xFFFF) return;  // no such key
    const auto key = static_cast<std::uint16_t>(event.key);
    target_->SendKey(key, key_down);
    if (key_down) {
      held_keys_.insert(key);
    } else {
      held_keys_.erase(key);
    }
  }
}

void InputEmulateTask::ReleaseHeld() {
  if (target_ == nullptr) return;
  for (std::uint16_t key : held_keys_) target_->SendKey(key, false);
  for (int button : held_buttons_) target_->SendButton(button, false);
  held_keys_.clear();
  held_buttons_.clear();
}

}  // namespace quorvane
