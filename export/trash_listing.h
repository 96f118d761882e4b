// Reading the desktop's Trash (the freedesktop.org Trash layout) item by
// item: the home Trash under $XDG_DATA_HOME and the Trash folders at the top
// of mounted volumes. Read directly with GIO, never through gvfs.
#ifndef VELMORA_EXPORT_TRASH_LISTING_H_
#define VELMORA_EXPORT_TRASH_LISTING_H_

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "common/recycle_bin_item.h"

namespace quorvane {

// One Trash folder (holding files/ and info/) and the folder that relative
// original paths in it start from.
struct TrashFolder {
  std::string path;
  std::string top;

  bool operator==(const TrashFolder&) const = default;
};

// The home Trash, then each mounted volume's, in mount order.
std::vector<TrashFolder> FindTrashFolders();

// The Trash folders of the user `uid` at the top of one volume: "$top/.Trash/$uid"
// when "$top/.Trash" is a real folder (not a link) with the sticky bit, and
// "$top/.Trash-$uid" when it is a real folder.
std::vector<TrashFolder> VolumeTrashFolders(const std::string& top, uid_t uid);

// The items of one Trash folder, by their names in sorted order: each info
// file whose data is there. `stop` is asked before each item; true ends the
// listing with what it has.
std::vector<RecycleBinItem> ListTrashFolder(const TrashFolder& folder,
                                            const std::function<bool()>& stop);

// A FILETIME (100 ns units since 1601-01-01 UTC) of a local time written
// "YYYY-MM-DDThh:mm:ss"; 0 when the text is not such a time.
std::uint64_t FileTimeFromDeletionDate(const std::string& text);

}  // namespace quorvane

#endif  // VELMORA_EXPORT_TRASH_LISTING_H_
