#include "common/recycle_bin_item.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/disk_access_switch.h"

namespace quorvane {
namespace {

RecycleBinItem Item(std::u16string path, std::uint64_t deleted, bool is_folder) {
  RecycleBinItem item;
  item.originalFullPath = std::move(path);
  item.timeDeleted = deleted;
  item.isFolder = is_folder;
  return item;
}

constexpr std::uint64_t kSecond = 10000000;

TEST(RecycleBinItemTest, DeletedWithFolderCases) {
  struct Case {
    std::u16string folder;
    bool folder_is_folder;
    std::u16string item;
    std::uint64_t apart;
    bool expected;
  } cases[] = {
      {u"C:\\A", true, u"c:\\a\\x", 5 * kSecond, true},
      {u"/home/u/Notes", true, u"/home/u/notes/2024/day.txt", 0, true},
      {u"C:\\a", true, u"C:\\ab\\x", 0, false},           // no separator after the prefix
      {u"C:\\a", true, u"C:\\a", 0, false},               // not longer
      {u"C:\\a", false, u"C:\\a\\x", 0, false},           // not a folder
      {u"", true, u"\\x", 0, false},                      // empty folder path
      {u"C:\\a", true, u"C:\\a\\x", 6 * kSecond, true},   // tolerance inclusive
      {u"C:\\a", true, u"C:\\a\\x", 6 * kSecond + 1, false},
      {u"/tmp/É", true, u"/tmp/é/x", 0, false},           // only ASCII folds
  };
  for (const Case& c : cases) {
    const std::uint64_t base = 133000000000000000ull;
    EXPECT_EQ(IsItemDeletedWithFolder(Item(c.folder, base, c.folder_is_folder),
                                      Item(c.item, base + c.apart, false),
                                      kDeletedWithFolderTolerance),
              c.expected);
    // Order of the deletion times does not matter.
    EXPECT_EQ(IsItemDeletedWithFolder(Item(c.folder, base + c.apart, c.folder_is_folder),
                                      Item(c.item, base, false), kDeletedWithFolderTolerance),
              c.expected);
  }
}

TEST(RecycleBinItemTest, FarApartTimesDoNotWrap) {
  EXPECT_FALSE(IsItemDeletedWithFolder(Item(u"/a", 0, true), Item(u"/a/b", UINT64_MAX, false),
                                       kDeletedWithFolderTolerance));
}

TEST(DiskAccessSwitchTest, StartsTrueAndIsSharedAcrossThreads) {
  EXPECT_TRUE(IsMultiAccessDiskAllowed());
  std::thread([] { SetMultiAccessDisk(false); }).join();
  EXPECT_FALSE(IsMultiAccessDiskAllowed());
  SetMultiAccessDisk(true);
  EXPECT_TRUE(IsMultiAccessDiskAllowed());
}

}  // namespace
}  // namespace quorvane
