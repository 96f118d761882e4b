/*
 * Checks encoding detection and decoding on fixed byte strings and on files that iconv writes in
 * each encoding, then checks the loaders' status codes. The file cases run detection and
 * whole-file decoding together, so each encoding must survive the full round trip back to its
 * UTF-8 source.
 */
#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/file_system.h"
#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_file_loader.h"

namespace quorvane {
namespace {

// Copies the view's bytes, embedded zeros included, into a sample that detection may shorten.
ByteSample Sample(std::string_view bytes) { return ByteSample(bytes.begin(), bytes.end()); }

// Each row gives the code and the sample length left after detection. An empty sample counts as
// UTF-8, and only bytes cut at the end are dropped: "a\xFFz" keeps 1 byte while "ab\xFF" "cde"
// stays ANSI. Split literals keep a hex escape from swallowing the hex digits that follow it.
TEST(DetectTextEncodingTest, FirstMatchingRuleWins) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view bytes;
    TextEncoding code;
    std::size_t kept;  // sample length afterwards
  } const cases[] = {
      {""sv, kEncodingUtf8, 0},
      {"A"sv, kEncodingUtf8, 1},
      {"\x82"sv, kEncodingAnsi, 1},
      {"\xEF\xBB\xBFx"sv, kEncodingUtf8Bom, 4},
      {"\xFF\xFEx\0"sv, kEncodingUtf16LeBom, 4},
      {"\xFF\xFE\0\0"sv, kEncodingUtf16LeBom, 4},  // UTF-32 has no rule of its own
      {"\xFE\xFF\0x"sv, kEncodingUtf16BeBom, 4},
      {"+/v8-abc"sv, kEncodingUtf7Bom, 8},
      {"a\0b\0c\0"sv, kEncodingUtf16Le, 6},
      {"\0a\0b\0c"sv, kEncodingUtf16Be, 6},
      {"ab\xE3\x81"sv, kEncodingUtf8, 2},  // a character cut by the sample's end
      {"\x82\xA0\x82\xA2"sv, kEncodingAnsi, 4},
      {"a\xFFz"sv, kEncodingUtf8, 1},  // valid once its last two bytes are dropped
      {"ab\xFF" "cde"sv, kEncodingAnsi, 6},
  };
  for (const Case& c : cases) {
    ByteSample sample = Sample(c.bytes);
    // PrintToString names the failing row's bytes in the message.
    EXPECT_EQ(DetectTextEncoding(sample), c.code) << testing::PrintToString(c.bytes);
    EXPECT_EQ(sample.size(), c.kept) << testing::PrintToString(c.bytes);
  }
}

TEST(DecodeTextBytesTest, FixedCases) {
  using namespace std::string_view_literals;
  EXPECT_EQ(DecodeTextBytes(Sample("\0A\0B"sv), kEncodingUtf16Be, kReadWholeFile), u"AB");
  // The trailing odd byte yields no unit, and the embedded zero unit survives, hence the explicit
  // length 3.
  EXPECT_EQ(DecodeTextBytes(Sample("A\0\0\0B\0x"sv), kEncodingUtf16Le, kReadWholeFile),
            std::u16string(u"A\0B", 3));
  // A buffer holding only its mark decodes to empty rather than throwing.
  EXPECT_EQ(DecodeTextBytes(Sample("\xEF\xBB\xBF"sv), kEncodingUtf8Bom, kReadWholeFile), u"");
  EXPECT_EQ(DecodeTextBytes(Sample(""sv), kEncodingAnsi, kReadWholeFile), u"");
  // An invalid byte comes out as U+FFFD instead of failing the decode.
  EXPECT_EQ(DecodeTextBytes(Sample("a\xFF"sv), kEncodingUtf8, kReadWholeFile), u"a\uFFFD");
  // The unknown code takes the Shift-JIS path.
  EXPECT_EQ(DecodeTextBytes(Sample("\x93\xFA\x8B\x4C"sv), kEncodingUnknown, kReadWholeFile),
            u"日記");
  // A limited read cut "あ" (E3 81 82) after two bytes.
  EXPECT_EQ(DecodeTextBytes(Sample("\xEF\xBB\xBFz\xE3\x81"sv), kEncodingUtf8Bom, 6), u"z");
  // Limited UTF-16 reads with a mark drop (limit - 2) mod 4 units.
  EXPECT_EQ(DecodeTextBytes(Sample("\xFF\xFE" "a\0b\0c\0d\0e\0"sv), kEncodingUtf16LeBom, 12),
            u"abc");
  // Limit 10 gives (10 - 2) % 4 = 0, so all four units stay.
  EXPECT_EQ(DecodeTextBytes(Sample("\xFF\xFE" "a\0b\0c\0d\0"sv), kEncodingUtf16LeBom, 10),
            u"abcd");
  // Without a limit no trimming happens at all.
  EXPECT_EQ(DecodeTextBytes(Sample("\xFF\xFE" "a\0b\0c\0d\0"sv), kEncodingUtf16LeBom,
                            kReadWholeFile),
            u"abcd");
}

