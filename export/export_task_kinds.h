// The export and utility-job kinds. The core knows none of their classes;
// the bridge calls this once per AppCore.
#ifndef VELMORA_EXPORT_EXPORT_TASK_KINDS_H_
#define VELMORA_EXPORT_EXPORT_TASK_KINDS_H_

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "export/input_replay_target.h"
#include "export/trash_listing.h"

namespace quorvane {

class TaskFactories;

// What the utility jobs need of their page that only the page's host knows.
struct UtilityJobLinks {
  // The page's online switch; null counts as offline.
  std::shared_ptr<const std::atomic<bool>> online;
  // Where input replays go; null sends nothing.
  std::shared_ptr<InputReplayTarget> input;
  TickSource ticks = MonotonicTicks;
  // The Trash folders the rescue listing reads.
  std::function<std::vector<TrashFolder>()> trash_folders = FindTrashFolders;
};

void RegisterExportTaskKinds(TaskFactories& factories, UtilityJobLinks links = {});

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_TASK_KINDS_H_
