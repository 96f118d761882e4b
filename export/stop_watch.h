// Ends a blocking network step from outside: a helper thread cancels the
// step's GCancellable when the task is asked to stop, or when the step has
// made no progress for its time-out.
#ifndef VELMORA_EXPORT_STOP_WATCH_H_
#define VELMORA_EXPORT_STOP_WATCH_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

typedef struct _GCancellable GCancellable;

namespace quorvane {

class StopWatch {
 public:
  // How often the stop test is asked.
  static constexpr std::chrono::milliseconds kPollInterval{10};

  // `stop_requested` is asked from the helper thread.
  explicit StopWatch(std::function<bool()> stop_requested);
  ~StopWatch();

  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

  // Watches `cancellable` (kept referenced until Disarm) with `timeout`
  // counted from now.
  void Arm(GCancellable* cancellable, std::chrono::milliseconds timeout);
  // Progress: the time-out counts again from now.
  void Touch();
  void Disarm();

 private:
  void Watch();

  const std::function<bool()> stop_requested_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  GCancellable* cancellable_ = nullptr;
  std::chrono::milliseconds timeout_{0};
  std::chrono::steady_clock::time_point deadline_{};
  std::thread thread_;
};

}  // namespace quorvane

#endif  // VELMORA_EXPORT_STOP_WATCH_H_
