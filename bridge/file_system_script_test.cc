// Folders, copies, moves, deletions, listings, the Trash and file
// information from real JavaScript, on real files in a temporary folder:
// archives made by zip, a sparse file, times set by utimensat, a second file
// system (/dev/shm) for moves, and a Trash under a temporary XDG_DATA_HOME.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/testing/script_install.h"
#include "common/disk_access_switch.h"
#include "common/file_system.h"
#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/testing/temporary_home_test.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

// Quotes and escapes a text as JSON so that a path can be pasted into script source as a string
// literal.
std::string Js(const std::string& text) { return nlohmann::json(text).dump(); }

// Uses lstat, so a symbolic link counts as present even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

class FileSystemScriptTest : public testing::TemporaryHomeTest {
 protected:
  // Every App_ function the tests call comes from this install into the test's script context.
  FileSystemScriptTest() { InstallPageBridge(context_.get(), nullptr); }

  // Eval gives the result as text, so undefined reads "undefined"; Json gives its JSON form, so
  // strings arrive quoted.
  std::string Eval(const std::string& code) { return context_.Evaluate(code); }
  std::string Json(const std::string& code) { return context_.EvaluateJson(code); }
  // A path inside this test's temporary folder.
  std::string P(const std::string& name) const { return dir_ / name; }

  // A Trash item as the freedesktop Trash keeps it.
  std::string TrashItem(const std::string& name, const std::string& content) {
    // The Trash sits under the temporary home's data folder. Each item needs a file under files
    // and a matching .trashinfo under info, which the delete tests rely on.
    const std::string trash = *home_ / "data/Trash/";
    std::filesystem::create_directories(trash + "files");
    std::filesystem::create_directories(trash + "info");
    WriteAt(trash + "files/" + name, content);
    WriteAt(trash + "info/" + name + ".trashinfo", "[Trash Info]\nPath=/tmp/" + name + "\n");
    return trash + "files/" + name;
  }

  // A failing ASSERT in a void helper leaves only the helper; the calling test goes on.
  static void WriteAt(const std::string& path, const std::string& content) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
  }

  JscTestContext context_;
  ScopedTempDir dir_;
};

