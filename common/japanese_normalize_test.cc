/*
 * Checks the Japanese normal forms against fixed cases, and checks the Shift-JIS converter against
 * glibc iconv as an independent reference. Iconv converts between encodings in one call, ToUtf8
 * makes failing inputs readable in messages, and ToShiftJis turns UTF-16 cases into CP932 bytes,
 * so HalfKatakanaBytesToFull can be compared with HalfToFullKatakana on every half-width form.
 * WideCase tables pair UTF-16 inputs with expected outputs, while the FUZZY tests use UTF-8
 * strings and also check that normalising twice changes nothing.
 */
#include "common/japanese_normalize.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <stdexcept>
#include <string>

namespace quorvane {
namespace {

// glibc iconv, independent of the code under test.
std::string Iconv(const std::string& input, const char* from, const char* to) {
  // iconv_open takes the target encoding first and the source second; a cast -1 is its failure
  // value.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  // The buffer is filled by one call with no retry, so it is sized past the largest growth used
  // here: UTF-16LE to UTF-8 turns 2 bytes into at most 3, and UTF-8 to CP932 never grows.
  std::string output(input.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  // A result of -1 means bad input or a character the target lacks; the throw is what
  // ASSERT_NO_THROW relies on to prove that a byte pair is a real CP932 character.
  const size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
  // The descriptor is closed before the result is checked, so the throw does not leak it.
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error("iconv");
  // out_left counts the unused tail, so trimming it leaves exactly the converted bytes.
  output.resize(output.size() - out_left);
  return output;
}

std::string ToUtf8(const std::u16string& text) {
  // Each char16_t is two bytes, so a surrogate pair such as U+1F600 is four input bytes and one
  // four-byte UTF-8 character.
  return Iconv(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2),
               "UTF-16LE", "UTF-8");
}

std::string ToShiftJis(const std::u16string& text) {
  // This goes through UTF-8; a character CP932 lacks, such as Ä, makes Iconv throw.
  return Iconv(ToUtf8(text), "UTF-8", "CP932");
}

std::string Fuzzy(const std::string& utf8) { return FuzzyNormalize(utf8.data(), utf8.size()); }

struct WideCase {
  std::u16string input;
  std::u16string expected;
};

TEST(JapaneseNormalizeTest, HalfWidthKanaToFullCoversTheWholeRange) {
  // Every half-width form U+FF61-U+FF9D has a full-width counterpart that
  // Unicode's compatibility mapping agrees with.
  for (char32_t c = 0xFF61; c <= 0xFF9D; ++c) {
    const char32_t full = HalfWidthKanaToFull(c);
    EXPECT_NE(full, c) << std::hex << static_cast<unsigned>(c);
    // The full forms land in U+3000-U+30FF, for example ｡ U+FF61 becomes 。 U+3002.
    EXPECT_TRUE((full >= 0x3000 && full <= 0x30FF)) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(HalfWidthKanaToFull(U'ｱ'), U'ア');
  EXPECT_EQ(HalfWidthKanaToFull(U'ｯ'), U'ッ');
  EXPECT_EQ(HalfWidthKanaToFull(U'ｰ'), U'ー');
  EXPECT_EQ(HalfWidthKanaToFull(U'ﾝ'), U'ン');
  EXPECT_EQ(HalfWidthKanaToFull(U'｡'), U'。');
  EXPECT_EQ(HalfWidthKanaToFull(U'･'), U'・');
  // The sound marks, just past the mapped range, come back as they are; merging them needs the
  // letter before, which HalfToFullKatakana sees.
  EXPECT_EQ(HalfWidthKanaToFull(0xFF9E), 0xFF9Eu);
  EXPECT_EQ(HalfWidthKanaToFull(0xFF9F), 0xFF9Fu);
  // U+FF60, one below the range, checks the lower bound.
  EXPECT_EQ(HalfWidthKanaToFull(0xFF60), 0xFF60u);
  EXPECT_EQ(HalfWidthKanaToFull(U'A'), U'A');
}

TEST(JapaneseNormalizeTest, HalfWidthTableMatchesCp932) {
  // CP932 puts the half-width forms at single bytes 0xA1-0xDF in the same
  // order, and iconv knows their full-width forms.
  for (char32_t c = 0xFF61; c <= 0xFF9D; ++c) {
    const std::u16string half(1, static_cast<char16_t>(c));
    const std::u16string full(1, static_cast<char16_t>(HalfWidthKanaToFull(c)));
    const std::string half_bytes = ToShiftJis(half);
    ASSERT_EQ(half_bytes.size(), 1u);
    // For example ｱ U+FF71 is 0xA1 + 0x10 = 0xB1, the byte ShiftJisTableCases feeds in for ア.
    EXPECT_EQ(static_cast<unsigned char>(half_bytes[0]), 0xA1 + (c - 0xFF61));
    EXPECT_EQ(ToShiftJis(full).size(), 2u);
  }
}

TEST(JapaneseNormalizeTest, HalfToFullKatakana) {
  // Only one mark merges (ｶﾞﾞ gives ガ゛), ｳﾞ and hiragana do not merge, and half-width punctuation
  // stays half width, unlike in FuzzyNormalize.
  const WideCase cases[] = {
      {u"", u""},
      {u"ｶﾞｷﾞ", u"ガギ"},
      {u"ﾊﾟ", u"パ"},
      {u"ﾊﾞﾋﾟﾌﾞﾍﾟﾎﾞ", u"バピブペボ"},
      {u"ｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ", u"ザジズゼゾダヂヅデド"},
      {u"ｳﾞ", u"ウ゛"},
      {u"ﾜﾞｦﾞﾝﾟ", u"ワ゛ヲ゛ン゜"},
      {u"ｶﾟ", u"カ゜"},
      {u"ﾞ", u"゛"},
      {u"ﾟ", u"゜"},
      {u"ｶﾞﾞ", u"ガ゛"},
      {u"ｯ", u"ッ"},
      {u"ｧｨｩｪｫｬｭｮ", u"ァィゥェォャュョ"},
      {u"｡｢｣､･", u"｡｢｣､･"},
      {u"ﾁ", u"チ"},
      {u"ｺﾝﾋﾟｭｰﾀｰ", u"コンピューター"},
      {u"かﾞ", u"か゛"},
      {u"ABC ｱ123", u"ABC ア123"},
      {u"\U0001F600ｱ", u"\U0001F600ア"},
  };
  for (const WideCase& c : cases) {
    EXPECT_EQ(HalfToFullKatakana(c.input), c.expected) << ToUtf8(c.input);
  }
}

TEST(JapaneseNormalizeTest, HiraganaToKatakana) {
  // ゕ and ゖ stay here, while FuzzyNormalize turns them into ヵ and ヶ.
  const WideCase cases[] = {
      {u"ぁあいうゔん", u"ァアイウヴン"},
      {u"ゕゖゝゞ゛゜ゟ", u"ゕゖゝゞ゛゜ゟ"},
      {u"ひらがなとカタカナとABC", u"ヒラガナトカタカナトABC"},
      {u"", u""},
  };
  for (const WideCase& c : cases) {
    std::u16string text = c.input;
    HiraganaToKatakana(text);
    EXPECT_EQ(text, c.expected) << ToUtf8(c.input);
  }
}

TEST(JapaneseNormalizeTest, KatakanaReadingNormalize) {
  // ヴ merges with a following vowel into the バ row (ヴィヴォ gives ビボ), but ヴュ does not: ヴ becomes ブ
  // and ュ grows to ユ. Hiragana ぁ stays, so this step expects HiraganaToKatakana first.
  const WideCase cases[] = {
      {u"ヴェネチア", u"ベネチア"},
      {u"ヴァイオリン", u"バイオリン"},
      {u"ヴアイオリン", u"バイオリン"},
      {u"ヴィヴォ", u"ビボ"},
      {u"ヴュ", u"ブユ"},
      {u"ヴ", u"ブ"},
      {u"ヂャ", u"ジヤ"},
      {u"ヅ", u"ズ"},
      {u"ッ", u"ツ"},
      {u"ヮヰヱ", u"ワイエ"},
      {u"ヵヶ", u"ヵヶ"},
      {u"ㇰㇱ", u"ㇰㇱ"},
      {u"ぁ", u"ぁ"},
      {u"", u""},
  };
  for (const WideCase& c : cases) {
    EXPECT_EQ(KatakanaReadingNormalize(c.input), c.expected) << ToUtf8(c.input);
  }
}

TEST(JapaneseNormalizeTest, ReadingChainMakesSpellingsMeet) {
  auto reading = [](std::u16string text) {
    text = HalfToFullKatakana(text);
    HiraganaToKatakana(text);
    return KatakanaReadingNormalize(text);
  };
  // ゔぁいおりん becomes ヴァイオリン then バイオリン; ﾊﾞｲｵﾘﾝ becomes バイオリン directly.
  EXPECT_EQ(reading(u"ゔぁいおりん"), reading(u"ﾊﾞｲｵﾘﾝ"));
  // ｷｯﾌﾟ becomes キップ then キツプ; きつぷ becomes キツプ.
  EXPECT_EQ(reading(u"ｷｯﾌﾟ"), reading(u"きつぷ"));
}

TEST(JapaneseNormalizeTest, FullToHalfAscii) {
  const WideCase cases[] = {
      {u"ＡＢ１２！", u"AB12!"},
      {u"ａｚＡＺ０９", u"azAZ09"},
      {u"，．", u"，．"},
      {u"、。", u",."},
      {u"￥", u"\\"},
      {u"\u201D\u2019", u"\"'"},
      {u"＃＄％＆（）－＝～＾｜＠｀［］｛｝；＋：＊＜＞／？＿", u"#$%&()-=~^|@`[]{};+:*<>/?_"},
      {u"＂＇＼\u3000", u"＂＇＼\u3000"},
      {u"\u201C\u2018", u"\u201C\u2018"},
      {u"ひらがな", u"ひらがな"},
  };
  for (const WideCase& c : cases) {
    std::u16string text = c.input;
    FullToHalfAscii(text);
    EXPECT_EQ(text, c.expected) << ToUtf8(c.input);
  }
}

TEST(JapaneseNormalizeTest, FuzzyNormalize) {
  struct Case {
    std::string input;
    std::string expected;
  };
  // Printable ASCII widens and a space becomes U+3000, but DEL stays; ｳﾞ and うﾞ merge into ヴ and ｡
  // widens to 。, unlike in HalfToFullKatakana. A truncated sequence gives one U+FFFD, and a lone
  // byte gives U+FFFD before reading resumes.
  const Case cases[] = {
      {"a B", "Ａ\u3000Ｂ"},
      {"ぱ", "パ"},
      {"ｶﾞ", "ガ"},
      {"かﾞ", "ガ"},
      {"はﾟ", "パ"},
      {"ｳﾞ", "ヴ"},
      {"うﾞ", "ヴ"},
      {"ﾞ", "゛"},
      {"ﾟ", "゜"},
      {"ﾜﾞ", "ワ゛"},
      {"ｶﾞﾞ", "ガ゛"},
      {"1", "１"},
      {"ァ", "ァ"},
      {"ぁゕゖゔ", "ァヵヶヴ"},
      {"ａＺｚ", "ＡＺＺ"},
      {"!`{~", "！｀｛～"},
      {"\x7F", "\x7F"},
      {"ｶﾀｶﾅ｡", "カタカナ。"},
      {"Ä", "Ä"},
      {"\x80" "A", "\uFFFD" "Ａ"},
      {"\xE3\x81", "\uFFFD"},
      {"\U0001F600", "\U0001F600"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fuzzy(c.input), c.expected) << c.input;
  }
  // A null pointer with zero length gives the empty string.
  EXPECT_EQ(FuzzyNormalize(nullptr, 0), "");
}

TEST(JapaneseNormalizeTest, FuzzyFormIsStable) {
  // The FUZZY needle is written in normalised form; normalising it again must
  // not change it, or a search for it would miss.
  const std::string samples[] = {"Diary ひらがな ｶﾞｷﾞ 123", "ﾊﾟｿｺﾝでweb", "ｳﾞｧｲｵﾘﾝ"};
  for (const std::string& sample : samples) {
    const std::string once = Fuzzy(sample);
    EXPECT_EQ(Fuzzy(once), once) << sample;
  }
}

TEST(JapaneseNormalizeTest, ShiftJisTableCases) {
  EXPECT_EQ(HalfKatakanaBytesToFull("\xB1\xB2"), "\x83\x41\x83\x43");  // アイ
  // Half-width punctuation stays one byte, as it stays half width in the UTF-16 form.
  EXPECT_EQ(HalfKatakanaBytesToFull("\xA1"), "\xA1");
  EXPECT_EQ(HalfKatakanaBytesToFull("\xA6"), "\x83\x92");  // ヲ
  EXPECT_EQ(HalfKatakanaBytesToFull("\xAF"), "\x83\x62");  // ッ
  EXPECT_EQ(HalfKatakanaBytesToFull("\xB0"), "\x81\x5B");  // ー
  EXPECT_EQ(HalfKatakanaBytesToFull("\xDC"), "\x83\x8F");  // ワ
  EXPECT_EQ(HalfKatakanaBytesToFull("\xDD"), "\x83\x93");  // ン
  EXPECT_EQ(HalfKatakanaBytesToFull(""), "");
  EXPECT_EQ(HalfKatakanaBytesToFull("abc\\~"), "abc\\~");
}

TEST(JapaneseNormalizeTest, ShiftJisAgreesWithUtf16Form) {
  // Every half-width form, alone and before each sound mark and a letter,
  // converts to the CP932 bytes of what HalfToFullKatakana makes of it.
  const std::u16string followers[] = {u"", u"ﾞ", u"ﾟ", u"A", u"ﾞﾞ"};
  // The loop runs up to 0xFF9F so that the marks themselves are tested too: 63 code points times 5
  // followers, and "ﾞﾞ" checks that a second mark is not merged.
  for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) {
    for (const std::u16string& follower : followers) {
      const std::u16string text = std::u16string(1, c) + follower;
      EXPECT_EQ(HalfKatakanaBytesToFull(ToShiftJis(text)), ToShiftJis(HalfToFullKatakana(text)))
          << ToUtf8(text);
    }
  }
  // Two-byte kanji and hiragana between half-width runs check that pairs and kana interleave
  // correctly.
  const std::u16string sentence = u"今日はﾃﾞｰﾀﾍﾞｰｽとﾊﾟｿｺﾝで日記を書いた｡ｳﾞｨｰﾅｽ";
  EXPECT_EQ(HalfKatakanaBytesToFull(ToShiftJis(sentence)),
            ToShiftJis(HalfToFullKatakana(sentence)));
}

TEST(JapaneseNormalizeTest, ShiftJisTrailBytesAreNotKana) {
  // Two-byte characters whose second byte lies in the half-width range: they
  // must pass whole, and a mark after them must not cut them in half.
  for (unsigned trail : {0xA6u, 0xB1u, 0xCAu, 0xDDu, 0xDEu, 0xDFu}) {
    // 0x88 and 0xE0 lead kanji rows that are full at these trail bytes.
    const std::string first_row{'\x88', static_cast<char>(trail)};
    const std::string second_row{'\xE0', static_cast<char>(trail)};
    for (const std::string& character : {first_row, second_row}) {
      ASSERT_NO_THROW(Iconv(character, "CP932", "UTF-8"));  // a real character
      EXPECT_EQ(HalfKatakanaBytesToFull(character), character);
      // A mark after a two-byte character stays a lone mark, as ﾞ becomes ゛ in the UTF-16 form; it
      // must not merge with the trail byte.
      EXPECT_EQ(HalfKatakanaBytesToFull(character + "\xDE"), character + "\x81\x4A");
      // ｶ U+FF76 is byte 0xB6, which merges with the mark into one full-width voiced letter.
      EXPECT_EQ(HalfKatakanaBytesToFull(character + "\xB6\xDE"), character + "\x83\x4B");
    }
  }
  // A lead byte at the very end is kept as it is.
  EXPECT_EQ(HalfKatakanaBytesToFull("\xB1\x88"), "\x83\x41\x88");
}

}  // namespace
}  // namespace quorvane
