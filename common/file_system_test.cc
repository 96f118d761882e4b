/*
 * Runs the file-system wrappers against a real scratch folder and checks both their results and
 * the Windows code each one leaves in the last error. Each test gets a fresh folder from the
 * fixture's ScopedTempDir and builds files, hard links and symbolic links in it with plain POSIX
 * calls, so the wrappers meet real entries. Paths are joined with `dir_ /`, and contents are read
 * back through ScopedTempDir::ReadFile. A test that depends on permission bits skips itself under
 * root. The last test checks the executable-folder lookup and its override.
 */
#include "common/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "common/exe_folder.h"
#include "common/scoped_temp_dir.h"
#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

using ::testing::ElementsAre;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string RunningAsRootSkipReason() {
  // Root ignores permission bits, so a 0444 file would still open for writing. An empty string
  // means the test can run.
  return ::geteuid() == 0 ? "permission bits do not bind root" : "";
}

class FileSystemTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
};

TEST_F(FileSystemTest, CreateFileDispositionsAndErrors) {
  const std::string file = dir_ / "a.txt";
  {
    // The file does not exist yet, and its folder does, so the code is 2.
    FileHandle h = CreateFileLongPath(file, kGenericRead, CreationDisposition::kOpenExisting);
    EXPECT_FALSE(h.valid());
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  }
  {
    // The folder "missing" is absent, so MissingEntryError gives 3, not 2.
    FileHandle h = CreateFileLongPath(dir_ / "missing/a.txt", kGenericWrite,
                                      CreationDisposition::kCreateAlways);
    EXPECT_FALSE(h.valid());
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
  }
  {
    FileHandle h = CreateFileLongPath(file, kGenericWrite, CreationDisposition::kCreateNew);
    ASSERT_TRUE(h.valid());
    EXPECT_TRUE(h.Write("hello", 5));
  }
  {
    // A second kCreateNew on the same name gets EEXIST, which becomes 80.
    FileHandle h = CreateFileLongPath(file, kGenericWrite, CreationDisposition::kCreateNew);
    EXPECT_FALSE(h.valid());
    EXPECT_EQ(GetLastError(), kErrorFileExists);
  }
  {
    // The "\\?\" form reaches the same file.
    FileHandle h = CreateFileLongPath("\\\\?\\" + file, kGenericRead,
                                      CreationDisposition::kOpenExisting);
    ASSERT_TRUE(h.valid());
    std::uint64_t size = 0;
    ASSERT_TRUE(h.GetSize(&size));
    EXPECT_EQ(size, 5u);
    char buffer[16];
    std::size_t got = 0;
    ASSERT_TRUE(h.Read(buffer, sizeof buffer, &got));
    EXPECT_EQ(std::string(buffer, got), "hello");
  }
  {
    // The folder opens read-only under Linux and is only then refused with 5.
    FileHandle h = CreateFileLongPath(dir_.path(), kGenericRead, CreationDisposition::kOpenExisting);
    EXPECT_FALSE(h.valid());
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  }
  {
    // kCreateAlways truncates, so the "hello" written earlier is gone.
    FileHandle h = CreateFileLongPath(file, kGenericWrite, CreationDisposition::kCreateAlways);
    ASSERT_TRUE(h.valid());
  }
  EXPECT_EQ(ScopedTempDir::ReadFile(file), "");
}