TEST_F(FileSystemScriptTest, FoldersCopiesAndListings) {
  dir_.WriteFile("a.txt", "alpha");
  dir_.WriteFile("b.txt", "bravo");
  std::filesystem::create_directories(P("sub/inner"));
  dir_.WriteFile("sub/x.txt", "x");
  // A known old time on the source, which the copy keeps.
  const struct timespec times[2] = {{1700000000, 250000000}, {1711931415, 250000000}};
  // utimensat takes the access time first and then the write time. The copy below must show write
  // 2024-04-01 00:30:15 UTC with milliSecond 250 from the 250000000 ns, and an access year of
  // 2023.
  ASSERT_EQ(::utimensat(AT_FDCWD, P("a.txt").c_str(), times, 0), 0);

  // Cases run in order on shared files, so later ones depend on earlier ones. For example, b.txt
  // holds "alpha" only after the replacing copy, and the time checks read a copy made by an
  // earlier case. 82 is kErrorCannotMake; the other non-zero codes come from GetLastError after
  // the copy helper fails.
  struct Case {
    std::string code;
    std::string expected;
  } cases[] = {
      {"App_CreateFolder(" + Js(P("new/deeper/deepest")) + ")", "0"},
      {"App_IsDirectory(" + Js(P("new/deeper/deepest")) + ")", "true"},
      {"App_CreateFolder(" + Js(P("new")) + ")", "0"},           // existing
      {"App_CreateFolder(" + Js(P("a.txt/below")) + ")", "82"},  // below a file
      {"App_CreateFolderWithLongName(" + Js(P("long/er")) + ")", "true"},
      {"App_CreateFolderWithLongName(" + Js(P("long/er")) + ")", "true"},
      {"App_CreateFolderWithLongName('')", "false"},
      {"App_CopyFile(" + Js(P("a.txt")) + ", " + Js(P("chain/of/folders/a.txt")) + ", true)", "0"},
      {"App_GetFileTimeStamp(" + Js(P("chain/of/folders/a.txt")) + ").write",
       R"({"year":2024,"month":4,"day":1,"hour":0,"minute":30,"second":15,"milliSecond":250})"},
      {"App_CopyFile(" + Js(P("a.txt")) + ", " + Js(P("b.txt")) + ", true)", "80"},
      {"App_CopyFile(" + Js(P("a.txt")) + ", " + Js(P("b.txt")) + ", false)", "0"},
      {"App_LoadText(" + Js(P("b.txt")) + ")", Js("alpha")},
      {"App_CopyFile(" + Js(P("missing")) + ", " + Js(P("c.txt")) + ", false)", "2"},
      {"App_CopyFile(" + Js(P("a.txt")) + ", " + Js(P("a.txt/x")) + ", false)",
       "3"},  // below a file
      {"App_CopyFile(" + Js(P("a.txt")) + ", " + Js(P("b.txt/x/y")) + ", false)", "82"},
      {"App_EnumFileName(" + Js(P("sub")) + ")", R"(["x.txt"])"},
      {"App_EnumFolderName(" + Js(P("sub/")) + ")", R"(["inner"])"},
      {"App_EnumFileName(" + Js(P("sub/inner")) + ")", "[]"},
      {"App_EnumFileName(" + Js(P("nowhere")) + ")", "null"},
      {"App_EnumFolderName(" + Js(P("nowhere")) + ")", "null"},
      {"App_EnumFileName(" + Js(dir_.path()) + ")", R"(["a.txt","b.txt"])"},
      {"App_GetFileNameByFilePath('/one/two/three.txt')", Js("three.txt")},
      {"App_GetFileNameByFilePath('C:\\\\dir\\\\name.txt')", Js("name.txt")},
      {"App_GetFileNameByFilePath('/ends/in/')", Js("")},
      {"App_GetFileNameByFilePath('plain')", Js("plain")},
      {"App_IsFileExist(" + Js(P("sub")) + ")", "true"},
      {"App_IsFileExist(" + Js(P("none")) + ")", "false"},
      {"App_IsDirectory(" + Js(P("a.txt")) + ")", "false"},
      {"App_IsSameFile(" + Js(P("a.txt")) + ", " + Js(P("sub/../a.txt")) + ")", "true"},
      {"App_IsSameFile(" + Js(P("a.txt")) + ", " + Js(P("b.txt")) + ")", "false"},
      {"App_IsSameFile(" + Js(P("missing")) + ", " + Js(P("missing")) + ")", "false"},
      {"App_IsSameDirectory(" + Js(P("a.txt")) + ", " + Js(P("not/yet/there")) + ")", "true"},
      {"App_IsSameDirectory(" + Js(P("a.txt")) + ", '/dev/shm/not-there')", "false"},
      {"App_IsSameDirectory('', " + Js(P("a.txt")) + ")", "false"},
      {"App_IsURL('https://example.org/x')", "true"},
      {"App_IsURL('svn+ssh://host/repo')", "true"},
      {"App_IsURL('mailto:someone')", "true"},
      {"App_IsURL('C:\\\\Windows')", "false"},
      {"App_IsURL('/home/user')", "false"},
      {"App_IsURL('bad scheme:x')", "false"},
      {"App_IsPathOnSSD(5)", "false"},
      {"App_GetFileSize(" + Js(P("b.txt")) + ")", R"({"low":5,"high":0})"},
      {"App_GetFileSize(" + Js(P("missing")) + ")", "null"},
      {"App_GetFileSize(" + Js(P("sub")) + ")", "null"},  // folders fail as under CreateFileW
      {"App_GetFileTimeStamp(" + Js(P("sub")) + ") === undefined", "true"},
      {"App_GetFileTimeStamp(" + Js(P("missing")) + ") === undefined", "true"},
      {"Object.keys(App_GetFileTimeStamp(" + Js(P("a.txt")) + ")).join()",
       Js("create,lastAccess,write")},
      {"App_GetFileTimeStamp(" + Js(P("chain/of/folders/a.txt")) + ").lastAccess.year", "2023"},
  };
  // The code is printed on failure so the failing row can be found.
  for (const Case& c : cases) {
    EXPECT_EQ(Json(c.code), c.expected) << c.code;
  }
}

