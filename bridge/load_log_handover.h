// The entries of one day handed to the page a slice at a time: a day can
// hold thousands of entries, and making all their script values in one call
// would stall the page. Each call converts entries until the millisecond
// counter moves on; the page polls again until the result object is whole.
//
// One per page context, used on the page's thread only. Between calls the
// half-built object lives only in the context's own heap (a hidden slot of
// its global object): a C++ handle on it would keep the context alive, and
// the context owns the functions that own this hand-over, so a page gone
// mid-hand-over would never be freed.
#ifndef VELMORA_BRIDGE_LOAD_LOG_HANDOVER_H_
#define VELMORA_BRIDGE_LOAD_LOG_HANDOVER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "common/value_tree.h"
#include "platform/clock.h"
#include "platform/script_value.h"

namespace quorvane {

class LoadLogHandover {
 public:
  LoadLogHandover() = default;
  LoadLogHandover(const LoadLogHandover&) = delete;
  LoadLogHandover& operator=(const LoadLogHandover&) = delete;

  // The counter the slices are timed by; null (the default) reads the
  // system's monotonic clock.
  void SetClock(const Clock* clock) { clock_ = clock; }

  bool pending() const { return list_ != nullptr; }

  // Starts handing `list` over into the member "json" of `result` and runs
  // the first slice. Returns `result` when that slice finished the copy (the
  // hand-over is idle again), or null while it is pending. A `list` that is
  // not a list gives an empty array.
  ScriptValuePtr Start(ScriptContext& context, ScriptValuePtr result, std::shared_ptr<const ValueTree> list,
                       std::int32_t year, std::int32_t month, std::int32_t day, std::u16string path);

  // Runs the next slice of a pending hand-over: the result object when it
  // finished the copy, else null (also when nothing is pending).
  ScriptValuePtr Continue(ScriptContext& context);

  // Whether this is the day and database of the hand-over (an idle one has
  // day 0/0/0 and an empty path).
  bool IsFor(std::int32_t year, std::int32_t month, std::int32_t day, const std::u16string& path) const;

  // Drops a pending hand-over with its half-built object.
  void Reset(ScriptContext& context);

 private:
  // Converts entries from next_index_ on into `target`, at least one, until
  // the counter moves on; true when every entry is in the target array.
  bool CopySlice(ScriptContext& context, ScriptValue& target);
  // Forgets the day and the entries; the script values are the slot's.
  void ForgetDay();
  std::uint64_t NowMilliseconds() const;

  const Clock* clock_ = nullptr;
  std::int32_t year_ = 0;
  std::int32_t month_ = 0;
  std::int32_t day_ = 0;
  std::u16string path_;
  std::shared_ptr<const ValueTree> list_;
  std::uint64_t next_index_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_LOAD_LOG_HANDOVER_H_
