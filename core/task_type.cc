/*
 * A fixed table with one row per task kind, in ascending type order, read by three functions:
 * AllTaskTypes returns the whole table, FindTaskType looks up one row, and TaskPriorityFlag
 * combines a row's priority rule with a launcher's argument.
 */
#include "core/task_type.h"

#include <array>

namespace quorvane {
namespace {

using enum PriorityRule;

// The array size must grow with each new row; std::array zero-fills any slot left out of the
// braces, and a zero-filled slot would make FindTaskType(0) find a row.
constexpr std::array<TaskTypeInfo, 23> kTaskTypes = {{
    {kTaskTypeWriteArticle, kFromArgument, true, true},
    {kTaskTypeSaveAttach, kAlways, true, true},
    {kTaskTypeLoadTextFile, kFromArgument, true, true},
    {kTaskTypeLoadLog, kFromArgument, true, true},
    {kTaskTypeLoadImage, kFromArgument, true, true},
    {kTaskTypeDeleteArticle, kFromArgument, true, true},
    {kTaskTypeSearch, kNever, true, false},
    {kTaskTypeSearchFile, kNever, true, true},
    {kTaskTypeDownloadJson, kNever, true, false},
    {kTaskTypeInputEmulate, kAlways, false, false},
    {kTaskTypeAutoComplete, kAlways, true, false},
    {kTaskTypeRelatedWords, kAlways, true, false},
    {kTaskTypeUserProfile, kAlways, true, true},
    {kTaskTypeTrendWords, kFromArgument, true, false},
    {kTaskTypeWordGraph, kFromArgument, true, false},
    {kTaskTypeRecentTags, kFromArgument, true, false},
    {kTaskTypeRescueUserEnumeration, kAlways, true, true},
    {kTaskTypeImportAnalysis, kFromArgument, true, true},
    {kTaskTypeImportExecute, kFromArgument, true, true},
    {kTaskTypeDeleteImport, kFromArgument, true, true},
    {kTaskTypeExport, kFromArgument, true, true},
    {kTaskTypeSearchWord, kFromArgument, true, true},
    {kTaskTypeGetArticleCategory, kFromArgument, true, false},
}};

}  // namespace

std::span<const TaskTypeInfo> AllTaskTypes() { return kTaskTypes; }

// A linear scan of the 23 rows; an unused number such as 1, 7 or 25 returns null.
const TaskTypeInfo* FindTaskType(std::int32_t type) {
  for (const TaskTypeInfo& info : kTaskTypes) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

// For example, TaskPriorityFlag(kTaskTypeSearch, true) is false because that row says kNever,
// while kTaskTypeTrendWords with true gives true.
bool TaskPriorityFlag(TaskType type, bool argument) {
  const TaskTypeInfo* info = FindTaskType(type);
  // A number with no row gets false, whatever the argument.
  if (info == nullptr) return false;
  switch (info->priority) {
    case kFromArgument:
      return argument;
    case kAlways:
      return true;
    case kNever:
      return false;
  }
  // Reached only for a rule value outside the three enumerators.
  return false;
}

}  // namespace quorvane
