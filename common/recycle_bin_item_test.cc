/*
 * Tests the Trash item helpers with case tables. Folder grouping is checked with each order of
 * deletion times. Date conversion is checked against expected FILETIME values, including rounding,
 * carry and both range ends. The file also checks that the disk-access switch is shared across
 * threads and how base64 texts compare.
 */
#include "common/recycle_bin_item.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "common/cipher_text.h"
#include "common/disk_access_switch.h"

namespace quorvane {
namespace {

// Sets only the fields IsItemDeletedWithFolder reads; the other fields keep their defaults.
RecycleBinItem Item(std::u16string path, std::uint64_t deleted, bool is_folder) {
  RecycleBinItem item;
  item.originalFullPath = std::move(path);
  item.timeDeleted = deleted;
  item.isFolder = is_folder;
  return item;
}

// One second in FILETIME's 100 ns units, so 6 * kSecond equals kDeletedWithFolderTolerance.
constexpr std::uint64_t kSecond = 10000000;

// The cases cover ASCII case folding, the separator rule, equal paths, a non-folder, an empty
// prefix, and the tolerance edge, where six seconds passes and one more 100 ns unit fails.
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
      {u"C:\\a", true, u"C:\\ab\\x", 0, false},          // no separator after the prefix
      {u"C:\\a", true, u"C:\\a", 0, false},              // not longer
      {u"C:\\a", false, u"C:\\a\\x", 0, false},          // not a folder
      {u"", true, u"\\x", 0, false},                     // empty folder path
      {u"C:\\a", true, u"C:\\a\\x", 6 * kSecond, true},  // tolerance inclusive
      {u"C:\\a", true, u"C:\\a\\x", 6 * kSecond + 1, false},
      {u"/tmp/É", true, u"/tmp/é/x", 0, false},  // only ASCII folds
  };
  for (const Case& c : cases) {
    // The base sits far above the tolerance and far below the top of the range, so base + apart
    // cannot wrap and both orders keep the same gap.
    const std::uint64_t base = 133000000000000000ull;
    EXPECT_EQ(
        IsItemDeletedWithFolder(Item(c.folder, base, c.folder_is_folder),
                                Item(c.item, base + c.apart, false), kDeletedWithFolderTolerance),
        c.expected);
    // Order of the deletion times does not matter.
    EXPECT_EQ(IsItemDeletedWithFolder(Item(c.folder, base + c.apart, c.folder_is_folder),
                                      Item(c.item, base, false), kDeletedWithFolderTolerance),
              c.expected);
  }
}

// With times 0 and UINT64_MAX, subtracting in the wrong order would wrap to 1, inside the
// tolerance; false shows the gap is taken as huge.
TEST(RecycleBinItemTest, FarApartTimesDoNotWrap) {
  EXPECT_FALSE(IsItemDeletedWithFolder(Item(u"/a", 0, true), Item(u"/a/b", UINT64_MAX, false),
                                       kDeletedWithFolderTolerance));
}

TEST(RecycleBinItemTest, ScriptDatesBecomeFileTimes) {
  // kDay is one day in 100 ns units, and k1970 is the FILETIME expected for script day 25569; the
  // other cases are built from these two.
  constexpr std::uint64_t kDay = 864000000000ull;
  constexpr std::uint64_t k1970 = 116444736000000000ull;
  // Worked case: -1.25 lands at 25570 days before k1970 plus a quarter day, because the fraction
  // counts forward from the day's start; 86399.6 seconds rounds to 86400 and carries to k1970 +
  // kDay.
  struct Case {
    double date;
    bool ok;
    std::uint64_t file_time;
  } cases[] = {
      {25569.0, true, k1970},             // 1970-01-01
      {25569.5, true, k1970 + kDay / 2},  // noon
      {0.0, true, k1970 - 25569 * kDay},  // 1899-12-30
      {-1.25, true,
       k1970 - 25570 * kDay + kDay / 4},     // 1899-12-29 06:00: the fraction counts forward
      {25569.0 + 0.4 / 86400, true, k1970},  // rounded to the second
      {25569.0 + 0.6 / 86400, true, k1970 + 10000000},
      {25569.0 + 86399.6 / 86400, true, k1970 + kDay},         // rounds into the next day
      {-109205.0, true, 0},                                    // 1601-01-01
      {-109206.0, false, 0},                                   // before FILETIME
      {2958465.0, true, k1970 + (2958465ull - 25569) * kDay},  // 9999-12-31
      {2958466.0, false, 0},
  };
  for (const Case& c : cases) {
    // Preset to a nonzero value so a success that never writes file_time would show; after a
    // failure the value is not checked.
    std::uint64_t file_time = 12345;
    EXPECT_EQ(VariantDateToFileTime(c.date, &file_time), c.ok) << c.date;
    if (c.ok) {
      EXPECT_EQ(file_time, c.file_time) << c.date;
    }
  }
  std::uint64_t unused = 0;
  EXPECT_FALSE(VariantDateToFileTime(std::numeric_limits<double>::quiet_NaN(), &unused));
  EXPECT_FALSE(VariantDateToFileTime(std::numeric_limits<double>::infinity(), &unused));
}

// A change made on another thread must be visible here; the switch is set back to true so later
// tests see its starting state.
TEST(DiskAccessSwitchTest, StartsTrueAndIsSharedAcrossThreads) {
  EXPECT_TRUE(IsMultiAccessDiskAllowed());
  std::thread([] { SetMultiAccessDisk(false); }).join();
  EXPECT_FALSE(IsMultiAccessDiskAllowed());
  SetMultiAccessDisk(true);
  EXPECT_TRUE(IsMultiAccessDiskAllowed());
}

// Compares by decoded content: a changed letter or a trailing space differs, and a text that fails
// to decode counts as empty, so it equals "" but not a real value.
TEST(CipherTextCompareTest, Base64SecretsCompareAfterOneDecoding) {
  const std::u16string password = EncodeBase64W(u"diary-pass");
  EXPECT_TRUE(EqualAfterBase64Decode(password, EncodeBase64W(u"diary-pass")));
  EXPECT_FALSE(EqualAfterBase64Decode(password, EncodeBase64W(u"diary-pasS")));
  EXPECT_FALSE(EqualAfterBase64Decode(password, EncodeBase64W(u"diary-pass ")));
  EXPECT_TRUE(EqualAfterBase64Decode(u"", u""));
  // Texts that do not decode read as empty.
  EXPECT_TRUE(EqualAfterBase64Decode(u"*", u""));
  EXPECT_FALSE(EqualAfterBase64Decode(u"*", password));
}

}  // namespace
}  // namespace quorvane
