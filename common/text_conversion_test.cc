#include "common/text_conversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <clocale>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

// Japanese text with kanji, kana, half-width katakana, the vendor extensions
// that only CP932 has (circled digits, the parenthesised "kabushiki" sign) and
// the two ASCII bytes that plain Shift-JIS would turn into yen and overline.
constexpr char kJapaneseUtf8[] =
    "日記を書きました。ｶﾀｶﾅ と ひらがな、①②③ ㈱ ～ C:\\path~1 ÷ 表示";

std::string ReadFile(const std::filesystem::path& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class IconvCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-text-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the iconv command with the options on the bytes and returns its
  // output. With -c the command drops what it cannot convert and reports
  // that in its exit status, which is then not checked.
  std::string RunIconv(const std::string& options, const std::string& bytes) {
    WriteFile(dir_ / "in", bytes);
    const std::string command = "iconv " + options + " " + (dir_ / "in").string() + " > " +
                                (dir_ / "out").string() + " 2> /dev/null";
    const int status = std::system(command.c_str());
    if (options.find("-c") == std::string::npos) {
      EXPECT_EQ(status, 0) << command;
    }
    return ReadFile(dir_ / "out");
  }

  std::filesystem::path dir_;
};

TEST_F(IconvCommandTest, ShiftJisMatchesTheIconvCommandBothWays) {
  const std::string sjis = RunIconv("-f UTF-8 -t CP932", kJapaneseUtf8);
  ASSERT_FALSE(sjis.empty());
  EXPECT_EQ(Utf8ToShiftJis(kJapaneseUtf8), sjis);
  EXPECT_EQ(ShiftJisToUtf8(sjis), kJapaneseUtf8);
  EXPECT_EQ(CodePageToUtf8(sjis, 932), kJapaneseUtf8);
  // ANSI and OEM are the same code page here.
  EXPECT_EQ(Utf8ToCodePage(kJapaneseUtf8, kCodePageAnsi), sjis);
  EXPECT_EQ(WideToOem(Utf8ToWide(kJapaneseUtf8)), sjis);
  EXPECT_EQ(AnsiToWide(sjis), Utf8ToWide(kJapaneseUtf8));
}

// Lines of text split at "\n"; CP932 never uses 0x0A inside a character.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST_F(IconvCommandTest, EveryBmpCharacterEncodesAsTheIconvCommandSays) {
  // One character per line; the command's -c leaves the line of a character
  // that CP932 lacks empty, where we write "?".
  std::string input;
  std::vector<char32_t> characters;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    characters.push_back(c);
    input += WideToUtf8(std::u16string(1, static_cast<char16_t>(c))) + "\n";
  }
  const std::vector<std::string> expected = Lines(RunIconv("-c -f UTF-8 -t CP932", input));
  ASSERT_EQ(expected.size(), characters.size());
  size_t mapped = 0;
  for (size_t i = 0; i < characters.size(); ++i) {
    const std::u16string wide(1, static_cast<char16_t>(characters[i]));
    const std::string want = expected[i].empty() ? "?" : expected[i];
    mapped += !expected[i].empty();
    EXPECT_EQ(WideToMultiByte(wide, 932), want) << std::hex << static_cast<unsigned>(characters[i]);
  }
  EXPECT_GT(mapped, 7000u);
}

TEST_F(IconvCommandTest, EveryDoubleByteCodeDecodesAsTheIconvCommandSays) {
  // Each lead and trail byte pair on a line of its own. The command's -c
  // drops what it cannot decode: an undecodable pair leaves an empty line or
  // the trail byte read alone (ASCII or half-width katakana, which no valid
  // pair decodes to). Those pairs must give U+FFFD here; every other pair
  // must decode exactly as the command says.
  std::string input;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      input += {static_cast<char>(lead), static_cast<char>(trail), '\n'};
    }
  }
  const std::vector<std::string> pairs = Lines(input);
  const std::vector<std::string> expected = Lines(RunIconv("-c -f CP932 -t UTF-8", input));
  ASSERT_EQ(expected.size(), pairs.size());
  size_t valid = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const std::string ours = ShiftJisToUtf8(pairs[i]);
    const bool rejected = expected[i].empty() || expected[i] == ShiftJisToUtf8(pairs[i].substr(1));
    if (rejected) {
      EXPECT_NE(ours.find("\xEF\xBF\xBD"), std::string::npos)
          << std::hex << (pairs[i][0] & 0xFF) << " " << (pairs[i][1] & 0xFF);
    } else {
      ++valid;
      EXPECT_EQ(ours, expected[i]) << std::hex << (pairs[i][0] & 0xFF) << " " << (pairs[i][1] & 0xFF);
    }
  }
  EXPECT_GT(valid, 7000u);
}

