/*
 * Compares the writers' bytes with the iconv program's output for the same text. Also checks the
 * Shift-JIS output for characters it lacks. Finally shows that failed saves leave the old file and
 * no other entry behind.
 */
#include "common/encoded_text_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "common/file_size_limit_for_test.h"
#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

class EncodedTextWriterTest : public ::testing::Test {
 protected:
  // Writes the UTF-8 text to a file, runs iconv on it through the shell and returns the converted
  // bytes. A non-zero exit throws, which fails the test.
  std::string Iconv(const std::string& utf8, const std::string& charset) {
    const std::string source = dir_.WriteFile("oracle.src", utf8);
    const std::string target = dir_ / "oracle.out";
    if (RunShell("iconv -f UTF-8 -t " + charset + " " + ShellQuote(source) + " > " +
                 ShellQuote(target)) != 0) {
      throw std::runtime_error("iconv failed");
    }
    return ScopedTempDir::ReadFile(target);
  }

  ScopedTempDir dir_;
};

TEST_F(EncodedTextWriterTest, BytesMatchIconv) {
  // Mixes kanji, half-width katakana, ASCII, a character outside the Basic Multilingual Plane that
  // needs a surrogate pair, and CRLF.
  const std::string utf8 = "日記 diary ｶﾅ 𠮷\r\n";
  const std::u16string text = Utf8ToWide(utf8);
  const std::string path = dir_ / "out.txt";
  struct Case {
    bool (*save)(const std::string&, const std::u16string&, bool);
    const char* charset;
    std::string mark;
  } const cases[] = {
      {SaveTextUtf8, "UTF-8", "\xEF\xBB\xBF"},
      {SaveTextUtf16LE, "UTF-16LE", "\xFF\xFE"},
      {SaveTextUtf16BE, "UTF-16BE", "\xFE\xFF"},
  };
  for (const Case& c : cases) {
    const std::string body = Iconv(utf8, c.charset);
    ASSERT_TRUE(c.save(path, text, false)) << c.charset;
    EXPECT_EQ(ScopedTempDir::ReadFile(path), body) << c.charset;
    ASSERT_TRUE(c.save(path, text, true)) << c.charset;
    EXPECT_EQ(ScopedTempDir::ReadFile(path), c.mark + body) << c.charset;
    // An empty text saved with a mark must give the mark alone; saved without one, it must give an
    // empty file.
    ASSERT_TRUE(c.save(path, u"", true)) << c.charset;
    EXPECT_EQ(ScopedTempDir::ReadFile(path), c.mark) << c.charset;
    ASSERT_TRUE(c.save(path, u"", false)) << c.charset;
    EXPECT_EQ(ScopedTempDir::ReadFile(path), "") << c.charset;
  }
  // The Shift-JIS output is compared with iconv's CP932 output.
  ASSERT_TRUE(SaveTextShiftJis(path, Utf8ToWide("日記 ｶﾅ\r\n")));
  EXPECT_EQ(ScopedTempDir::ReadFile(path), Iconv("日記 ｶﾅ\r\n", "CP932"));
}

TEST_F(EncodedTextWriterTest, ShiftJisWritesQuestionMarksForMissingCharacters) {
  const std::string path = dir_ / "sjis.txt";
  EXPECT_TRUE(SaveTextShiftJis(path, u"a😀한b"));
  const std::string bytes = ScopedTempDir::ReadFile(path);
  EXPECT_EQ(bytes.front(), 'a');
  EXPECT_EQ(bytes.back(), 'b');
  // Only the two ends and the presence of a question mark are checked, not how many bytes the
  // missing characters become.
  EXPECT_NE(bytes.find('?'), std::string::npos);
  EXPECT_TRUE(SaveTextShiftJis(path, u""));
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "");
}

TEST_F(EncodedTextWriterTest, FailuresLeaveTheOldFile) {
  const std::string path = dir_.WriteFile("keep.txt", "old");
  const std::u16string big(4000, u'y');
  // A 4000-unit text exceeds the 1000-byte limit in each encoding, so every save must return
  // false, which shows as 0.
  EXPECT_EQ(RunWithFileSizeLimit(1000, [&] { return int(SaveTextUtf8(path, big, true)); }), 0);
  EXPECT_EQ(RunWithFileSizeLimit(1000, [&] { return int(SaveTextUtf16LE(path, big, false)); }), 0);
  EXPECT_EQ(RunWithFileSizeLimit(1000, [&] { return int(SaveTextShiftJis(path, big)); }), 0);
  EXPECT_EQ(ScopedTempDir::ReadFile(path), "old");
  // A target inside a folder that does not exist fails.
  EXPECT_FALSE(SaveTextUtf16BE(dir_ / "missing/x.txt", u"x", true));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    // Any entry other than the kept file and the oracle source would be a leftover temporary file.
    entries += entry.path().filename() == "keep.txt" || entry.path().filename() == "oracle.src" ? 0 : 1;
  }
  EXPECT_EQ(entries, 0);
}

}  // namespace
}  // namespace quorvane
