// The files behind the paths a user picked for an import, and the search of
// a referenced file among them.
//
// Paths are UTF-8 byte strings exactly as the file system lists them, so a
// name that is not valid UTF-8 (an archive unpacked with Shift-JIS names)
// still opens; only reports turn them into UTF-16.
#ifndef VELMORA_IMPORT_PICKED_FILES_H_
#define VELMORA_IMPORT_PICKED_FILES_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The picked paths, joined by ";", as files: a folder gives every regular
// file below it (sorted component by component, linked folders not entered,
// a subfolder that cannot be listed skipped), anything else itself. A
// leading "\\?\" is removed where present. Each file appears once, at its
// first place, however it was reached (same device and inode); a path that
// names nothing is kept as given, once. Empty pieces are no paths.
std::vector<std::string> CollectPickedFiles(std::u16string_view paths_text);

// The paths whose file name is `name` (UTF-8), or whose last segments are
// `name` when it holds a "/" or "\": the text must end the path and start it
// or follow a separator, so "1.png" does not find "a-1.png". `stop` is asked
// before each path; true ends the search with what was found.
std::vector<std::string> FilesEndingWith(const std::vector<std::string>& paths,
                                         std::string_view name, const std::function<bool()>& stop);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_PICKED_FILES_H_
