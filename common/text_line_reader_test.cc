/*
 * Writes files with iconv or raw bytes into a temporary directory and checks which lines
 * ReadTextFileLines delivers. The tests cover every accepted encoding, the edges of line ends,
 * stopping from the callback, refused codes and paths that cannot be opened.
 */
#include "common/text_line_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"

namespace quorvane {
namespace {

using ::testing::ElementsAre;

// Owns the temporary directory shared by the helpers, so each test's files vanish with the
// fixture.
class TextLineReaderTest : public ::testing::Test {
 protected:
  // `utf8` converted by iconv, after `prefix` bytes.
  std::string MakeFile(const std::string& name, const std::string& utf8,
                       const std::string& charset, std::string_view prefix = {}) {
    const std::string source = dir_.WriteFile(name + ".src", utf8);
    // The target starts as the prefix bytes, and iconv appends the converted text after them.
    const std::string target = dir_.WriteFile(name, prefix);
    if (RunShell("iconv -f UTF-8 -t " + charset + " " + ShellQuote(source) + " >> " +
                 ShellQuote(target)) != 0) {
      throw std::runtime_error("iconv failed for " + charset);
    }
    return target;
  }

  // Collects every line and always continues; `ok` receives the reader's result when given.
  std::vector<std::u16string> ReadAll(const std::string& path, TextEncoding code,
                                      bool* ok = nullptr) {
    std::vector<std::u16string> lines;
    const bool result = ReadTextFileLines(path, code, [&lines](const std::u16string& line) {
      lines.push_back(line);
      return true;
    });
    if (ok) *ok = result;
    return lines;
  }

  ScopedTempDir dir_;
};

TEST_F(TextLineReaderTest, EveryReadableEncoding) {
  // Mixes CR LF, an empty line, a bare LF and a last line without a break; every encoding must
  // give the same four lines.
  const std::string text = "一行目\r\n\r\nthird ｶﾅ\nlast without break";
  struct Case {
    std::string name, charset, prefix;
    TextEncoding code;
  } const cases[] = {
      {"utf8", "UTF-8", "", kEncodingUtf8},
      {"utf8bom", "UTF-8", "\xEF\xBB\xBF", kEncodingUtf8Bom},
      {"utf16le", "UTF-16LE", "", kEncodingUtf16Le},
      {"utf16lebom", "UTF-16LE", "\xFF\xFE", kEncodingUtf16LeBom},
      {"utf16be", "UTF-16BE", "", kEncodingUtf16Be},
      {"utf16bebom", "UTF-16BE", "\xFE\xFF", kEncodingUtf16BeBom},
      {"sjis", "CP932", "", kEncodingAnsi},
  };
  for (const Case& c : cases) {
    bool ok = false;
    const auto lines = ReadAll(MakeFile(c.name, text, c.charset, c.prefix), c.code, &ok);
    EXPECT_TRUE(ok) << c.name;
    EXPECT_THAT(lines, ElementsAre(u"一行目", u"", u"third ｶﾅ", u"last without break"))
        << c.name;
  }
}

TEST_F(TextLineReaderTest, LineEndEdges) {
  // A trailing LF adds no empty last line.
  EXPECT_THAT(ReadAll(dir_.WriteFile("a", "x\ny\n"), kEncodingUtf8), ElementsAre(u"x", u"y"));
  // The second LF ends an empty line, which is delivered.
  EXPECT_THAT(ReadAll(dir_.WriteFile("b", "x\n\n"), kEncodingUtf8), ElementsAre(u"x", u""));
  // An empty file calls the callback no times and still succeeds.
  EXPECT_TRUE(ReadAll(dir_.WriteFile("c", ""), kEncodingUtf8).empty());
  // A UTF-16 last line keeps its CR when no LF follows; an odd byte is dropped.
  using namespace std::string_view_literals;
  // Units are a, CR LF, b, CR, then an odd byte; the CR before LF goes, the final CR stays.
  EXPECT_THAT(ReadAll(dir_.WriteFile("d", "a\0\r\0\n\0b\0\r\0z"sv), kEncodingUtf16Le),
              ElementsAre(u"a", u"b\r"));
  // Undecodable bytes arrive replaced, not dropped.
  EXPECT_THAT(ReadAll(dir_.WriteFile("e", "ok\n\xFF\n"), kEncodingUtf8),
              ElementsAre(u"ok", u"\uFFFD"));
}

// Returning false after the first line stops the reading, yet the call still reports true.
TEST_F(TextLineReaderTest, CallbackStopsTheReading) {
  const std::string path = dir_.WriteFile("stop", "1\n2\n3\n");
  int calls = 0;
  EXPECT_TRUE(ReadTextFileLines(path, kEncodingUtf8, [&calls](const std::u16string&) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
}

TEST_F(TextLineReaderTest, RefusedCodesAndUnopenableFiles) {
  const std::string path = dir_.WriteFile("f", "text\n");
  // Both named codes outside 0-5 and 8 and out-of-range numbers are refused without delivering
  // lines.
  for (TextEncoding code : {kEncodingUtf7, kEncodingUtf7Bom, kEncodingUnknown, -1, 10}) {
    bool ok = true;
    EXPECT_TRUE(ReadAll(path, code, &ok).empty());
    EXPECT_FALSE(ok) << code;
  }
  bool ok = true;
  ReadAll(dir_ / "missing", kEncodingUtf8, &ok);
  EXPECT_FALSE(ok);
  // A directory path fails to open like a missing file.
  ReadAll(dir_.path(), kEncodingUtf8, &ok);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace quorvane
