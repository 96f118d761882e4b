// One item of the desktop's Trash as the page and the Trash listing see it,
// the test that tells items deleted together with a folder, and the
// conversion of the script dates the listing meets.
#ifndef VELMORA_COMMON_RECYCLE_BIN_ITEM_H_
#define VELMORA_COMMON_RECYCLE_BIN_ITEM_H_

#include <cstdint>
#include <string>

namespace quorvane {

// Paths are the page's texts. `recycleFilePath` is the item's data inside a
// Trash files folder (".../Trash/files/NAME"); `timeDeleted` is a FILETIME
// count (100 ns units since 1601-01-01 UTC).
struct RecycleBinItem {
  std::u16string originalLocation;  // the folder the item was deleted from
  std::u16string itemName;          // its name before deletion
  std::u16string originalFullPath;
  std::u16string recycleFilePath;
  std::u16string parsingName;
  std::uint64_t timeDeleted = 0;
  std::uint64_t size = 0;
  bool isFolder = false;
};

// Six seconds: items deleted within this time of a folder they lay in count
// as deleted with it.
inline constexpr std::uint64_t kDeletedWithFolderTolerance = 60000000;

// True when `folder` is a folder, `item`'s original path lies directly or
// deeper inside its original path (compared ignoring ASCII letter case, the
// next character "\" or "/"), and the two were deleted at most `tolerance`
// 100 ns units apart.
bool IsItemDeletedWithFolder(const RecycleBinItem& folder, const RecycleBinItem& item,
                             std::uint64_t tolerance);

// A script date (days since 1899-12-30, the fraction the time of day, for
// negative dates counted forward from the day's start) as a FILETIME, no
// time-zone conversion, rounded to the second. False outside the years
// 1601 to 9999.
bool VariantDateToFileTime(double date, std::uint64_t* file_time);

}  // namespace quorvane

#endif  // VELMORA_COMMON_RECYCLE_BIN_ITEM_H_
