/*
 * Tests the path-text helpers of file_path.h with literal paths. It covers the blind prefix, the
 * extended-length rules for each path shape with and without the letter check, and stripping of a
 * leading prefix only. It also covers name and extension extraction with both separator styles.
 */
#include "common/file_path.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(FilePathTest, LongPathPrefixIsAddedBlindly) {
  EXPECT_EQ(ToLongPathW(u"C:\\a"), u"\\\\?\\C:\\a");
  // An already prefixed path gets a second prefix, unlike the extended-length forms.
  EXPECT_EQ(ToLongPathW(u"\\\\?\\C:\\a"), u"\\\\?\\\\\\?\\C:\\a");
  EXPECT_EQ(ToLongPathW(u"rel/x"), u"\\\\?\\rel/x");
  EXPECT_EQ(ToLongPathA("/home/a"), "\\\\?\\/home/a");
}

TEST(FilePathTest, ExtendedLengthForms) {
  struct Case {
    // in is the input, any is the expected ToExtendedLengthPath result and drive_only the
    // ToExtendedLengthDrivePath result. They differ only for "1:\x".
    std::u16string in, any, drive_only;
  } const cases[] = {
      {u"", u"", u""},
      {u"\\\\srv\\share\\x", u"\\\\?\\UNC\\srv\\share\\x", u"\\\\?\\UNC\\srv\\share\\x"},
      {u"C:/data", u"\\\\?\\C:/data", u"\\\\?\\C:/data"},
      {u"c:\\x", u"\\\\?\\c:\\x", u"\\\\?\\c:\\x"},
      {u"data\\x", u"data\\x", u"data\\x"},
      {u"C:x", u"C:x", u"C:x"},
      {u"C:", u"C:", u"C:"},
      {u"1:\\x", u"\\\\?\\1:\\x", u"1:\\x"},
      {u"\\\\?\\C:\\a", u"\\\\?\\C:\\a", u"\\\\?\\C:\\a"},
      {u"a\\\\?\\b", u"a\\\\?\\b", u"a\\\\?\\b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToExtendedLengthPath(c.in), c.any);
    EXPECT_EQ(ToExtendedLengthDrivePath(c.in), c.drive_only);
  }
}

TEST(FilePathTest, StripsOnlyALeadingPrefix) {
  EXPECT_EQ(StripLongPathPrefix(std::string("\\\\?\\/tmp/a")), "/tmp/a");
  EXPECT_EQ(StripLongPathPrefix(std::string("/tmp/\\\\?\\a")), "/tmp/\\\\?\\a");
  // Three characters are too short to be the prefix, so the text stays unchanged.
  EXPECT_EQ(StripLongPathPrefix(std::string("\\\\?")), "\\\\?");
  EXPECT_EQ(StripLongPathPrefix(std::u16string(u"\\\\?\\x")), u"x");
}

TEST(FilePathTest, FileName) {
  EXPECT_EQ(FileNameFromPath(std::u16string(u"C:/x\\y/z.txt")), u"z.txt");
  EXPECT_EQ(FileNameFromPath(std::u16string(u"z.txt")), u"z.txt");
  // A trailing separator gives an empty name.
  EXPECT_EQ(FileNameFromPath(std::u16string(u"C:\\dir\\")), u"");
  EXPECT_EQ(FileNameFromPath(std::string("/home/u/日記.txt")), "日記.txt");
}

TEST(FilePathTest, Extension) {
  // Dots in folder names such as "dir.d\file" do not count, and "x..y" gives "y" after the last
  // dot.
  struct Case {
    std::string path, extension;
  } const cases[] = {
      {"a.tar.gz", "gz"},     {".gitignore", ""},       {"dir.d\\file", ""},
      {"dir.d/file", ""},     {"name.", ""},            {"notes.TXT", "TXT"},
      {".", ""},              {"..", ""},               {"C:x.txt", "txt"},
      {"a.txt:stream", "txt"}, {"/p/.profile", ""},     {"/p/x..y", "y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExtensionFromPath(c.path), c.extension) << c.path;
  }
  // The extension keeps its case; nothing is lower-cased.
  EXPECT_EQ(FileExtensionFromPath(std::u16string(u"写真.JPEG")), u"JPEG");
}

}  // namespace
}  // namespace quorvane
