/*
 * Reads one data file, either plain or as an archive member, and optionally keeps the user's copy
 * at target_ in step with it. The mode words are found by substring search, so several can be
 * combined in one string. RunSteps first reads the source for "load", "update" or "unite", and a
 * plain load returns the parsed tree or the raw text. KeepCopyInStep then compares the source with
 * the user's copy and either saves a merge or decides on replacement. Finally CopyShippedMember
 * extracts the member over the target when replacement was decided, or for "copy" when the target
 * is missing.
 */
#include "export/load_text_file_task.h"

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "common/archive_reader.h"
#include "common/disk_access_switch.h"
#include "common/file_path.h"
#include "common/file_system.h"
#include "common/json_file.h"
#include "common/safe_save.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/text_file_loader.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"
#include "export/json_merge.h"

namespace quorvane {
namespace {

constexpr char kVersionKey[] = "__version";

std::optional<ValueTree> ParseText(const std::u16string& text) {
  return ParseJsonDocument(WideToUtf8(text));
}

// A text that did not parse gives a null pointer, so the result carries no JSON.
std::shared_ptr<ValueTree> Share(std::optional<ValueTree> value) {
  return value ? std::make_shared<ValueTree>(std::move(*value)) : nullptr;
}

// A missing document or a missing version counts as 0. Shipped 4 against user 3 therefore replaces
// the copy, while equal versions, or none on either side, keep it.
double VersionOf(const std::optional<ValueTree>& document) {
  return document ? FindNumberByKey(*document, kVersionKey).value_or(0.0) : 0.0;
}

// The archive of an archive path: everything before its first "?". A long
// path's own "\\?\" is not that question mark.
std::string ArchiveOf(const std::string& source) {
  // "a.zip?x/b.json" gives "a.zip", and a path without "?" is kept whole.
  const std::string plain = StripLongPathPrefix(source);
  return plain.substr(0, plain.find('?'));
}

}  // namespace

LoadTextFileTask::LoadTextFileTask(LoadTextFileRequest request)
    : DatabaseTask(kTaskTypeLoadTextFile, std::move(request.path)),
      password_(std::move(request.password)),
      member_(std::move(request.member)),
      as_json_(request.as_json),
      target_(std::move(request.target)),
      mode_(std::move(request.mode)) {
  // The tag is stored in the base class's field.
  request_second_ = std::move(request.tag);
}

void LoadTextFileTask::Run(TaskManagerAbstract* core) {
  try {
    RunSteps(*core);
  } catch (const std::exception&) {
    set_status(kErrorBadFormat);  // out of memory while parsing or writing
  }
}

bool LoadTextFileTask::FillResult(TaskResult& result) {
  DatabaseTask::FillResult(result);
  result.hasJson = as_json_;
  result.json = result_value_;
  result.text = request_third_;
  return true;
}

WinError LoadTextFileTask::ReadText(TaskManagerAbstract& core, const std::string& path,
                                    std::u16string* text) {
  // The lock is held only while reading, and only when the page has not allowed reads at once.
  std::optional<DatabaseLock> lock;
  if (!IsMultiAccessDiskAllowed()) lock.emplace(core);
  return LoadTextFromFileOrArchive(path, text);
}

void LoadTextFileTask::RunSteps(TaskManagerAbstract& core) {
  bool replace = false;
  if (Has(u"load") || Has(u"update") || Has(u"unite")) {
    std::u16string text;
    // A failed read ends the job with its code, skipping even "copy".
    if (const WinError code = ReadText(core, WideToUtf8(path_), &text); code != kErrorSuccess) {
      set_status(code);
      return;
    }
    if (!Has(u"update") && !Has(u"unite")) {
      if (as_json_) {
        result_value_ = Share(ParseText(text));
      } else {
        request_third_ = std::move(text);
      }
    } else if (KeepCopyInStep(core, text, replace)) {
      return;
    }
  }
  const std::string target = WideToUtf8(target_);
  // `replace` is only ever set by KeepCopyInStep, when the target is missing or unreadable or (for
  // "update") older.
  if (replace || (Has(u"copy") && !PathFileExistsLongPath(target))) CopyShippedMember(core);
}

bool LoadTextFileTask::KeepCopyInStep(TaskManagerAbstract& core, const std::u16string& source_text,
                                      bool& replace) {
  const std::optional<ValueTree> shipped = ParseText(source_text);
  const std::string target = WideToUtf8(target_);
  std::optional<ValueTree> user;
  if (!PathFileExistsLongPath(target)) {
    replace = true;
  } else {
    std::u16string text;
    if (ReadText(core, target, &text) != kErrorSuccess) {
      replace = true;
    } else {
      user = ParseText(text);
    }
  }

  if (Has(u"update")) {
    if (!replace && VersionOf(shipped) > VersionOf(user)) replace = true;
    // With "load", this is the document the target will hold once the copy is done.
    if (Has(u"load")) result_value_ = Share(replace ? shipped : user);
    return false;
  }

  // A missing or unreadable copy is replaced by the extracted member instead of a merge.
  if (replace) {
    result_value_ = nullptr;  // no user's document to unite with
    return false;
  }
  // A shipped text that is no JSON has nothing to add; the user's copy, even
  // one that is no JSON either, is never replaced by an empty document.
  if (!shipped) {
    result_value_ = Share(user);
    return false;
  }
  bool changed = false;
  // A user's copy that is not JSON merges as missing, which copies the whole shipped document,
  // sets `changed` and overwrites the copy.
  result_value_ =
      std::make_shared<ValueTree>(MergeValueTrees(&*shipped, user ? &*user : nullptr, changed));
  if (!changed) return false;
  WinError code;
  {
    DatabaseLock lock(core);
    code = SaveJsonFile(target, *result_value_, /*use_backup=*/false);
  }
  // Even a failed save returns true, so no extraction overwrites the copy.
  if (code != kErrorSuccess) set_status(code);
  return true;
}

void LoadTextFileTask::CopyShippedMember(TaskManagerAbstract& core) {
  const std::string target = WideToUtf8(target_);
  DatabaseLock lock(core);
  // Both the folder creation and the copy run under the database lock taken above.
  if (!CreateParentFolders(target)) {
    set_status(kErrorCannotMake);
    return;
  }
  if (!CopyFromFileOrArchive(ArchiveOf(WideToUtf8(path_)), WideToUtf8(password_),
                             WideToUtf8(member_), target)) {
    set_status(kErrorWriteFault);
  }
}

}  // namespace quorvane
