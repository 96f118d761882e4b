// Moving files and folders to the desktop's Trash (the freedesktop Trash
// under $XDG_DATA_HOME, or a volume's .Trash-<uid>), where the user can
// restore them.
#ifndef VELMORA_COMMON_TRASH_H_
#define VELMORA_COMMON_TRASH_H_

#include <string>

#include "common/recycle_bin_item.h"

namespace quorvane {

// Moves one file or folder (with its contents) to the Trash. False, with the
// last error set, when it cannot be moved; nothing is deleted instead.
bool MoveToRecycleBin(const std::string& path);

// The same on the plain path (a leading "\\?\" removed).
bool RecycleLongPath(const std::string& path);

// A Trash item is NAME in a Trash files folder: the home Trash's
// ($XDG_DATA_HOME/Trash/files) or a volume's (.Trash-<uid>/files,
// .Trash/<uid>/files). Both functions below act only on such an item: the
// folder of `recycleFilePath`, links resolved, must be a Trash files folder
// and NAME a single component. Anything else gives false, nothing touched.

// Copies the item (a folder with its contents) to `folder`/itemName,
// creating missing folders and replacing an existing file; the Trash keeps
// the item. True when the copy is complete.
bool RecycleFile(const RecycleBinItem& item, const std::u16string& folder);

// Deletes the item and its info/NAME.trashinfo for good; false when either
// is missing or cannot be deleted.
bool DeleteRecycleFile(const RecycleBinItem& item);

}  // namespace quorvane

#endif  // VELMORA_COMMON_TRASH_H_
