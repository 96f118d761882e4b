// The Trash rescue listing under a temporary XDG_DATA_HOME: hand-made
// files/ and info/ entries, items moved there by the program's own Trash
// function, volume Trash folders, and the exact JSON text.
#include "export/rescue_user_enumeration_task.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/file_system.h"
#include "common/scoped_temp_dir.h"
#include "common/testing/temporary_home_test.h"
#include "common/text_conversion.h"
#include "common/trash.h"
#include "core/app_core.h"
#include "export/export_task_kinds.h"

namespace quorvane {
namespace {

// Writes a file, making its folders.
void WriteAt(const std::string& path, const std::string& bytes) {
  // Making the folders allows nested paths such as files/sub/deeper/b to be written.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are on disk before any
  // listing runs.
  std::ofstream(path, std::ios::binary) << bytes;
}

// 2024-01-02T03:04:05 in Tokyo (UTC+9, no daylight saving) as a FILETIME.
constexpr std::uint64_t kBaseFileTime = 133486058450000000ull;
// FILETIME counts 100-nanosecond steps, so one second is ten million of them.
constexpr std::uint64_t kSecond = 10000000;

// In a temporary home, and in Tokyo time.
class RescueTest : public testing::TemporaryHomeTest {
 protected:
  // Fixing TZ makes the zone-less DeletionDate strings convert the same way on every machine;
  // tzset makes the C library read it again.
  static void SetUpTestSuite() {
    TemporaryHomeTest::SetUpTestSuite();
    ::setenv("TZ", "Asia/Tokyo", 1);
    ::tzset();
  }

  // Each test starts with empty files/ and info/ folders. The task only sees this one Trash, with
  // "/" as its top, so Trash folders elsewhere on the machine never show up.
  RescueTest() {
    std::filesystem::remove_all(Trash());
    std::filesystem::create_directories(Trash() + "/files");
    std::filesystem::create_directories(Trash() + "/info");
    UtilityJobLinks links;
    links.trash_folders = [] { return std::vector<TrashFolder>{{Trash(), "/"}}; };
    RegisterExportTaskKinds(core_.task_factories(), links);
  }
  // Stops the tasks before core_ is destroyed.
  ~RescueTest() override { core_.StopAllTasks(); }

  static std::string Trash() { return *home_ / "data/Trash"; }

  // A hand-made Trash item: its data (a file with `bytes`, or a folder when
  // `bytes` is null) and its info file, deleted `seconds` after the base time.
  static void AddItem(const std::string& name, const std::string& original_path, int seconds,
                      const char* bytes = "x") {
    const std::string data = Trash() + "/files/" + name;
    // A folder made here is empty, so it is listed with size 0 and can start a group.
    if (bytes == nullptr) {
      std::filesystem::create_directories(data);
    } else {
      WriteAt(data, bytes);
    }
    char date[32];
    // The result is seconds past the base hour: 0 gives 245, written as "04:05"; -5 gives 240,
    // "04:00"; 7 gives 252, "04:12".
    const int since_hour = 4 * 60 + 5 + seconds;
    std::snprintf(date, sizeof date, "2024-01-02T03:%02d:%02d", since_hour / 60, since_hour % 60);
    WriteAt(Trash() + "/info/" + name + ".trashinfo",
            "[Trash Info]\nPath=" + original_path + "\nDeletionDate=" + date + "\n");
  }

  // The popped "jsonText" with every guid written as "G".
  std::string List(const std::string& main_name = "diary.db",
                   const std::string& suffixes = "cfg;idx") {
    EXPECT_TRUE(core_.BeginRescueUserEnumeration({.tag = u"tag",
                                                  .main_file_name = Utf8ToWide(main_name),
                                                  .suffixes = Utf8ToWide(suffixes)}));
    // Polls every millisecond, up to 20000 times, until the task has finished.
    for (int i = 0; i < 20000 && core_.IsProcessing(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TaskResult result;
    if (!core_.PopTaskResult(result)) return "<none>";
    EXPECT_EQ(result.type, 19);
    EXPECT_EQ(result.error, 0);
    std::string json = WideToUtf8(result.jsonText);
    // Each guid must be 36 characters long and is then replaced by "G", so the whole text can be
    // compared exactly. The 8 skipped characters are those of "guid":" with its quotes.
    for (std::size_t at = 0; (at = json.find("\"guid\":\"", at)) != std::string::npos;) {
      at += 8;
      const std::size_t end = json.find('"', at);
      EXPECT_EQ(end - at, 36u);
      json.replace(at, end - at, "G");
    }
    return json;
  }

  // The expected text of one entry. itemName is the original path after its last slash and
  // originalLocation the part before it, while parsingName and recycleFilePath are both the data
  // path.
  static std::string Entry(const std::string& name, const std::string& original, std::uint64_t size,
                           bool folder, int seconds) {
    // A negative `seconds` wraps when cast, and the sum wraps back, so -5 gives the base time
    // minus 50000000.
    const std::uint64_t time = kBaseFileTime + static_cast<std::uint64_t>(seconds) * kSecond;
    const std::string data = Trash() + "/files/" + name;
    const std::size_t slash = original.find_last_of('/');
    return R"({"itemName":")" + original.substr(slash + 1) + R"(","parsingName":")" + data +
           R"(","originalLocation":")" + original.substr(0, slash) + R"(","originalFullPath":")" +
           original + R"(","recycleFilePath":")" + data + R"(","size":)" + std::to_string(size) +
           R"(,"isFolder":)" + (folder ? "true" : "false") + R"(,"timeDeletedLow:":")" +
           std::to_string(time & 0xFFFFFFFFu) + R"(","timeDeletedHigh:":")" +
           std::to_string(time >> 32) + R"("})";
  }

  AppCore core_;
};

