// The numbers that name the kinds of background task, and what the core
// itself knows of each kind: how its priority flag is set and which of the
// two common result fields its popped result carries.
#ifndef VELMORA_CORE_TASK_TYPE_H_
#define VELMORA_CORE_TASK_TYPE_H_

#include <cstdint>
#include <span>

namespace quorvane {

// The page sees these numbers (pop type, result "type"); 1, 7 and 25 are unused.
enum TaskType : std::int32_t {
  kTaskTypeWriteArticle = 2,
  kTaskTypeSaveAttach = 3,
  kTaskTypeLoadTextFile = 4,
  kTaskTypeLoadLog = 5,
  kTaskTypeLoadImage = 6,
  kTaskTypeDeleteArticle = 8,
  kTaskTypeSearch = 9,
  kTaskTypeSearchFile = 10,
  kTaskTypeDownloadJson = 11,
  kTaskTypeInputEmulate = 12,
  kTaskTypeAutoComplete = 13,
  kTaskTypeRelatedWords = 14,
  kTaskTypeUserProfile = 15,
  kTaskTypeTrendWords = 16,
  kTaskTypeWordGraph = 17,
  kTaskTypeRecentTags = 18,
  kTaskTypeRescueUserEnumeration = 19,
  kTaskTypeImportAnalysis = 20,
  kTaskTypeImportExecute = 21,
  kTaskTypeDeleteImport = 22,
  kTaskTypeExport = 23,
  kTaskTypeSearchWord = 24,
  kTaskTypeGetArticleCategory = 26,
};

// Where a task's priority flag comes from.
enum class PriorityRule {
  kFromArgument,  // the launcher's priority argument
  kAlways,
  kNever,  // the argument, if any, only decides the queue position
};

struct TaskTypeInfo {
  TaskType type;
  PriorityRule priority;
  // The popped result names its type; false only for input emulation, whose
  // result the page has always seen as type 0.
  bool result_has_type;
  // The popped result carries the task's status as its error.
  bool result_has_status;
};

// Every kind, in type order.
std::span<const TaskTypeInfo> AllTaskTypes();

// The row of `type`, or null for a number that names no kind.
const TaskTypeInfo* FindTaskType(std::int32_t type);

// The priority flag a new task of `type` gets when its launcher was given
// `argument` (false where the launcher takes none).
bool TaskPriorityFlag(TaskType type, bool argument);

}  // namespace quorvane

#endif  // VELMORA_CORE_TASK_TYPE_H_
