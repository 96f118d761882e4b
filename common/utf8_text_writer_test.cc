/*
 * Tests Utf8TextWriter: the mark is written once and only for new files, appending happens in
 * place, and reopening finishes the earlier file. It also checks the messages of its exceptions,
 * and that an export failing under a file size limit leaves the old file unchanged.
 */
#include "common/utf8_text_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/file_size_limit_for_test.h"
#include "common/scoped_temp_dir.h"

namespace quorvane {
namespace {

// Returns the exception text, or "no exception", so that a missing throw shows up in the
// comparison.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no exception";
}

TEST(Utf8TextWriterTest, WritesMarkOnceAndAppendsWithoutIt) {
  ScopedTempDir dir;
  const std::string path = dir / "export.json";
  {
    Utf8TextWriter writer;
    writer.Open(path, false);
    writer.Write("{\"日記\":");
    writer.Write("1}");
    writer.Flush();
    // Flush reaches only the writer's temporary file, so path reads empty until the destructor's
    // Close commits it.
    EXPECT_EQ(ScopedTempDir::ReadFile(path), "");  // replaced only when closed
  }
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\xEF\xBB\xBF{\"日記\":1}");
  {
    Utf8TextWriter writer;
    writer.Open(path, true);
    writer.Write("\nmore");
    writer.Close();
  }
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "\xEF\xBB\xBF{\"日記\":1}\nmore");
  {
    // Reopening closes, and so finishes, the first file.
    Utf8TextWriter writer;
    writer.Open(dir / "first.txt", false);
    writer.Write("one");
    // Open closes and commits first.txt before appending to second.txt, which is created without a
    // mark.
    writer.Open(dir / "second.txt", true);
    writer.Write("two");
  }
  EXPECT_EQ(ScopedTempDir::ReadFile(dir / "first.txt"), "\xEF\xBB\xBFone");
  EXPECT_EQ(ScopedTempDir::ReadFile(dir / "second.txt"), "two");
}

TEST(Utf8TextWriterTest, ErrorsAreExceptions) {
  ScopedTempDir dir;
  Utf8TextWriter writer;
  EXPECT_EQ(MessageOf([&] { writer.Write("x"); }), "ファイルが開かれていません");
  EXPECT_EQ(MessageOf([&] { writer.Flush(); }), "ファイルが開かれていません");
  EXPECT_EQ(MessageOf([&] { writer.Open(dir / "no/such/folder.txt", false); }),
            "ファイルを開けませんでした");
  // With append the open fails too, and the writer stays unopened.
  EXPECT_EQ(MessageOf([&] { writer.Open(dir / "no/such/folder.txt", true); }),
            "ファイルを開けませんでした");
}

// An export that breaks off half-way leaves the previous export in place.
TEST(Utf8TextWriterTest, FailedExportKeepsTheOldFile) {
  ScopedTempDir dir;
  const std::string path = dir.WriteFile("export.txt", "previous export");
  const int result = RunWithFileSizeLimit(1000, [&] {
    Utf8TextWriter writer;
    writer.Open(path, false);
    try {
      // 1000 lines of 21 bytes plus the 3-byte mark make 21003 bytes, below the 64 KiB buffer, so
      // the failure comes in Close's flush and yields 1; any other message yields 2, and no throw
      // yields 0.
      for (int i = 0; i < 1000; ++i) writer.Write("a line of the export\n");
      writer.Close();
    } catch (const std::runtime_error& e) {
      return std::string(e.what()) == "文字列の書き込みに失敗しました" ||
                     std::string(e.what()) == "flushに失敗しました"
                 ? 1
                 : 2;
    }
    return 0;
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "previous export");
}

}  // namespace
}  // namespace quorvane
