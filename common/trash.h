// Moving files and folders to the desktop's Trash (the freedesktop Trash
// under $XDG_DATA_HOME, or a volume's .Trash-<uid>), where the user can
// restore them.
#ifndef VELMORA_COMMON_TRASH_H_
#define VELMORA_COMMON_TRASH_H_

#include <string>

namespace quorvane {

// Moves one file or folder (with its contents) to the Trash. False, with the
// last error set, when it cannot be moved; nothing is deleted instead.
bool MoveToRecycleBin(const std::string& path);

// The same on the plain path (a leading "\\?\" removed).
bool RecycleLongPath(const std::string& path);

}  // namespace quorvane

#endif  // VELMORA_COMMON_TRASH_H_
