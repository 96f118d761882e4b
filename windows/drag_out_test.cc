/*
 * Exercises DragOut with a fake diary reader and a fake drag source. Names are checked before any
 * drag starts, and the blob is read and written only when the source asks for the file. The
 * private folder is emptied by the next Begin and removed by the destructor. FakeAttachmentFiles
 * counts reads and records the path and cipher text it was given, so each test can see whether the
 * diary was opened, and how.
 */
#include "windows/drag_out.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/scoped_temp_dir.h"
#include "platform/fake/fake_drag_source.h"

namespace quorvane {
namespace {

// Stored files by guid; every other guid has no row.
class FakeAttachmentFiles : public AttachmentFiles {
 public:
  // Succeeds only for a guid in `blobs`, and only when one write call takes every byte; any other
  // guid acts as a missing row.
  bool WriteStoredFile(const std::string& database_path, const std::string& cipher_text,
                       const std::string& guid, int fd) override {
    ++reads;
    last_database = database_path;
    last_cipher = cipher_text;
    auto found = blobs.find(guid);
    if (found == blobs.end()) return false;
    return ::write(fd, found->second.data(), found->second.size()) ==
           static_cast<ssize_t>(found->second.size());
  }
  std::map<std::string, std::string> blobs;
  int reads = 0;
  std::string last_database, last_cipher;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Keeps only the permission and special bits, so 0600 and 0700 compare directly; gives 0 when the
// path cannot be stat'ed.
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class DragOutTest : public ::testing::Test {
 protected:
  ScopedTempDir runtime;
  FakeAttachmentFiles files;
  FakeDragSource source;
};

TEST_F(DragOutTest, RefusedNamesStartNoDrag) {
  struct Case {
    std::string name;
    bool starts;
  };
  // The NUL name and the 255- and 256-byte names are built with an explicit length. "..." starts a
  // drag because only "." and ".." are refused.
  const Case cases[] = {
      {"", false},
      {".", false},
      {"..", false},
      {"a/b.txt", false},
      {"/", false},
      {"../escape.txt", false},
      {std::string("nul\0.txt", 8), false},
      {std::string(256, 'x'), false},
      {std::string(255, 'x'), true},
      {"...", true},
      {"report \"final\" \\ 2024.pdf", true},
      {"日記.txt", true},
  };
  DragOut drag(files, source, runtime.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDragFileName(c.name), c.starts);
    const int begun = source.begin_count;
    EXPECT_EQ(drag.Begin("diary.db", "cGFzcw==", "g1", c.name), c.starts);
    EXPECT_EQ(source.begin_count, begun + (c.starts ? 1 : 0));
    // Ends any drag that was begun, so the next case starts with no drag.
    source.End();
  }
}

TEST_F(DragOutTest, TheBlobBecomesAPrivateFileOnlyWhenATargetAsks) {
  // The explicit length keeps the NUL and the 0xff byte, so the written copy is checked byte for
  // byte.
  files.blobs["g1"] = std::string("blob\0bytes\xff", 11);
  DragOut drag(files, source, runtime.path());
  ASSERT_TRUE(drag.Begin("/d/diary.db", "cGFzcw==", "g1", "photo.png"));
  // Begin only offers the file; nothing is read yet.
  EXPECT_EQ(files.reads, 0);
  EXPECT_EQ(ModeOf(drag.folder()), 0700u);
  EXPECT_EQ(drag.folder().rfind(runtime.path(), 0), 0u);

  const std::optional<std::string> path = source.Ask();
  ASSERT_TRUE(path);
  // The concatenation shows that folder() already ends in a separator.
  EXPECT_EQ(*path, drag.folder() + "photo.png");
  EXPECT_EQ(ReadAll(*path), files.blobs["g1"]);
  EXPECT_EQ(ModeOf(*path), 0600u);
  EXPECT_EQ(files.last_database, "/d/diary.db");
  EXPECT_EQ(files.last_cipher, "cGFzcw==");

  // A second question hands over the same file without reading again.
  EXPECT_EQ(source.Ask(), path);
  EXPECT_EQ(files.reads, 1);
}

TEST_F(DragOutTest, NoRowOffersNothingAndLeavesNoFile) {
  DragOut drag(files, source, runtime.path());
  // There is no row for "missing", so the question must fail and leave no partial file in the
  // folder.
  ASSERT_TRUE(drag.Begin("diary.db", "", "missing", "a.txt"));
  EXPECT_FALSE(source.Ask());
  EXPECT_TRUE(std::filesystem::is_empty(drag.folder()));
}

TEST_F(DragOutTest, TheNextDragAndTheEndEmptyTheFolder) {
  files.blobs["g1"] = "one";
  files.blobs["g2"] = "two";
  std::string folder;
  std::string first;
  {
    DragOut drag(files, source, runtime.path());
    ASSERT_TRUE(drag.Begin("diary.db", "", "g1", "one.txt"));
    first = source.Ask().value();
    source.End();
    EXPECT_FALSE(source.Ask());  // the drag is over
    ASSERT_TRUE(drag.Begin("diary.db", "", "g2", "two.txt"));
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(ReadAll(source.Ask().value()), "two");
    folder = drag.folder();
  }
  // The destructor removes the folder itself, not just its contents.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(DragOutTest, ASourceThatCannotStartKeepsNothing) {
  files.blobs["g1"] = "one";
  source.can_start = false;
  DragOut drag(files, source, runtime.path());
  EXPECT_FALSE(drag.Begin("diary.db", "", "g1", "one.txt"));
  // A failed Begin keeps no request, so a later question from the source gets nothing.
  EXPECT_FALSE(source.Ask());
}

}  // namespace
}  // namespace quorvane
