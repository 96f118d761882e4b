// The handler of one page context: every App_ function registered on the
// context calls it. It owns the context's AppCore, so each page, popup and
// frame has its own databases, tasks and workers; it lives as long as one of
// the context's functions does.
#ifndef VELMORA_BRIDGE_APP_V8_HANDLER_H_
#define VELMORA_BRIDGE_APP_V8_HANDLER_H_

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/app_function_table.h"
#include "bridge/load_log_handover.h"
#include "bridge/page_value.h"
#include "core/app_core.h"
#include "platform/desktop.h"
#include "platform/message_sink.h"
#include "platform/script_value.h"

namespace quorvane {

class AppV8Handler : public ScriptFunctionTarget {
 public:
  // `sink` may be null: forwarded calls then send nothing. `desktop` may be
  // null: the input and clipboard functions then give their failure values.
  // `online` is the page's online switch as the host keeps it; null counts
  // as offline.
  explicit AppV8Handler(std::shared_ptr<MessageSink> sink, std::shared_ptr<Desktop> desktop = nullptr,
                        std::shared_ptr<const std::atomic<bool>> online = nullptr);
  ~AppV8Handler() override;

  AppV8Handler(const AppV8Handler&) = delete;
  AppV8Handler& operator=(const AppV8Handler&) = delete;

  // `function_index` indexes AppRegistrationList().
  ScriptValuePtr Call(std::size_t function_index, ScriptContext& context,
                      const std::vector<ScriptValuePtr>& arguments) override;

  // Runs one registered function: checks and copies the arguments by its
  // entry, then forwards the call, runs its handler, or answers the entry's
  // bad-call value. Unknown names answer undefined.
  PageValue Execute(std::string_view name, ScriptContext& context, const std::vector<ScriptValuePtr>& arguments);
  PageValue Execute(const AppFunctionEntry& entry, ScriptContext& context,
                    const std::vector<ScriptValuePtr>& arguments);

  AppCore& core() { return core_; }
  MessageSink* sink() const { return sink_.get(); }
  // Shared, so that a task may keep the desktop for its worker thread.
  const std::shared_ptr<Desktop>& desktop() const { return desktop_; }
  std::u16string& exe_folder_cache() { return exe_folder_cache_; }
  LoadLogHandover& load_log_handover() { return load_log_handover_; }
  // The clock of App_GetTickTime; null (the default) is the system's
  // monotonic clock.
  const Clock* tick_clock() const { return tick_clock_; }
  void SetTickClock(const Clock* clock) { tick_clock_ = clock; }

 private:
  // Destroyed in the reverse order: the hand-over (which holds values taken
  // from finished tasks) first, then the AppCore (which stops its workers),
  // then the cache.
  std::u16string exe_folder_cache_;
  AppCore core_;
  LoadLogHandover load_log_handover_;
  std::shared_ptr<MessageSink> sink_;
  std::shared_ptr<Desktop> desktop_;
  const Clock* tick_clock_ = nullptr;
};

// The page's value of a bad call of `entry`.
PageValue BadCallValue(const AppFunctionEntry& entry);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_APP_V8_HANDLER_H_
