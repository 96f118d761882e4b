// The line in which the attachment saves of one AppCore take turns: one
// copies at a time, the others wait in the order they began. Unlike waiting
// until no other save is queued or running, two saves started together
// cannot wait for each other forever, and a queued save never holds up the
// running ones.
#ifndef VELMORA_CORE_SAVE_ATTACH_TURNS_H_
#define VELMORA_CORE_SAVE_ATTACH_TURNS_H_

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

namespace quorvane {

class SaveAttachTurns {
 public:
  // Takes the last place in line and returns it.
  std::uint64_t Join();

  // Waits until `place` is first in line. `stop` is asked between short
  // waits, never with this object's mutex held (it may take the task
  // mutex); true from it ends the wait. True when the turn came.
  bool WaitForTurn(std::uint64_t place, const std::function<bool()>& stop);

  // Leaves the line (after the copy, or when the wait was given up).
  void Leave(std::uint64_t place);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::uint64_t> line_;
  std::uint64_t next_place_ = 0;
};

// Holds a place in line for a scope.
class SaveAttachPlace {
 public:
  explicit SaveAttachPlace(SaveAttachTurns& turns) : turns_(turns), place_(turns.Join()) {}
  ~SaveAttachPlace() { turns_.Leave(place_); }
  SaveAttachPlace(const SaveAttachPlace&) = delete;
  SaveAttachPlace& operator=(const SaveAttachPlace&) = delete;

  bool WaitForTurn(const std::function<bool()>& stop) { return turns_.WaitForTurn(place_, stop); }

 private:
  SaveAttachTurns& turns_;
  const std::uint64_t place_;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_SAVE_ATTACH_TURNS_H_