TEST_F(RescueTest, EmptyTrashGivesAnEmptyList) { EXPECT_EQ(List(), "[]"); }

TEST_F(RescueTest, AFolderWithItsMainFileAndACompanion) {
  AddItem("user", "/home/u/user", 0, nullptr);
  AddItem("diary.db", "/home/u/user/diary.db", -5, "12345");
  // The main file alone, without a companion, makes no group.
  EXPECT_EQ(List(), "[]") << "the main file alone does not qualify";

  // A backup joins a group but does not count as its companion.
  AddItem("diary.db.backup", "/home/u/user/diary.db.backup", 3);
  EXPECT_EQ(List(), "[]") << "nor does a backup";

  AddItem("late.cfg", "/home/u/user/late.cfg", 7);
  EXPECT_EQ(List(), "[]") << "7 seconds apart is not deleted with the folder";

  // The sizes follow the bytes written: "12345" is 5, the default "x" is 1, "abc" is 3, and the
  // empty folder is 0. late.cfg is not among the entries.
  AddItem("settings.cfg", "/home/u/user/settings.cfg", 5, "abc");
  EXPECT_EQ(List(), R"([{"guid":"G","folderName":")" + Trash() + R"(/files/user","entries":[)" +
                        Entry("user", "/home/u/user", 0, true, 0) + "," +
                        Entry("diary.db", "/home/u/user/diary.db", 5, false, -5) + "," +
                        Entry("diary.db.backup", "/home/u/user/diary.db.backup", 1, false, 3) +
                        "," + Entry("settings.cfg", "/home/u/user/settings.cfg", 3, false, 5) +
                        "]}]");
}

