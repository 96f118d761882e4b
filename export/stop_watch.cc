/*
 * A helper thread started by the constructor wakes every kPollInterval and, while a cancellable is
 * armed, cancels it once the deadline has passed or the stop test answers true. Arm, Touch and
 * Disarm only change the state shared under mutex_. The destructor sets quit_, wakes the thread
 * and joins it, then drops the armed reference.
 */
#include "export/stop_watch.h"

#include <gio/gio.h>

#include <utility>

namespace quorvane {

StopWatch::StopWatch(std::function<bool()> stop_requested)
    : stop_requested_(std::move(stop_requested)), thread_([this] { Watch(); }) {}

StopWatch::~StopWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
  Disarm();
}

void StopWatch::Arm(GCancellable* cancellable, std::chrono::milliseconds timeout) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cancellable_ != nullptr) g_object_unref(cancellable_);
  cancellable_ = G_CANCELLABLE(g_object_ref(cancellable));
  timeout_ = timeout;
  deadline_ = std::chrono::steady_clock::now() + timeout;
}

void StopWatch::Touch() {
  std::lock_guard<std::mutex> lock(mutex_);
  deadline_ = std::chrono::steady_clock::now() + timeout_;
}

void StopWatch::Disarm() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cancellable_ != nullptr) g_object_unref(cancellable_);
  cancellable_ = nullptr;
}

void StopWatch::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    wake_.wait_for(lock, kPollInterval);
    if (quit_ || cancellable_ == nullptr) continue;
    // Its own reference keeps the cancellable alive if Arm or Disarm releases cancellable_ while
    // the lock is dropped.
    GCancellable* cancellable = G_CANCELLABLE(g_object_ref(cancellable_));
    const bool late = std::chrono::steady_clock::now() >= deadline_;
    // The stop test takes the task mutex: never ask it holding ours.
    lock.unlock();
    if (late || stop_requested_()) g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    lock.lock();
  }
}

}  // namespace quorvane
