// The Trash rescue listing (task type 19): finds deleted user folders in the
// Trash whose files, deleted with them, still hold the main data file and at
// least one companion file, and hands them to the page as JSON text.
#ifndef VELMORA_EXPORT_RESCUE_USER_ENUMERATION_TASK_H_
#define VELMORA_EXPORT_RESCUE_USER_ENUMERATION_TASK_H_

#include <functional>
#include <string>
#include <vector>

#include "common/recycle_bin_item.h"
#include "core/task.h"
#include "core/task_requests.h"
#include "export/trash_listing.h"

namespace quorvane {

// A deleted folder and the items deleted with it, the folder first.
struct RescueGroup {
  std::u16string key;  // the folder's recycleFilePath
  std::vector<RecycleBinItem> items;
  bool mainFound = false;
  bool companionFound = false;
};

// The groups of `items` (in listing order) that hold the main file and a
// companion, in their folders' order.
std::vector<RescueGroup> FindRescueGroups(const std::vector<RecycleBinItem>& items,
                                          const std::u16string& mainFileName,
                                          const std::vector<std::u16string>& suffixes);

class RescueUserEnumerationTask : public Task {
 public:
  using TrashFolderSource = std::function<std::vector<TrashFolder>()>;

  explicit RescueUserEnumerationTask(RescueUserEnumerationRequest request,
                                     TrashFolderSource trash_folders = FindTrashFolders);

  void Run(TaskManagerAbstract* core) override;
  // "jsonText": GetResultJson.
  bool FillResult(TaskResult& result) override;

  // The groups as JSON without white space, each with a fresh guid.
  std::u16string GetResultJson() const;
  // For use between JSON quotes: the short escapes, printable ASCII as it
  // is (also "/"), every other unit as \u and four lower-case hex digits.
  static std::u16string EscapeJsonW(std::u16string_view text);

 private:
  const std::u16string tag_;  // kept, not used
  const std::u16string mainFileName_;
  const std::vector<std::u16string> suffixes_;
  const TrashFolderSource trash_folders_;
  std::vector<RescueGroup> result_;
};

}  // namespace quorvane

#endif  // VELMORA_EXPORT_RESCUE_USER_ENUMERATION_TASK_H_