TEST(TextConversionTest, Utf8AndUtf16RoundTrip) {
  const std::u16string wide = u"a\u00e9\u65e5\U0001F600z";
  EXPECT_EQ(WideToUtf8(wide), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z");
  EXPECT_EQ(Utf8ToWide(WideToUtf8(wide)), wide);
  EXPECT_EQ(WideToMultiByte(wide, kCodePageUtf8), WideToUtf8(wide));
  EXPECT_EQ(CodePageToWide(WideToUtf8(wide), kCodePageUtf8), wide);
}

TEST(TextConversionTest, EmptyInputGivesEmptyOutput) {
  EXPECT_EQ(WideToUtf8(u""), "");
  EXPECT_EQ(Utf8ToWide(""), u"");
  EXPECT_EQ(WideToMultiByte(u"", 932), "");
  EXPECT_EQ(CodePageToWide("", 932), u"");
  EXPECT_EQ(WideToOem(u""), "");
  EXPECT_EQ(AnsiToWide(""), u"");
  EXPECT_EQ(ShiftJisToUtf8(""), "");
  EXPECT_EQ(Utf8ToShiftJis(""), "");
}

TEST(TextConversionTest, ExplicitLengthKeepsNulButOemAndAnsiStopAtIt) {
  const std::u16string wide(u"ab\0cd", 5);
  const std::string narrow("ab\0cd", 5);
  EXPECT_EQ(WideToUtf8(wide), narrow);
  EXPECT_EQ(Utf8ToWide(narrow), wide);
  EXPECT_EQ(WideToMultiByte(wide, 932), narrow);
  EXPECT_EQ(CodePageToWide(narrow, 932), wide);
  EXPECT_EQ(WideToOem(wide), "ab");
  EXPECT_EQ(AnsiToWide(narrow), u"ab");
  EXPECT_EQ(AnsiToWide(std::string("\x93\xfa\0x", 4)), u"日");
}

TEST(TextConversionTest, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string wide;
  } const cases[] = {
      {"a\x80" "b", u"a\uFFFDb"},                 // stray continuation
      {"\xC3" "A", u"\uFFFDA"},                    // missing continuation
      {"\xE3\x81", u"\uFFFD"},                     // cut off by the end
      {"\xC0\xAF", u"\uFFFD\uFFFD"},               // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF", u"\uFFFD"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.bytes;
}

TEST(TextConversionTest, LoneSurrogatesBecomeReplacementOrQuestionMark) {
  const std::u16string lone_high(u"a\xD800z", 3);
  const std::u16string lone_low(u"a\xDC00z", 3);
  const std::u16string trailing_high(u"a\xD800", 2);
  EXPECT_EQ(WideToUtf8(lone_high), "a\xEF\xBF\xBDz");
  EXPECT_EQ(WideToUtf8(lone_low), "a\xEF\xBF\xBDz");
  EXPECT_EQ(WideToUtf8(trailing_high), "a\xEF\xBF\xBD");
  EXPECT_EQ(WideToMultiByte(lone_high, 932), "a?z");
  EXPECT_EQ(WideToMultiByte(lone_low, 932), "a?z");
  EXPECT_EQ(WideToMultiByte(trailing_high, 932), "a?");
}

TEST(TextConversionTest, UnmappableCharactersBecomeOneQuestionMarkEach) {
  // An emoji (a surrogate pair), the euro sign and hangul are not in CP932.
  EXPECT_EQ(Utf8ToShiftJis("x\xF0\x9F\x98\x80y\xE2\x82\xAC\xED\x95\x9C"), "x?y??");
  EXPECT_EQ(WideToOem(u"\u65e5\u20ac"), "\x93\xfa?");
}

TEST(TextConversionTest, BadShiftJisBecomesReplacementCharacters) {
  EXPECT_EQ(CodePageToWide("a\x80" "b", 932), u"a\uFFFDb");
  // A lead byte whose trail is not a trail byte: the trail is kept.
  EXPECT_EQ(CodePageToWide("\x81 x", 932), u"\uFFFD x");
  // A well-formed but unassigned pair is one character.
  EXPECT_EQ(CodePageToWide("\x85\xb1x", 932), u"\uFFFDx");
  // A lead byte at the end.
  EXPECT_EQ(CodePageToWide("ab\x82", 932), u"ab\uFFFD");
}

TEST(TextConversionTest, AsciiIsUnchangedInShiftJis) {
  std::string all_ascii;
  for (int b = 1; b < 0x80; ++b) all_ascii.push_back(static_cast<char>(b));
  EXPECT_EQ(ShiftJisToUtf8(all_ascii), all_ascii);
  EXPECT_EQ(Utf8ToShiftJis(all_ascii), all_ascii);
}

TEST(TextConversionTest, Utf8CodePageIsAnUncheckedCopy) {
  const std::string invalid = "a\xFF\xC3";
  EXPECT_EQ(CodePageToUtf8(invalid, kCodePageUtf8), invalid);
  EXPECT_EQ(Utf8ToCodePage(invalid, kCodePageUtf8), invalid);
}

TEST(TextConversionTest, Utf7AndOtherCodePages) {
  EXPECT_EQ(CodePageToWide("Hi +ZeU-", kCodePageUtf7), u"Hi \u65e5");
  EXPECT_EQ(CodePageToWide(WideToMultiByte(u"a\u65e5b", kCodePageUtf7), kCodePageUtf7),
            u"a\u65e5b");
  EXPECT_EQ(CodePageToWide("caf\xE9", 1252), u"caf\u00e9");
  EXPECT_EQ(WideToMultiByte(u"caf\u00e9", 1252), "caf\xE9");
  EXPECT_EQ(CodePageToWide("abc", 4242), u"");
  EXPECT_EQ(WideToMultiByte(u"abc", 4242), "");
}

TEST(TextConversionTest, LongTextsConvertCompletely) {
  std::string utf8;
  for (int i = 0; i < 5000; ++i) utf8 += "日記abc";
  EXPECT_EQ(ShiftJisToUtf8(Utf8ToShiftJis(utf8)), utf8);
  EXPECT_EQ(CodePageToUtf8(Utf8ToCodePage(utf8, kCodePageUtf7), kCodePageUtf7), utf8);
}

TEST(TextConversionTest, ConvertsOnManyThreadsAtOnce) {
  const std::string utf8 = kJapaneseUtf8;
  const std::string sjis = Utf8ToShiftJis(utf8);
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        if (Utf8ToShiftJis(utf8) != sjis || ShiftJisToUtf8(sjis) != utf8) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(TextConversionTest, Utf16FromBytesInEitherOrder) {
  using namespace std::string_view_literals;
  EXPECT_EQ(Utf16FromBytes("A\0\xE5\x65"sv, false), u"A\u65e5");
  EXPECT_EQ(Utf16FromBytes("\0A\x65\xE5"sv, true), u"A\u65e5");
  EXPECT_EQ(Utf16FromBytes("\0\0\x3D\xD8!"sv, false), std::u16string(u"\0\xD83D", 2));
  EXPECT_EQ(Utf16FromBytes("A"sv, false), u"");
  EXPECT_EQ(Utf16FromBytes(""sv, true), u"");
}

TEST(Utf32Test, LenientDecoding) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  } const cases[] = {
      {"\xE3\x81", U"\uFFFD"},
      {"\xC3" "A", U"\uFFFDA"},
      {"\x80" "A", U"\uFFFDA"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xF8" "A", U"\uFFFDA"},
      {"\xE3\x81\x82" "\xC3", U"\u3042\uFFFD"},
      {"\xED\xA0\x80", std::u32string(1, 0xD800)},  // surrogates pass unchecked
      {"\xC0\x80", std::u32string(1, 0)},           // so do overlong forms
      {"", U""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf32(c.bytes), c.expected) << c.bytes;
}

TEST(Utf32Test, EncodingWritesBitPatterns) {
  EXPECT_EQ(Utf32ToUtf8(U"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf32ToUtf8(std::u32string(1, 0xD800)), "\xED\xA0\x80");
  EXPECT_EQ(Utf32ToUtf8(U"a\u00e9\u65e5"), "a\xC3\xA9\xE6\x97\xA5");
  EXPECT_EQ(Utf32ToUtf8(std::u32string(1, 0x7FFFFFFF)), "\xF7\xBF\xBF\xBF");
}

TEST(Utf32Test, StrictConverterThrowsOnBadInput) {
  EXPECT_EQ(Utf8ToU32String("a\xE6\x97\xA5"), U"a\u65e5");
  EXPECT_EQ(Utf8ToU32String(std::string("ab\0c", 4)), U"ab");
  for (const char* bad : {"\xE3\x81", "\x80", "\xED\xA0\x80", "\xC0\x80", "\xF4\x90\x80\x80"}) {
    try {
      Utf8ToU32String(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const std::range_error& e) {
      EXPECT_STREQ(e.what(), "bad conversion");
    }
  }
}

TEST(BytePatternTest, Utf16ZeroCounts) {
  ByteSample three_odd = {'a', 0, 'b', 0, 'c', 0, 'd', 'e', 'f', 'g'};
  ByteSample two_odd = {'a', 0, 'b', 0, 'c', 'x', 'd', 'e', 'f', 'g'};
  EXPECT_TRUE(LooksLikeUtf16Le(three_odd));
  EXPECT_FALSE(LooksLikeUtf16Le(two_odd));
  EXPECT_FALSE(LooksLikeUtf16Le({0}));
  EXPECT_FALSE(LooksLikeUtf16Le({}));
  ByteSample three_even = {0, 'a', 0, 'b', 0, 'c', 'd', 'e', 'f', 'g'};
  EXPECT_TRUE(LooksLikeUtf16Be(three_even));
  EXPECT_FALSE(LooksLikeUtf16Be(three_odd));
  EXPECT_FALSE(LooksLikeUtf16Le(three_even));
}

TEST(BytePatternTest, Utf8SampleMayEndInsideACharacter) {
  ByteSample cut = {'a', 'b', 0xE6, 0x97, 0xA5, 0xE6, 0x97};
  EXPECT_TRUE(IsValidUtf8Sample(cut));
  EXPECT_EQ(cut.size(), 5u);

  ByteSample cut_four = {'a', 0xF0, 0x9F, 0x98};
  EXPECT_TRUE(IsValidUtf8Sample(cut_four));
  EXPECT_EQ(cut_four.size(), 1u);

  ByteSample whole = {'a', 0xC3, 0xA9};
  EXPECT_TRUE(IsValidUtf8Sample(whole));
  EXPECT_EQ(whole.size(), 3u);

  ByteSample empty;
  EXPECT_TRUE(IsValidUtf8Sample(empty));

  ByteSample bad_middle = {'a', 0xFF, 'b', 'c', 'd'};
  EXPECT_FALSE(IsValidUtf8Sample(bad_middle));
  EXPECT_EQ(bad_middle.size(), 5u);

  // A single lead byte cannot be dropped: the sample is too short to retry.
  ByteSample lone_lead = {0xE6};
  EXPECT_FALSE(IsValidUtf8Sample(lone_lead));
  EXPECT_EQ(lone_lead.size(), 1u);

  ByteSample shift_jis = {0x93, 0xfa, 0x8b, 0x4c};
  EXPECT_FALSE(IsValidUtf8Sample(shift_jis));
}

TEST(BytePatternTest, LooksLikeUtf8CountsPendingContinuations) {
  struct Case {
    std::u16string text;
    bool expected;
  } const cases[] = {
      {u"", true},
      {u"plain", true},
      {u"\u00e6\u0097\u00a5", true},  // 日 widened byte by byte
      {u"ab\u00e3", false},           // two continuations still pending
      {u"\u00e3a", true},             // ASCII resets the count
      {u"a\u00f8", false},            // 11111xxx
      {u"\u00e3\u00c3\u0081", true},  // a lead restarts the count
      {u"\u0080", false},             // below zero
      {u"\u30e3", false},             // only the low byte counts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeUtf8(c.text), c.expected) << WideToUtf8(c.text);
  }
}

TEST(FormatDoubleTest, SixDecimalsWithAPointInAnyLocale) {
  EXPECT_EQ(FormatDoubleW(1.25), u"1.250000");
  EXPECT_EQ(FormatDoubleW(-0.5), u"-0.500000");
  EXPECT_EQ(FormatDoubleW(2.0 / 3.0), u"0.666667");
  EXPECT_EQ(FormatDoubleW(1e20), u"100000000000000000000.000000");
  EXPECT_EQ(FormatDoubleW(1.7976931348623157e308).size(), 309u + 7u);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    EXPECT_EQ(FormatDoubleW(1.25), u"1.250000");
    std::setlocale(LC_NUMERIC, "C");
  }
}

}  // namespace
}  // namespace quorvane
