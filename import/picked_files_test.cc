// The files behind picked paths, and the search of a referenced file.
#include "import/picked_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

std::u16string Joined(const std::vector<std::string>& paths) {
  std::u16string text;
  for (const std::string& path : paths) text += (text.empty() ? u"" : u";") + Utf8ToWide(path);
  return text;
}

TEST(PickedFilesTest, FoldersGiveTheirFilesEachFileOnce) {
  ScopedTempDir dir;
  fs::create_directories(dir / "diary/2017/04");
  const std::string a = dir.WriteFile("diary/2017/04/01.txt", "a");
  const std::string b = dir.WriteFile("diary/2017/04/02.txt", "b");
  const std::string top = dir.WriteFile("diary/top.json", "[]");
  const std::string outside = dir.WriteFile("other.json", "[]");
  fs::create_symlink(top, dir / "link.json");
  fs::create_directory_symlink(dir / "diary", dir / "linked-folder");
  fs::create_directory_symlink(dir / "diary/2017", dir / "diary/loop");

  // A folder and one of its files, a link to a file already listed, the same
  // file by another spelling, a missing path twice and an empty piece.
  const std::vector<std::string> files = CollectPickedFiles(
      Joined({dir / "diary", a, dir / "link.json", dir / "diary/./top.json", outside,
              dir / "missing.txt"}) +
      u";;" + Utf8ToWide(dir / "missing.txt") + u";\\\\?\\" + Utf8ToWide(outside));
  EXPECT_EQ(files, (std::vector<std::string>{a, b, top, outside, dir / "missing.txt"}));

  // Linked folders are not entered below a picked folder; a link to a file
  // counts as that file.
  EXPECT_EQ(CollectPickedFiles(Utf8ToWide(dir.path())),
            (std::vector<std::string>{a, b, top, outside}));
  EXPECT_TRUE(CollectPickedFiles(u"").empty());
}

// Names as the file system gives them, valid UTF-8 or not.
TEST(PickedFilesTest, NamesThatAreNotUtf8StayAsListed) {
  ScopedTempDir dir;
  const std::string sjis_name = "\x93\xfa\x8b\x4c.txt";  // "日記" in Shift-JIS
  const std::string path = dir.WriteFile(sjis_name, "x");
  const std::vector<std::string> files = CollectPickedFiles(Utf8ToWide(dir.path()));
  ASSERT_EQ(files, std::vector<std::string>{path});
  EXPECT_EQ(ScopedTempDir::ReadFile(files[0]), "x");
}

// A subfolder that cannot be listed is passed over; the rest is still listed.
// Root lists every folder, so the listing runs in a child without privileges.
TEST(PickedFilesTest, UnlistableSubfolderIsSkipped) {
  ScopedTempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  fs::create_directories(dir / "d/closed");
  const std::string kept = dir.WriteFile("d/kept.txt", "k");
  dir.WriteFile("d/closed/hidden.txt", "h");
  dir.WriteFile("d/z.txt", "z");
  ::chmod((dir / "d").c_str(), 0755);
  ::chmod((dir / "d/closed").c_str(), 0);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    std::string listed;
    for (const std::string& file : CollectPickedFiles(Utf8ToWide(dir / "d"))) listed += file + "\n";
    const bool written =
        ::write(pipe_ends[1], listed.data(), listed.size()) == static_cast<ssize_t>(listed.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(pipe_ends[1]);
  std::string listed;
  char chunk[512];
  for (ssize_t got; (got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
    listed.append(chunk, got);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod((dir / "d/closed").c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(listed, kept + "\n" + (dir / "d/z.txt") + "\n");
}

TEST(PickedFilesTest, ReferencedFileIsFoundByItsWholeName) {
  const std::vector<std::string> paths = {"/a/1.png",     "/a/a-1.png",   "/b/1.png", "1.png",
                                          "C:\\d\\1.png", "/a/1.png.txt", "/a/x1.png"};
  EXPECT_EQ(FilesEndingWith(paths, "1.png", nullptr),
            (std::vector<std::string>{"/a/1.png", "/b/1.png", "1.png", "C:\\d\\1.png"}));
  EXPECT_EQ(FilesEndingWith(paths, "a/1.png", nullptr), (std::vector<std::string>{"/a/1.png"}));
  EXPECT_TRUE(FilesEndingWith(paths, "2.png", nullptr).empty());
  int asked = 0;
  EXPECT_EQ(FilesEndingWith(paths, "1.png", [&] { return ++asked > 1; }),
            (std::vector<std::string>{"/a/1.png"}));
}

}  // namespace
}  // namespace quorvane
