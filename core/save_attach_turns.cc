#include "core/save_attach_turns.h"

#include <chrono>

namespace quorvane {
namespace {

// How long a waiting save sleeps before it asks again whether it should stop
// (a cancellation or a stopping core does not wake it).
constexpr std::chrono::milliseconds kStopPollInterval(10);

}  // namespace

std::uint64_t SaveAttachTurns::Join() {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uint64_t place = next_place_++;
  line_.insert(place);
  return place;
}

bool SaveAttachTurns::WaitForTurn(std::uint64_t place, const std::function<bool()>& stop) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (*line_.begin() == place) return true;
      changed_.wait_for(lock, kStopPollInterval);
      if (*line_.begin() == place) return true;
    }
    if (stop && stop()) return false;
  }
}

void SaveAttachTurns::Leave(std::uint64_t place) {
  std::lock_guard<std::mutex> lock(mutex_);
  line_.erase(place);
  changed_.notify_all();
}

}  // namespace quorvane