TEST_F(FileSystemTest, CopyKeepsContentModeAndTime) {
  // The embedded NUL checks that the copy is byte-for-byte and not cut at a NUL.
  const std::string source = dir_.WriteFile("src.bin", std::string("a\0b", 3));
  ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
  const struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

  const std::string target = dir_ / "dst.bin";
  // The target does not exist, so this takes the O_EXCL creation path.
  ASSERT_TRUE(CopyFileLongPath(source, target, true));
  EXPECT_EQ(ScopedTempDir::ReadFile(target), std::string("a\0b", 3));
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);

  EXPECT_FALSE(CopyFileLongPath(source, target, true));
  EXPECT_EQ(GetLastError(), kErrorFileExists);

  // The target exists and fail_if_exists is false, so the content is replaced through the writer
  // beside it.
  dir_.WriteFile("src.bin", "new");
  EXPECT_TRUE(CopyFileLongPath(source, target, false));
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "new");

  // Copying a file onto itself must not truncate it first.
  ASSERT_EQ(::link(target.c_str(), (dir_ / "same").c_str()), 0);
  // The hard link shares the inode, so the copy is refused before the target could be truncated.
  EXPECT_FALSE(CopyFileLongPath(target, dir_ / "same", false));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_FALSE(CopyFileLongPath(target, target, false));
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "new");

  // The source opens with kOpenExisting, so its absence gives 2.
  EXPECT_FALSE(CopyFileLongPath(dir_ / "none", target, false));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_FALSE(CopyFileLongPath(source, dir_.path(), false));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  // The source is a folder, which CreateFileLongPath refuses with 5.
  EXPECT_FALSE(CopyFileLongPath(dir_.path(), target, false));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

TEST_F(FileSystemTest, ExistenceTests) {
  const std::string file = dir_.WriteFile("f", "x");
  const std::string folder = dir_ / "d";
  ASSERT_TRUE(CreateDirectoryLongPath(folder));
  // mkdir on an existing folder reports EEXIST, which the test expects to become 183.
  EXPECT_FALSE(CreateDirectoryLongPath(folder));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  const std::string missing = dir_ / "m";
  struct Case {
    std::string path;
    bool exists, is_directory, is_file;
  } const cases[] = {
      {file, true, false, true},
      {"\\\\?\\" + file, true, false, true},
      {folder, true, true, false},
      {missing, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathFileExistsLongPath(c.path), c.exists) << c.path;
    EXPECT_EQ(PathIsDirectoryLongPath(c.path), c.is_directory) << c.path;
    EXPECT_EQ(FileExists(c.path), c.is_file) << c.path;
  }
}