TEST_F(RescueTest, OnlyEmptyFoldersAndCloseSiblingsCount) {
  AddItem("full", "/home/u/full", 0, nullptr);
  // The inner file gives "full" a size of 4, so it never starts a group.
  WriteAt(Trash() + "/files/full/inner", "1234");
  AddItem("diary.db", "/home/u/full/diary.db", 1);
  AddItem("a.cfg", "/home/u/full/a.cfg", 1);
  // The main file's itemName comes from its original path, so this item counts as diary.db under
  // /home/u/fullx.
  AddItem("other.db", "/home/u/fullx/diary.db", 1);
  EXPECT_EQ(List(), "[]") << "a folder deleted with contents is no group of its own";

  // The group is keyed by the recycle path ".../files/fullx". other.db (at 1 second) supplies its
  // main file and b.idx (at -6 seconds) its companion.
  AddItem("fullx", "/home/u/FULLX", 0, nullptr);  // the prefix test ignores case
  AddItem("b.idx", "/home/u/fullx/b.idx", -6);
  const std::string listed = List();
  EXPECT_NE(listed.find(R"("folderName":")" + Trash() + R"(/files/fullx")"), std::string::npos)
      << listed;
  // "full" is still not listed even now.
  EXPECT_EQ(listed.find(R"(/files/full")"), std::string::npos) << listed;
}

TEST_F(RescueTest, NamesAreEscapedUnitByUnit) {
  // The Path values are percent-encoded; the checks expect them decoded and then escaped one
  // UTF-16 unit at a time.
  AddItem("f", "/home/u/caf%C3%A9%20%F0%9F%98%80", 0, nullptr);
  AddItem("d", "/home/u/caf%C3%A9%20%F0%9F%98%80/diary.db", 0);
  AddItem("c", "/home/u/caf%C3%A9%20%F0%9F%98%80/a%5Cb%22.cfg", 0);
  const std::string listed = List();
  EXPECT_NE(listed.find(R"("originalLocation":"/home/u/caf\u00e9 \ud83d\ude00")"),
            std::string::npos)
      << listed;
  // The decoded backslash and quote each get their short escape.
  EXPECT_NE(listed.find(R"("itemName":"a\\b\".cfg")"), std::string::npos) << listed;
}

TEST(RescueEscapeTest, EscapeJsonW) {
  EXPECT_EQ(
      RescueUserEnumerationTask::EscapeJsonW(u"C:\\a/b \"q\"\b\t\n\f\r\x01\x7f\u00e9\U0001F600~"),
      u"C:\\\\a/b \\\"q\\\"\\b\\t\\n\\f\\r\\u0001\\u007f\\u00e9\\ud83d\\ude00~");
}

TEST_F(RescueTest, ItemsTrashedByTheProgram) {
  const std::string folder = *home_ / "work/user";
  std::filesystem::create_directories(folder);
  home_->WriteFile("work/user/diary.db", "db");
  home_->WriteFile("work/user/view.idx", "idx");
  // The files are trashed before their folder, so the folder is empty when it goes and can start a
  // group.
  ASSERT_TRUE(MoveToRecycleBin(folder + "/diary.db"));
  ASSERT_TRUE(MoveToRecycleBin(folder + "/view.idx"));
  ASSERT_TRUE(MoveToRecycleBin(folder));
  const std::string listed = List();
  EXPECT_NE(listed.find(R"("originalFullPath":")" + folder + R"(")"), std::string::npos) << listed;
  // The main file's data lands directly in files/ under its own name.
  EXPECT_NE(listed.find(R"("originalFullPath":")" + folder + R"(/diary.db","recycleFilePath":")" +
                        Trash() + "/files/diary.db"),
            std::string::npos)
      << listed;
  EXPECT_NE(listed.find(R"("itemName":"view.idx")"), std::string::npos) << listed;
}

TEST(TrashFolderTest, VolumeTrashFolders) {
  ScopedTempDir top;
  const uid_t uid = 4321;
  // With no Trash folders present, nothing is found.
  EXPECT_TRUE(VolumeTrashFolders(top.path(), uid).empty());

  std::filesystem::create_directories(top / ".Trash/4321");
  // The shared .Trash counts only with the sticky bit set (01777).
  EXPECT_TRUE(VolumeTrashFolders(top.path(), uid).empty()) << "without the sticky bit";
  ASSERT_EQ(::chmod((top / ".Trash").c_str(), 01777), 0);
  EXPECT_EQ(VolumeTrashFolders(top.path(), uid),
            (std::vector<TrashFolder>{{top / ".Trash/4321", top.path()}}));

  std::filesystem::create_directories(top / "elsewhere");
  std::filesystem::create_directory_symlink(top / "elsewhere", top / ".Trash-4321");
  // A symlinked .Trash-<uid> is ignored.
  EXPECT_EQ(VolumeTrashFolders(top.path(), uid).size(), 1u) << "a link is no Trash";
  std::filesystem::remove(top / ".Trash-4321");
  std::filesystem::create_directories(top / ".Trash-4321");
  // .Trash/<uid> is listed before .Trash-<uid>.
  EXPECT_EQ(VolumeTrashFolders(top.path(), uid),
            (std::vector<TrashFolder>{{top / ".Trash/4321", top.path()},
                                      {top / ".Trash-4321", top.path()}}));

  std::filesystem::remove_all(top / ".Trash");
  std::filesystem::create_directories(top / "real/4321");
  ::chmod((top / "real").c_str(), 01777);
  std::filesystem::create_directory_symlink(top / "real", top / ".Trash");
  // A .Trash that is a symlink is ignored, even when its target is sticky and holds the uid
  // folder.
  EXPECT_EQ(VolumeTrashFolders(top.path(), uid),
            (std::vector<TrashFolder>{{top / ".Trash-4321", top.path()}}));
}

TEST(TrashFolderTest, RelativePathsStartAtTheVolumeTop) {
  ScopedTempDir volume;
  const TrashFolder folder{volume / ".Trash-1", volume.path()};
  std::filesystem::create_directories(folder.path + "/files/sub");
  std::filesystem::create_directories(folder.path + "/info");
  WriteAt(folder.path + "/files/sub/a", "12");
  WriteAt(folder.path + "/files/sub/deeper/b", "345");
  // A relative Path is resolved against the volume top, and an unreadable date gives time 0.
  WriteAt(folder.path + "/info/sub.trashinfo", "[Trash Info]\nPath=docs/sub\nDeletionDate=bad\n");
  // An info file with no entry in files/ is not listed.
  WriteAt(folder.path + "/info/gone.trashinfo", "[Trash Info]\nPath=/x\n");
  const std::vector<RecycleBinItem> items = ListTrashFolder(folder, [] { return false; });
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(WideToUtf8(items[0].originalLocation), volume / "docs");
  EXPECT_EQ(WideToUtf8(items[0].originalFullPath), volume / "docs/sub");
  EXPECT_TRUE(items[0].isFolder);
  // A folder's size is the sum of all the files below it: 2 plus 3.
  EXPECT_EQ(items[0].size, 5u);
  EXPECT_EQ(items[0].timeDeleted, 0u);
}

TEST(TrashFolderTest, DeletionDates) {
  ::setenv("TZ", "Asia/Tokyo", 1);
  EXPECT_EQ(FileTimeFromDeletionDate("2024-01-02T03:04:05"), kBaseFileTime);
  // The FILETIME epoch, written as local time in this zone, converts to 0.
  EXPECT_EQ(FileTimeFromDeletionDate("1601-01-01T09:00:00"), 0u);
  // A date without a time, month 13, a trailing Z and plain garbage all give 0.
  for (const char* bad : {"", "2024-01-02", "2024-13-02T03:04:05", "2024-01-02T03:04:05Z", "x"}) {
    EXPECT_EQ(FileTimeFromDeletionDate(bad), 0u) << bad;
  }
}

}  // namespace
}  // namespace quorvane