// Writes `utf8` converted by iconv to `charset`, after `prefix` bytes.
std::string MakeFile(const ScopedTempDir& dir, const std::string& name, const std::string& utf8,
                     const std::string& charset, std::string_view prefix = {}) {
  // The UTF-8 source is kept in its own file for iconv to read.
  const std::string source = dir.WriteFile(name + ".src", utf8);
  const std::string target = dir / name;
  // The prefix is written first and iconv appends with >>, so a mark ends up before the converted
  // text.
  dir.WriteFile(name, prefix);
  const int status = RunShell("iconv -f UTF-8 -t " + charset + " " + ShellQuote(source) +
                              " >> " + ShellQuote(target));
  // A failed conversion throws, failing the test instead of checking a wrong file.
  if (status != 0) throw std::runtime_error("iconv failed for " + charset);
  return target;
}

// Every encoding made by iconv: detected and decoded back to the source text.
TEST(TextFileEncodingTest, FilesMadeByIconvReadBack) {
  ScopedTempDir dir;
  const std::string japanese = "今日は晴れ。\nあした、ＡＢＣ\n";
  const std::string ascii = "Dear diary,\nsunny today.\n";
  struct Case {
    std::string name, text, charset, prefix;
    TextEncoding expected;
  } const cases[] = {
      {"utf8", japanese, "UTF-8", "", kEncodingUtf8},
      {"utf8bom", japanese, "UTF-8", "\xEF\xBB\xBF", kEncodingUtf8Bom},
      {"utf16le", ascii, "UTF-16LE", "", kEncodingUtf16Le},
      {"utf16lebom", japanese, "UTF-16LE", "\xFF\xFE", kEncodingUtf16LeBom},
      {"utf16be", ascii, "UTF-16BE", "", kEncodingUtf16Be},
      {"utf16bebom", japanese, "UTF-16BE", "\xFE\xFF", kEncodingUtf16BeBom},
      {"utf7bom", "\xEF\xBB\xBF" + japanese, "UTF-7", "", kEncodingUtf7Bom},
      {"sjis", japanese, "CP932", "", kEncodingAnsi},
  };
  for (const Case& c : cases) {
    const std::string path = MakeFile(dir, c.name, c.text, c.charset, c.prefix);
    EXPECT_EQ(DetectFileEncoding(path), c.expected) << c.name;
    // Strips the leading U+FEFF from the expected text, because decoding removes the mark.
    const std::string plain = c.text.rfind("\xEF\xBB\xBF", 0) == 0 ? c.text.substr(3) : c.text;
    EXPECT_EQ(ReadAndDecodeTextFile(path, kReadWholeFile), Utf8ToWide(plain)) << c.name;
  }
  // UTF-7 without a mark is never detected, but decodes when named.
  const std::string utf7 = MakeFile(dir, "utf7", japanese, "UTF-7");
  // Named explicitly with kEncodingUtf7, since detection gives the unmarked UTF-7 file another
  // code.
  EXPECT_EQ(DecodeTextBytes(ReadFileBytes(utf7, kReadWholeFile), kEncodingUtf7, kReadWholeFile),
            Utf8ToWide(japanese));
}

TEST(TextFileEncodingTest, EmptyOrMissingFileThrows) {
  ScopedTempDir dir;
  // An empty file throws from the read, as a missing one does.
  EXPECT_THROW(DetectFileEncoding(dir.WriteFile("empty", "")), std::runtime_error);
  EXPECT_THROW(DetectFileEncoding(dir / "missing"), std::runtime_error);
}

TEST(LoadTextFileTest, LineEndsAndFailures) {
  ScopedTempDir dir;
  const std::string path = dir.WriteFile("crlf.txt", "one\r\ntwo\rthree\r\n");
  std::u16string text;
  EXPECT_EQ(LoadTextFile(path, &text, kReadWholeFile), kErrorSuccess);
  // Only the CR LF pairs became LF; the lone CR stays.
  EXPECT_EQ(text, u"one\ntwo\rthree\n");
  text = u"kept";
  // A 6-byte limit reads "one\r\nt", and joining the CR LF gives five units.
  EXPECT_EQ(LoadTextFile("\\\\?\\" + path, &text, 6), kErrorSuccess);
  EXPECT_EQ(text, u"one\nt");
  text = u"kept";
  EXPECT_EQ(LoadTextFile(dir / "missing", &text, kReadWholeFile), kErrorReadFault);
  EXPECT_EQ(LoadTextFile(dir.WriteFile("empty", ""), &text, 100), kErrorReadFault);
  // Both failures left the previous text untouched.
  EXPECT_EQ(text, u"kept");
  // A path without an archive member is read like LoadTextFile with no limit.
  EXPECT_EQ(LoadTextFromFileOrArchive(path, &text), kErrorSuccess);
  EXPECT_EQ(text, u"one\ntwo\rthree\n");
}

}  // namespace
}  // namespace quorvane