TEST_F(FileSystemTest, DeleteRemoveAndMove) {
  const std::string file = dir_.WriteFile("f", "x");
  const std::string folder = dir_ / "d";
  ASSERT_TRUE(CreateDirectoryLongPath(folder));
  dir_.WriteFile("d/inner", "y");

  // Deleting a folder is refused with 5 rather than EISDIR's code.
  EXPECT_FALSE(DeleteFileLongPath(folder));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  // rmdir of a non-empty folder gives 145, whether Linux reports ENOTEMPTY or EEXIST.
  EXPECT_FALSE(RemoveDirectoryLongPath(folder));
  EXPECT_EQ(GetLastError(), kErrorDirNotEmpty);

  const std::string other = dir_.WriteFile("g", "other");
  // Without the replace flag the existing "g" is refused, and its content is checked to be
  // untouched.
  EXPECT_FALSE(MoveFileLongPath(file, other, 0));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_EQ(ScopedTempDir::ReadFile(other), "other");
  EXPECT_TRUE(MoveFileLongPath(file, other, kMoveFileReplaceExisting));
  EXPECT_EQ(ScopedTempDir::ReadFile(other), "x");
  EXPECT_FALSE(PathFileExistsLongPath(file));

  EXPECT_TRUE(DeleteFileLongPath(folder + "/inner"));
  EXPECT_TRUE(RemoveDirectoryLongPath(folder));
  // Once the folder is gone, lstat fails and unlink reports ENOENT, which becomes 2.
  EXPECT_FALSE(DeleteFileLongPath(folder));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(FileSystemTest, FindListsMatchingNamesSorted) {
  dir_.WriteFile("b.txt", "12");
  // "A.TXT" is expected to match "*.txt", so the wildcard match ignores case.
  dir_.WriteFile("A.TXT", "1");
  dir_.WriteFile("c.log", "");
  ASSERT_TRUE(CreateDirectoryLongPath(dir_ / "sub.txt"));

  std::vector<FindData> entries;
  ASSERT_TRUE(FindFirstFileLongPath(dir_ / "*.txt", &entries));
  std::vector<std::string> names;
  for (const FindData& e : entries) names.push_back(e.name + (e.is_directory ? "/" : ""));
  // Byte order puts upper-case "A.TXT" first. The folder "sub.txt" matches too and is marked with
  // the slash.
  EXPECT_THAT(names, ElementsAre("A.TXT", "b.txt", "sub.txt/"));
  EXPECT_EQ(entries[1].size, 2u);

  // "*.*" matches everything, including the "." and ".." entries Linux lists.
  ASSERT_TRUE(FindFirstFileLongPath(dir_ / "*.*", &entries));
  names.clear();
  for (const FindData& e : entries) names.push_back(e.name);
  EXPECT_THAT(names, ElementsAre(".", "..", "A.TXT", "b.txt", "c.log", "sub.txt"));

  EXPECT_FALSE(FindFirstFileLongPath(dir_ / "*.doc", &entries));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  // The folder part is missing, so opendir's ENOENT becomes 3 rather than 2.
  EXPECT_FALSE(FindFirstFileLongPath(dir_ / "none/*.*", &entries));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST_F(FileSystemTest, CreateDirectories) {
  std::string error = "untouched";
  // With parent_only only "a/b" is created; "c.txt" stays absent.
  EXPECT_TRUE(CreateDirectoriesLongPath(dir_ / "a/b/c.txt", true, &error));
  EXPECT_TRUE(PathIsDirectoryLongPath(dir_ / "a/b"));
  EXPECT_FALSE(PathFileExistsLongPath(dir_ / "a/b/c.txt"));
  EXPECT_TRUE(CreateDirectoriesLongPath("\\\\?\\" + dir_ / "x/y", false, &error));
  EXPECT_TRUE(PathIsDirectoryLongPath(dir_ / "x/y"));
  EXPECT_TRUE(CreateDirectoriesLongPath(dir_ / "x/y", false, &error));
  // "bare-name.txt" has no parent, so the call succeeds with nothing to do. The error text stays
  // "untouched" because success never writes it.
  EXPECT_TRUE(CreateDirectoriesLongPath("bare-name.txt", true, &error));
  EXPECT_EQ(error, "untouched");

  EXPECT_FALSE(CreateDirectoriesLongPath("", false, &error));
  EXPECT_EQ(error, "path is empty");
  const std::string file = dir_.WriteFile("file", "");
  // A regular file used as a folder component makes create_directories fail.
  EXPECT_FALSE(CreateDirectoriesLongPath(file + "/sub", false, &error));
  EXPECT_EQ(error.rfind("create_directories failed: ", 0), 0u) << error;
  // A null error_text is allowed on failure.
  EXPECT_FALSE(CreateDirectoriesLongPath(file + "/sub", false, nullptr));
}

TEST_F(FileSystemTest, ListFilesRecursiveIsSortedAndSkipsLinkedFolders) {
  const std::string root = dir_ / "root";
  ASSERT_TRUE(CreateDirectoriesLongPath(root + "/b/deep", false, nullptr));
  ASSERT_TRUE(CreateDirectoriesLongPath(root + "/a", false, nullptr));
  dir_.WriteFile("root/z.txt", "");
  dir_.WriteFile("root/a.txt", "");
  dir_.WriteFile("root/b/deep/x", "");
  dir_.WriteFile("root/a/y", "");
  dir_.WriteFile("outside", "");
  ASSERT_EQ(::symlink((dir_ / "outside").c_str(), (root + "/link-to-file").c_str()), 0);
  ASSERT_EQ(::symlink((root + "/b").c_str(), (root + "/link-to-dir").c_str()), 0);
  ASSERT_EQ(::symlink((dir_ / "nowhere").c_str(), (root + "/dangling").c_str()), 0);

  // Order is by component: "a" sorts before "a.txt", so "a/y" comes first, whereas plain string
  // order ('.' before '/') would put "a.txt" first. The linked folder and the dangling link are
  // absent.
  EXPECT_THAT(ListFilesRecursive(root),
              ElementsAre(root + "/a/y", root + "/a.txt", root + "/b/deep/x",
                          root + "/link-to-file", root + "/z.txt"));
  // A root given through a link is listed as the folder it names.
  ASSERT_EQ(::symlink(root.c_str(), (dir_ / "root-link").c_str()), 0);
  // The root is reached through a link, yet the same five files are found.
  EXPECT_EQ(ListFilesRecursive(dir_ / "root-link").size(), 5u);
  EXPECT_TRUE(ListFilesRecursive(dir_ / "outside").empty());
  EXPECT_TRUE(ListFilesRecursive(dir_ / "missing").empty());
}

TEST_F(FileSystemTest, FullPathSizeAndShortPath) {
  const std::string cwd = std::filesystem::current_path().string();
  // Relative paths are resolved against the current folder, and "." and ".." are removed
  // textually.
  EXPECT_EQ(GetFullPath("x/../y/./z"), cwd + "/y/z");
  EXPECT_EQ(GetFullPath("/a/b/../c"), "/a/c");
  EXPECT_THROW(GetFullPath(""), std::runtime_error);

  const std::string file = dir_.WriteFile("sized", std::string(1234, 'x'));
  EXPECT_EQ(GetFileSizeByPath(file), 1234u);
  // A missing file reports size 0.
  EXPECT_EQ(GetFileSizeByPath(dir_ / "missing"), 0u);
  EXPECT_EQ(GetShortPath(file), file);
}

TEST_F(FileSystemTest, SameFileByDeviceAndInode) {
  const std::string file = dir_.WriteFile("one", "1");
  const std::string other = dir_.WriteFile("two", "1");
  ASSERT_EQ(::link(file.c_str(), (dir_ / "hard").c_str()), 0);
  ASSERT_EQ(::symlink(file.c_str(), (dir_ / "soft").c_str()), 0);
  EXPECT_TRUE(IsSameFile(file, dir_ / "hard"));
  EXPECT_TRUE(IsSameFile(dir_ / "soft", file));
  // "sub" does not exist, yet textual normalisation still reaches "one".
  EXPECT_TRUE(IsSameFile(file, dir_ / "sub/../one"));
  EXPECT_FALSE(IsSameFile(file, other));
  EXPECT_FALSE(IsSameFile(dir_.path(), dir_.path() + "."));
  EXPECT_FALSE(IsSameFile(file, dir_ / "missing"));
  // GetFullPath throws for the empty path, and IsSameFile turns that into false.
  EXPECT_FALSE(IsSameFile("", file));
}

TEST_F(FileSystemTest, WholeAndLimitedReads) {
  const std::string file = dir_.WriteFile("data", "0123456789");
  const std::string empty = dir_.WriteFile("empty", "");
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile(file, &bytes), kErrorSuccess);
  EXPECT_EQ(bytes, Bytes("0123456789"));
  EXPECT_EQ(ReadWholeFile(empty, &bytes), kErrorSuccess);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ReadWholeFile(dir_ / "missing", &bytes), kErrorReadFault);
  // A folder cannot be opened, so it gives 30 like a missing file.
  EXPECT_EQ(ReadWholeFile(dir_.path(), &bytes), kErrorReadFault);

  EXPECT_EQ(ReadFileBytes(file, kReadWholeFile), Bytes("0123456789"));
  EXPECT_EQ(ReadFileBytes(file, 100), Bytes("0123456789"));
  // The limit cuts the read to the first 4 bytes.
  EXPECT_EQ(ReadFileBytes(file, 4), Bytes("0123"));
  EXPECT_TRUE(ReadFileBytes(empty, kReadWholeFile).empty());
  const std::string big(200000, 'q');
  // 200000 bytes need four Read calls: three full 65536-byte pieces and 3392 bytes.
  EXPECT_EQ(ReadFileBytes(dir_.WriteFile("big", big), kReadWholeFile).size(), big.size());

  const auto message_of = [](const std::string& path, std::uint64_t limit) {
    try {
      ReadFileBytes(path, limit);
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  // A limit of 0 reads nothing, which throws the read message.
  EXPECT_EQ(message_of(file, 0), "ファイルを読み取れませんでした");
  EXPECT_EQ(message_of(empty, 5), "ファイルを読み取れませんでした");
  // A missing file fails at the open, so the open message is thrown instead.
  EXPECT_EQ(message_of(dir_ / "missing", 5), "ファイルを開けませんでした");
}

TEST_F(FileSystemTest, WipeOverwritesEveryByteBeforeDeleting) {
  // A second link keeps the data visible after the name is gone.
  const std::string content(300001, 's');
  // 300001 bytes make four full 65536-byte pieces plus 37857, so both the full-piece path and the
  // short last piece are wiped.
  const std::string file = dir_.WriteFile("secret", content);
  const std::string witness = dir_ / "witness";
  ASSERT_EQ(::link(file.c_str(), witness.c_str()), 0);
  EXPECT_EQ(WipeAndDeleteFile(file), kErrorSuccess);
  EXPECT_FALSE(PathFileExistsLongPath(file));
  EXPECT_EQ(ScopedTempDir::ReadFile(witness), std::string(content.size(), '\0'));

  // The open fails with ENOENT while the folder exists, so the code is 2.
  EXPECT_EQ(WipeAndDeleteFile(dir_ / "missing"), kErrorFileNotFound);
}

TEST_F(FileSystemTest, WipeOfAReadOnlyFileLeavesIt) {
  if (!RunningAsRootSkipReason().empty()) GTEST_SKIP() << RunningAsRootSkipReason();
  const std::string file = dir_.WriteFile("ro", "keep");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  // The read-write open is denied before any byte is written, so the content survives.
  EXPECT_EQ(WipeAndDeleteFile(file), kErrorAccessDenied);
  EXPECT_EQ(ScopedTempDir::ReadFile(file), "keep");
}

// A link at the name was never the caller's copy: its target keeps its
// bytes, and so does a path holding NUL.
TEST_F(FileSystemTest, WipeFollowsNoLinkAndRefusesAPathHoldingNul) {
  const std::string target = dir_.WriteFile("target", "private");
  const std::string link = dir_ / "copy.backup";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // O_NOFOLLOW makes the open fail with ELOOP on the link, which becomes 5.
  EXPECT_EQ(WipeAndDeleteFile(link), kErrorAccessDenied);
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "private");
  // The NUL is refused with 123 before any open, so "target" is never reached.
  EXPECT_EQ(WipeAndDeleteFile(target + std::string("\0.backup", 8)), kErrorInvalidName);
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "private");
}

TEST_F(FileSystemTest, SsdAnswerOfAMissingPathIsThatOfItsFolder) {
  // Neither "not" nor "yet" exists, so the answer must be the one for dir_ itself.
  EXPECT_EQ(IsPathOnSsd(dir_ / "not/yet/there"), IsPathOnSsd(dir_.path()));
  // An empty path is refused with false.
  EXPECT_FALSE(IsPathOnSsd(""));
}

TEST(ExeFolderTest, RunningProgramFolderAndOverride) {
  const std::string expected =
      std::filesystem::canonical(testing::BuildFolder() + "/common").string() + "/";
  EXPECT_EQ(GetExeFolder(), expected);
  EXPECT_EQ(GetExeFolderA(), expected);

  // A folder given without a trailing slash gets one added.
  SetExeFolder("/opt/velmora");
  EXPECT_EQ(GetExeFolder(), "/opt/velmora/");
  SetExeFolder("/opt/other/");
  EXPECT_EQ(GetExeFolder(), "/opt/other/");
  // An empty override goes back to the running program's own folder.
  SetExeFolder("");
  EXPECT_EQ(GetExeFolder(), expected);
}

}  // namespace
}  // namespace quorvane
