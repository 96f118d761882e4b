/*
 * Builds the lookup data for every App_ name once, on first use, and keeps it in function-local
 * statics. AppFunctionTable joins the family tables into one vector. AppRegistrationList points
 * into that vector and into the two constant arrays below, in that order: table rows first, then
 * dispatcher names, then names without handler. FindAppFunction indexes those same pointers by
 * name. SignatureForms splits a signature into its "|"-separated forms for argument matching.
 */
#include "bridge/app_function_table.h"

#include <unordered_map>

#include "bridge/dispatcher_functions.h"
#include "bridge/task_result_handlers.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kDispatcherEntries[] = {
    Dispatcher("App_GetExePath", "", &GetExePath),
    Dispatcher("App_CancelLoadLog", "iiis", &CancelLoadLogHandler),
    Dispatcher("App_PopTask", "", &PopTaskHandler),
    Dispatcher("App_GetTaskCount", "", &GetTaskCountHandler),
    Dispatcher("App_IsTaskComplete", "", &IsTaskCompleteHandler),
    Dispatcher("App_ClearResult", "", &ClearResultHandler),
    Dispatcher("App_GetIncompleteTaskCount", "", &GetIncompleteTaskCountHandler),
};

constexpr AppFunctionEntry kEntriesWithoutHandler[] = {
    NoHandler("App_CancelSearch"),    NoHandler("App_CheckPassword"),
    NoHandler("App_EnumZippedFileName"), NoHandler("App_GetLayouts"),
    NoHandler("App_GetSearchProgress"), NoHandler("App_GetWindowCornerRadius"),
    NoHandler("App_IsJsonMatch"),     NoHandler("App_IsSearching"),
    NoHandler("App_SelectUser"),
};

}  // namespace

const std::vector<AppFunctionEntry>& AppFunctionTable() {
  // The lambda runs once, and C++ makes the initialization of a function-local static thread-safe.
  // The vector is never changed afterwards, so pointers into it stay valid for the life of the
  // program.
  static const std::vector<AppFunctionEntry> table = [] {
    std::vector<AppFunctionEntry> rows;
    // The order of the families sets the row order. Through AppRegistrationList, that order also
    // sets the function_index each name is called by, so reordering a family shifts every later
    // index.
    for (auto family : {TaskControlRows(), TaskLauncherRows(), DatabaseRows(), FileRows(), WindowMessageRows(),
                        PopupMessageRows(), DialogMessageRows(), EntryHtmlRows(), TextAnalysisRows(),
                        SystemInfoRows(), InputRows()}) {
      rows.insert(rows.end(), family.begin(), family.end());
    }
    return rows;
  }();
  return table;
}

std::span<const AppFunctionEntry> AppDispatcherEntries() { return kDispatcherEntries; }

std::span<const AppFunctionEntry> AppEntriesWithoutHandler() { return kEntriesWithoutHandler; }

const std::vector<const AppFunctionEntry*>& AppRegistrationList() {
  static const std::vector<const AppFunctionEntry*> entries = [] {
    std::vector<const AppFunctionEntry*> list;
    // These pointers are taken from the static table after it is fully built, so no later growth
    // can move the rows they point at.
    for (const AppFunctionEntry& row : AppFunctionTable()) list.push_back(&row);
    for (const AppFunctionEntry& entry : kDispatcherEntries) list.push_back(&entry);
    for (const AppFunctionEntry& entry : kEntriesWithoutHandler) list.push_back(&entry);
    return list;
  }();
  return entries;
}

const AppFunctionEntry* FindAppFunction(std::string_view name) {
  static const std::unordered_map<std::string_view, const AppFunctionEntry*> index = [] {
    std::unordered_map<std::string_view, const AppFunctionEntry*> entries;
    // On a repeated name, emplace keeps the first entry, and any later entry with that name could
    // never be found by name.
    for (const AppFunctionEntry* entry : AppRegistrationList()) entries.emplace(entry->name, entry);
    return entries;
  }();
  auto found = index.find(name);
  return found != index.end() ? found->second : nullptr;
}

std::vector<std::string_view> SignatureForms(std::string_view signature) {
  std::vector<std::string_view> forms;
  if (signature.empty()) return forms;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = signature.find('|', start);
    // For "s|sb", the first pass finds the bar at 1 and pushes "s", then starts at 2. The next
    // find fails, so substr(2) pushes "sb". A trailing "|" would push an empty form.
    forms.push_back(signature.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return forms;
}

}  // namespace quorvane
