/*
 * Gathers every item of the Trash folders, then FindRescueGroups keeps the items whose original
 * path ends in the main name, ".backup" or a suffix, along with every folder. Each empty folder
 * becomes a group, and the kept files deleted with it join that group. Only groups holding both
 * the main file and a companion are returned. Run stores them in result_, which FillResult and
 * GetResultJson turn into hand-built JSON text with every string escaped by EscapeJsonW, so a
 * result is there only after Run has finished without being cancelled.
 */
#include "export/rescue_user_enumeration_task.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/guid.h"
#include "common/string_util.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

// The comparison is exact, unit by unit, and case-sensitive, and an empty suffix matches every
// text.
bool EndsWith16(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsKept(const RecycleBinItem& item, const std::u16string& mainFileName,
            const std::vector<std::u16string>& suffixes) {
  // An item with no original path is dropped, even when it is a folder.
  if (item.originalFullPath.empty()) return false;
  if (item.isFolder || EndsWith16(item.originalFullPath, mainFileName) ||
      EndsWith16(item.originalFullPath, u".backup")) {
    return true;
  }
  for (const std::u16string& suffix : suffixes) {
    if (EndsWith16(item.originalFullPath, suffix)) return true;
  }
  return false;
}

std::u16string Decimal(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// Writes "key":"value"; only the value is escaped, and the key is written as it is.
void AppendString(std::u16string& json, std::u16string_view key, std::u16string_view value) {
  json += u"\"";
  json += key;
  json += u"\":\"";
  json += RescueUserEnumerationTask::EscapeJsonW(value);
  json += u"\"";
}

}  // namespace

std::vector<RescueGroup> FindRescueGroups(const std::vector<RecycleBinItem>& items,
                                          const std::u16string& mainFileName,
                                          const std::vector<std::u16string>& suffixes) {
  // These pointers point into `items`, which stays unchanged for the whole call.
  std::vector<const RecycleBinItem*> kept;
  for (const RecycleBinItem& item : items) {
    if (IsKept(item, mainFileName, suffixes)) kept.push_back(&item);
  }

  std::vector<RescueGroup> groups;
  for (const RecycleBinItem* item : kept) {
    // Only empty folders start a group; a folder that was deleted with contents has a nonzero
    // size.
    if (!item->isFolder || item->size != 0) continue;
    RescueGroup group{.key = item->recycleFilePath, .items = {*item}};
    auto same = std::find_if(groups.begin(), groups.end(),
                             [&](const RescueGroup& g) { return g.key == group.key; });
    if (same != groups.end()) {
      *same = std::move(group);  // a later folder with the same key wins
    } else {
      groups.push_back(std::move(group));
    }
  }

  std::vector<RescueGroup> found;
  for (RescueGroup& group : groups) {
    // This is a copy, because the push_back calls below can reallocate group.items and would leave
    // a reference to its front dangling.
    const RecycleBinItem folder = group.items.front();
    for (const RecycleBinItem* item : kept) {
      // Membership depends only on IsItemDeletedWithFolder, so one file can join several groups.
      if (item->isFolder || !IsItemDeletedWithFolder(folder, *item, kDeletedWithFolderTolerance))
        continue;
      // Only the first item named exactly mainFileName sets the flag. A second item with that name
      // falls through to the tests below and is dropped unless it is a backup or a companion.
      if (item->itemName == mainFileName && !group.mainFound) {
        group.mainFound = true;
        group.items.push_back(*item);
      } else if (EndsWith16(item->originalFullPath, u".backup")) {
        group.items.push_back(*item);
      } else {
        for (const std::u16string& suffix : suffixes) {
          // IsKept matched the bare suffix at the end of the path, but joining needs the name to
          // end in "." plus the suffix, so "xcfg" is kept yet never joins.
          if (EndsWith16(item->itemName, u"." + suffix)) {
            group.companionFound = true;
            group.items.push_back(*item);
            break;
          }
        }
      }
    }
    // A group is kept only when it holds both a main file and a companion; otherwise it is
    // dropped.
    if (group.mainFound && group.companionFound) found.push_back(std::move(group));
  }
  return found;
}

RescueUserEnumerationTask::RescueUserEnumerationTask(RescueUserEnumerationRequest request,
                                                     TrashFolderSource trash_folders)
    : Task(kTaskTypeRescueUserEnumeration),
      tag_(std::move(request.tag)),
      mainFileName_(std::move(request.main_file_name)),
      suffixes_(SplitW(request.suffixes, u";")),
      trash_folders_(std::move(trash_folders)) {}

void RescueUserEnumerationTask::Run(TaskManagerAbstract* core) {
  // Cancellation is checked between folders and inside each listing; after a cancel, result_ stays
  // as it was.
  const auto stop = [this, core] { return core->IsCancelRequested(this); };
  std::vector<RecycleBinItem> items;
  for (const TrashFolder& folder : trash_folders_()) {
    if (stop()) return;
    for (RecycleBinItem& item : ListTrashFolder(folder, stop)) items.push_back(std::move(item));
  }
  if (stop()) return;
  result_ = FindRescueGroups(items, mainFileName_, suffixes_);
}

bool RescueUserEnumerationTask::FillResult(TaskResult& result) {
  result.jsonText = GetResultJson();
  return true;
}

// The guids are drawn again on every call, so two calls never give the same text.
std::u16string RescueUserEnumerationTask::GetResultJson() const {
  std::u16string json = u"[";
  for (std::size_t g = 0; g < result_.size(); ++g) {
    const RescueGroup& group = result_[g];
    if (g > 0) json += u",";
    json += u"{";
    AppendString(json, u"guid", NewGuidString());
    json += u",";
    AppendString(json, u"folderName", group.key);
    json += u",\"entries\":[";
    for (std::size_t i = 0; i < group.items.size(); ++i) {
      const RecycleBinItem& item = group.items[i];
      if (i > 0) json += u",";
      json += u"{";
      AppendString(json, u"itemName", item.itemName);
      json += u",";
      AppendString(json, u"parsingName", item.parsingName);
      json += u",";
      AppendString(json, u"originalLocation", item.originalLocation);
      json += u",";
      AppendString(json, u"originalFullPath", item.originalFullPath);
      json += u",";
      AppendString(json, u"recycleFilePath", item.recycleFilePath);
      json += u",\"size\":" + Decimal(item.size);
      json += item.isFolder ? u",\"isFolder\":true," : u",\"isFolder\":false,";
      // The 64-bit time is split into quoted decimals: 0x100000005 gives low "5" and high "1".
      AppendString(json, u"timeDeletedLow:", Decimal(item.timeDeleted & 0xFFFFFFFFu));
      json += u",";
      AppendString(json, u"timeDeletedHigh:", Decimal(item.timeDeleted >> 32));
      json += u"}";
    }
    json += u"]}";
  }
  json += u"]";
  return json;
}

std::u16string RescueUserEnumerationTask::EscapeJsonW(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (const char16_t unit : text) {
    switch (unit) {
      case u'\b':
        escaped += u"\\b";
        break;
      case u'\t':
        escaped += u"\\t";
        break;
      case u'\n':
        escaped += u"\\n";
        break;
      case u'\f':
        escaped += u"\\f";
        break;
      case u'\r':
        escaped += u"\\r";
        break;
      case u'"':
        escaped += u"\\\"";
        break;
      case u'\\':
        escaped += u"\\\\";
        break;
      default:
        // DEL (0x7F) and the other control units fall outside this range and are escaped.
        if (unit >= 0x20 && unit <= 0x7E) {
          escaped += unit;
        } else {
          char hex[8];
          // A unit is at most 0xFFFF, so this always writes six characters plus the NUL; append
          // then copies exactly those six, widening each one.
          std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(unit));
          escaped.append(hex, hex + 6);
        }
    }
  }
  return escaped;
}

}  // namespace quorvane