TEST_F(FileSystemScriptTest, SizeHalvesOfASparseFile) {
  const std::string big = P("big.bin");
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate makes a sparse file, so the size costs no disk space. Read as signed 32 bits,
  // 3000000000 becomes 3000000000 - 4294967296 = -1294967296, with high 0.
  ASSERT_EQ(::ftruncate(fd, 3000000000LL), 0);
  ::close(fd);
  dir_.WriteFile("empty", "");
  EXPECT_EQ(Json("App_GetFileSize(" + Js(big) + ")"), R"({"low":-1294967296,"high":0})");
  EXPECT_EQ(Json("App_GetFileSize(" + Js(P("empty")) + ")"), R"({"low":0,"high":0})");
  const std::string huge = P("huge.bin");
  const int fd2 = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd2, 0);
  // The size (5 << 32) + 7 checks that the high half carries 5 and the low half 7.
  ASSERT_EQ(::ftruncate(fd2, (5LL << 32) + 7), 0);
  ::close(fd2);
  EXPECT_EQ(Json("App_GetFileSize(" + Js(huge) + ")"), R"({"low":7,"high":5})");
}

TEST_F(FileSystemScriptTest, MovesWithinAndAcrossFileSystems) {
  // /dev/shm is a file system of its own (tmpfs).
  const std::string other = "/dev/shm/velmora-move-" + std::to_string(::getpid());
  // The pid in the name keeps parallel runs apart; the folder is removed at the end.
  std::filesystem::create_directories(other);
  dir_.WriteFile("m1.txt", "one");
  dir_.WriteFile("m2.txt", "two");
  dir_.WriteFile("m3.txt", "three");
  dir_.WriteFile("old.txt", "old");
  WriteAt(other + "/target.txt", "target");

  // App_MoveFile copies across file systems but never replaces.
  EXPECT_EQ(Eval("App_MoveFile(" + Js(P("m1.txt")) + ", " + Js(other + "/m1.txt") + ")"),
            "undefined");
  // The source is gone and its content arrived, so the cross-file-system move copied and then
  // removed the source.
  EXPECT_FALSE(Exists(P("m1.txt")));
  EXPECT_EQ(ScopedTempDir::ReadFile(other + "/m1.txt"), "one");
  Eval("App_MoveFile(" + Js(P("m2.txt")) + ", " + Js(other + "/target.txt") + ")");
  // The existing target stops the move: m2 stays and target.txt keeps its text.
  EXPECT_TRUE(Exists(P("m2.txt")));
  EXPECT_EQ(ScopedTempDir::ReadFile(other + "/target.txt"), "target");

  // Cases run in order: the first two leave m2 in place and the third replaces target.txt with it.
  // 87 is kErrorInvalidParameter for flag 4 and 82 is kErrorCannotMake for a target below a file.
  // 17, 183 and 2 come from GetLastError after the move helper fails.
  struct Case {
    std::string source, target;
    int flags;
    int expected;
  } cases[] = {
      {P("m2.txt"), other + "/target.txt", 0, 17},         // another file system, no copy allowed
      {P("m2.txt"), other + "/target.txt", 2, 183},        // copy allowed, not replacing
      {P("m2.txt"), other + "/target.txt", 2 | 1 | 8, 0},  // replaced through a copy, synced
      {P("m3.txt"), P("made/on/the/way/m3.txt"), 0, 0},    // folders made
      {P("old.txt"), P("elsewhere.txt"), 4, 87},           // at the next start: refused
      {P("gone.txt"), P("x.txt"), 0, 2},
      {P("old.txt"), P("old.txt/x/y"), 0, 82},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Json("App_MoveFileEx(" + Js(c.source) + ", " + Js(c.target) + ", " +
                   std::to_string(c.flags) + ")"),
              std::to_string(c.expected))
        << c.source << " -> " << c.target << " flags " << c.flags;
  }
  // These checks confirm the replacing move's content and the folders made on the way. The refused
  // flag-4 move left both names as they were.
  EXPECT_EQ(ScopedTempDir::ReadFile(other + "/target.txt"), "two");
  EXPECT_EQ(ScopedTempDir::ReadFile(P("made/on/the/way/m3.txt")), "three");
  EXPECT_TRUE(Exists(P("old.txt")));
  EXPECT_FALSE(Exists(P("elsewhere.txt")));
  std::filesystem::remove_all(other);
}

