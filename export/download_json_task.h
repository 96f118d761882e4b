// The JSON download job (task type 11): fetches one document by URL over
// http or https, tries up to a given number of times with a pause between
// attempts, and parses the body of the first attempt that succeeds.
#ifndef VELMORA_EXPORT_DOWNLOAD_JSON_TASK_H_
#define VELMORA_EXPORT_DOWNLOAD_JSON_TASK_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/value_tree.h"
#include "core/task.h"
#include "core/task_requests.h"

namespace quorvane {

class StopWatch;

// A body above this is a failed attempt: the page's documents are small.
inline constexpr std::size_t kDownloadBodyLimit = 32u << 20;

class DownloadJsonTask : public Task {
 public:
  // `online` is the page's switch (null: offline); while it is off no
  // request is sent and every attempt fails.
  DownloadJsonTask(DownloadJsonRequest request, std::shared_ptr<const std::atomic<bool>> online);

  void Run(TaskManagerAbstract* core) override;
  // "json": the document, or null.
  bool FillResult(TaskResult& result) override;

 private:
  // The body of one attempt; nothing when it failed or was stopped.
  std::optional<std::string> Attempt(StopWatch& watch);
  // False when the task was stopped during the pause.
  bool Pause(TaskManagerAbstract& core);

  const std::string url_;
  const std::string user_agent_;
  const std::chrono::milliseconds timeout_;
  const std::uint64_t attempts_;
  const std::chrono::milliseconds pause_;
  const std::shared_ptr<const std::atomic<bool>> online_;
  std::shared_ptr<const ValueTree> result_;
};

}  // namespace quorvane

#endif  // VELMORA_EXPORT_DOWNLOAD_JSON_TASK_H_