TEST_F(FileSystemScriptTest, ArchiveMembersAndPlainCopies) {
  dir_.WriteFile("member.txt", "from the archive");
  ASSERT_EQ(
      RunShell("cd " + ShellQuote(dir_.path()) + " && zip -q -P secret locked.zip member.txt"), 0);
  const std::string archive = P("locked.zip");
  const std::string password = "c2VjcmV0";  // "secret"
  // The arguments follow the handler's order: archive, member, password, plain source, target, and
  // whether to copy the plain source instead.
  const auto call = [&](const std::string& member, const std::string& target, bool from_file) {
    return Json("App_CopyFromFileOrArchive(" + Js(archive) + ", " + Js(member) + ", " +
                Js(password) + ", " + Js(P("member.txt")) + ", " + Js(target) + ", " +
                (from_file ? "true" : "false") + ")");
  };
  // The upper-case member name still finds member.txt, so the lookup ignores case.
  EXPECT_EQ(call("MEMBER.TXT", P("out/member.txt"), false), "0");
  EXPECT_EQ(ScopedTempDir::ReadFile(P("out/member.txt")), "from the archive");
  // A missing member answers 29, the handler's kErrorWriteFault, and leaves no target behind.
  EXPECT_EQ(call("missing.txt", P("out/missing.txt"), false), "29");
  EXPECT_FALSE(Exists(P("out/missing.txt")));
  // With the last flag true the member name is ignored and member.txt is copied. The second copy
  // answers 80 because the target now exists.
  EXPECT_EQ(call("ignored", P("copies/member.txt"), true), "0");
  EXPECT_EQ(call("ignored", P("copies/member.txt"), true), "80");  // never replaces
}

TEST_F(FileSystemScriptTest, DeletingForGoodAndToTheTrash) {
  dir_.WriteFile("doomed.txt", "x");
  dir_.WriteFile("trashed.txt", "x");
  std::filesystem::create_directories(P("full"));
  dir_.WriteFile("full/inside.txt", "x");
  std::filesystem::create_directories(P("empty"));

  // A true second argument deletes for good; without it the file goes to the Trash under the
  // temporary home.
  Eval("App_DeleteFile(" + Js(P("doomed.txt")) + ", true)");
  EXPECT_FALSE(Exists(P("doomed.txt")));
  Eval("App_DeleteFile(" + Js(P("trashed.txt")) + ")");
  EXPECT_FALSE(Exists(P("trashed.txt")));
  EXPECT_TRUE(Exists(*home_ / "data/Trash/files/trashed.txt"));

  // Deleting for good keeps a folder with contents, while the empty folder goes.
  Eval("App_DeleteFolderIfEmpty(" + Js(P("full")) + ", true)");
  EXPECT_TRUE(Exists(P("full/inside.txt")));
  Eval("App_DeleteFolderIfEmpty(" + Js(P("empty")) + ", true)");
  EXPECT_FALSE(Exists(P("empty")));
  dir_.WriteFile("a-file", "x");
  // A plain file is left alone when this handler is called on it.
  Eval("App_DeleteFolderIfEmpty(" + Js(P("a-file")) + ")");
  EXPECT_TRUE(Exists(P("a-file")));
  // Without true, the full folder moves to the Trash with its contents.
  Eval("App_DeleteFolderIfEmpty(" + Js(P("full")) + ")");
  EXPECT_FALSE(Exists(P("full")));
  EXPECT_TRUE(Exists(*home_ / "data/Trash/files/full/inside.txt"));

  // Wrong shapes do nothing.
  dir_.WriteFile("kept.txt", "x");
  // A number where a bool belongs, and a third argument, are wrong shapes; neither deletes.
  Eval("App_DeleteFile(" + Js(P("kept.txt")) + ", 1)");
  Eval("App_DeleteFile(" + Js(P("kept.txt")) + ", true, 3)");
  EXPECT_TRUE(Exists(P("kept.txt")));
}

TEST_F(FileSystemScriptTest, TrashItemsAreCopiedOutAndDeletedOnlyInsideTheTrash) {
  const std::string item = TrashItem("diary.db", "saved words");
  // A folder item with its own info file; it is copied out whole and later deleted along with that
  // info file.
  std::filesystem::create_directories(*home_ / "data/Trash/files/photos/2024");
  WriteAt(*home_ / "data/Trash/files/photos/2024/a.jpg", "jpeg");
  WriteAt(*home_ / "data/Trash/info/photos.trashinfo", "[Trash Info]\n");
  std::filesystem::create_directories(P("restore"));
  // An older file already sits in the restore folder, to show that restoring replaces it.
  dir_.WriteFile("restore/diary.db", "older");
  dir_.WriteFile("outside.db", "not in the trash");

  // Cases run in order against one Trash. A copy out needs a non-empty name without ".." and a
  // source that really lies in the Trash's files folder. A delete refuses paths that climb out by
  // "..", lie outside the Trash or do not exist. The second delete of diary.db fails because the
  // first removed it.
  struct Case {
    std::string code;
    std::string expected;
  } cases[] = {
      {"App_RecycleFile(" + Js(item) + ", 'diary.db', " + Js(P("restore")) + ", 0)", "true"},
      {"App_RecycleFile(" + Js(item) + ", 'copy.db', " + Js(P("new/folder/")) + ", 1)", "true"},
      {"App_RecycleFile(" + Js(*home_ / "data/Trash/files/photos") + ", 'photos', " +
           Js(P("restore")) + ", 0)",
       "true"},
      {"App_RecycleFile(" + Js(item) + ", '', " + Js(P("restore")) + ", 0)", "false"},
      {"App_RecycleFile(" + Js(item) + ", '../escape.db', " + Js(P("restore")) + ", 0)", "false"},
      {"App_RecycleFile(" + Js(P("outside.db")) + ", 'x.db', " + Js(P("restore")) + ", 0)",
       "false"},
      {"App_RecycleFile(" + Js(*home_ / "data/Trash/files/../../../" + "x") + ", 'x', " +
           Js(P("restore")) + ", 0)",
       "false"},
      {"App_DeleteRecycleFile(" + Js(*home_ / "data/Trash/files/../info/diary.db.trashinfo") +
           ", '', false)",
       "false"},
      {"App_DeleteRecycleFile(" + Js(P("outside.db")) + ", '', false)", "false"},
      {"App_DeleteRecycleFile(" + Js(*home_ / "data/Trash/files/none.db") + ", '', false)",
       "false"},
      {"App_DeleteRecycleFile(" + Js(*home_ / "data/Trash/files/photos") + ", 'x', true)", "true"},
      {"App_DeleteRecycleFile(" + Js(item) + ", '', false)", "true"},
      {"App_DeleteRecycleFile(" + Js(item) + ", '', false)", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Json(c.code), c.expected) << c.code;

  // The checks that follow show each delete taking the item's .trashinfo with it, and the refused
  // calls creating or removing nothing.
  EXPECT_EQ(ScopedTempDir::ReadFile(P("restore/diary.db")), "saved words");  // replaced
  EXPECT_EQ(ScopedTempDir::ReadFile(P("new/folder/copy.db")), "saved words");
  EXPECT_EQ(ScopedTempDir::ReadFile(P("restore/photos/2024/a.jpg")), "jpeg");
  EXPECT_FALSE(Exists(P("escape.db")));
  EXPECT_TRUE(Exists(P("outside.db")));
  EXPECT_FALSE(Exists(item));
  EXPECT_FALSE(Exists(*home_ / "data/Trash/info/diary.db.trashinfo"));
  EXPECT_FALSE(Exists(*home_ / "data/Trash/files/photos"));
  EXPECT_FALSE(Exists(*home_ / "data/Trash/info/photos.trashinfo"));
}

TEST_F(FileSystemScriptTest, ItemWithoutItsInfoFileIsKept) {
  const std::string item = TrashItem("lonely.txt", "x");
  std::filesystem::remove(*home_ / "data/Trash/info/lonely.txt.trashinfo");
  // Without a .trashinfo the delete answers false and keeps the file.
  EXPECT_EQ(Json("App_DeleteRecycleFile(" + Js(item) + ", '', false)"), "false");
  EXPECT_TRUE(Exists(item));
}

TEST_F(FileSystemScriptTest, UserFolderAndTheDiskAccessSwitch) {
  // The handler ignores its arguments; home_'s path ends in "/", which the answer drops.
  EXPECT_EQ(Json("App_GetUserFolder(1, 2)"),
            Js(std::string(home_->path()).substr(0, home_->path().size() - 1)));
  // The switch starts on in this fixture.
  EXPECT_TRUE(IsMultiAccessDiskAllowed());
  Eval("App_SetMultiSccessDisk(false)");
  EXPECT_FALSE(IsMultiAccessDiskAllowed());
  Eval("App_SetMultiSccessDisk(1)");  // not a bool: nothing changes
  EXPECT_FALSE(IsMultiAccessDiskAllowed());
  Eval("App_SetMultiSccessDisk(true)");
  EXPECT_TRUE(IsMultiAccessDiskAllowed());
}

TEST_F(FileSystemScriptTest, BadCallsAnswerTheirDefaults) {
  // Each of these calls has a wrong count or type of arguments and answers undefined, even where a
  // right call would answer a code or a bool.
  const char* undefined_calls[] = {
      "App_CreateFolder()",
      "App_CreateFolder(1)",
      "App_CreateFolderWithLongName(null)",
      "App_CopyFile('a', 'b')",
      "App_CopyFile('a', 'b', 1)",
      "App_CopyFromFileOrArchive('a','b','c','d','e')",
      "App_MoveFile('a')",
      "App_MoveFileEx('a', 'b', 1.5)",
      "App_DeleteFile()",
      "App_DeleteFolderIfEmpty(1)",
      "App_RecycleFile('a', 'b', 'c')",
      "App_DeleteRecycleFile('a', 'b', 1)",
      "App_EnumFileName()",
      "App_EnumFolderName(3)",
      "App_GetFileSize()",
      "App_GetFileTimeStamp(1)",
      "App_IsDirectory()",
      "App_IsFileExist(1)",
      "App_IsSameDirectory('a')",
      "App_IsSameFile('a', 1)",
      "App_SetMultiSccessDisk()",
      "App_LoadIcon()",
      "App_GetIconBase64(1)",
  };
  for (const char* call : undefined_calls)
    EXPECT_EQ(Eval(std::string(call) + " === undefined"), "true") << call;
  // These three answer a default value instead: "", false and false.
  EXPECT_EQ(Json("App_GetFileNameByFilePath(1)"), Js(""));
  EXPECT_EQ(Json("App_IsPathOnSSD()"), "false");
  EXPECT_EQ(Json("App_IsURL(1)"), "false");
}

TEST_F(FileSystemScriptTest, LoadIconGivesTheFileAsADataUrl) {
  dir_.WriteFile("any.ico", std::string("\0\0\1\0", 4));
  // The file's four bytes come back base64-encoded after the x-icon prefix.
  EXPECT_EQ(Json("App_LoadIcon(" + Js(P("any.ico")) + ")"),
            Js("data:image/x-icon;base64,AAABAA=="));
  // A missing file keeps the prefix with no data rather than failing.
  EXPECT_EQ(Json("App_LoadIcon(" + Js(P("missing.ico")) + ")"), Js("data:image/x-icon;base64,"));
  // Without a display, no file-type icon can be made.
  EXPECT_EQ(Json("App_GetIconBase64('note.txt')"), "null");
}

}  // namespace
}  // namespace quorvane
