/*
 * Normalizes Japanese text for matching. It turns half-width katakana into full width and hiragana
 * into katakana, reduces readings to a smaller katakana set, and turns full-width ASCII into half
 * width. It also builds a FUZZY form of UTF-8 text and converts half-width katakana inside CP932
 * bytes. VoicedForm merges a letter with a following half-width sound mark into one voiced letter,
 * and the caller then skips that mark. A mark with nothing to merge into becomes the standalone
 * full-width mark. The VoicedU rule decides whether ｳﾞ merges into ヴ.
 */
#include "common/japanese_normalize.h"

#include <array>
#include <cstdint>

#include "common/string_util.h"
#include "common/text_conversion.h"

namespace quorvane {

namespace {

constexpr char16_t kHalfVoicedMark = 0xFF9E;      // ﾞ
constexpr char16_t kHalfSemiVoicedMark = 0xFF9F;  // ﾟ
constexpr char16_t kVoicedMark = 0x309B;          // ゛
constexpr char16_t kSemiVoicedMark = 0x309C;      // ゜

constexpr char32_t kHalfWidthFirst = 0xFF61;  // ｡
constexpr char32_t kHalfWidthLast = 0xFF9D;   // ﾝ
constexpr char16_t kHalfKatakanaFirst = 0xFF66;  // ｦ

// Indexed by code point - U+FF61.
constexpr std::array<char16_t, kHalfWidthLast - kHalfWidthFirst + 1> kHalfWidthToFull = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン'};

struct VoicingRow {
  char16_t plain;
  char16_t voiced;
  char16_t semi_voiced;  // 0 when the letter has none
};

// Only the letters listed here take a mark. A semi_voiced of 0 makes VoicedForm return 0, so ｶﾟ
// stays カ followed by ゜.
constexpr VoicingRow kVoicing[] = {
    {u'ウ', u'ヴ', 0},    {u'カ', u'ガ', 0},    {u'キ', u'ギ', 0},    {u'ク', u'グ', 0},
    {u'ケ', u'ゲ', 0},    {u'コ', u'ゴ', 0},    {u'サ', u'ザ', 0},    {u'シ', u'ジ', 0},
    {u'ス', u'ズ', 0},    {u'セ', u'ゼ', 0},    {u'ソ', u'ゾ', 0},    {u'タ', u'ダ', 0},
    {u'チ', u'ヂ', 0},    {u'ツ', u'ヅ', 0},    {u'テ', u'デ', 0},    {u'ト', u'ド', 0},
    {u'ハ', u'バ', u'パ'}, {u'ヒ', u'ビ', u'ピ'}, {u'フ', u'ブ', u'プ'}, {u'ヘ', u'ベ', u'ペ'},
    {u'ホ', u'ボ', u'ポ'},
};

// Half-width input never merges ｳﾞ into ヴ; the FUZZY form does.
enum class VoicedU { kMerge, kKeep };

// The letter merged with a following half-width mark, or 0 when they do not
// merge.
char32_t VoicedForm(char32_t letter, char32_t mark, VoicedU u_rule) {
  if (mark != kHalfVoicedMark && mark != kHalfSemiVoicedMark) return 0;
  if (letter == u'ウ' && u_rule == VoicedU::kKeep) return 0;
  for (const VoicingRow& row : kVoicing) {
    if (row.plain == letter) {
      // For example, カ followed by ﾞ gives ガ and ハ followed by ﾟ gives パ.
      return mark == kHalfVoicedMark ? row.voiced : row.semi_voiced;
    }
  }
  return 0;
}

char16_t StandaloneMark(char32_t mark) {
  return mark == kHalfVoicedMark ? kVoicedMark : kSemiVoicedMark;
}

bool IsHalfWidthMark(char32_t unit) {
  return unit == kHalfVoicedMark || unit == kHalfSemiVoicedMark;
}

struct SingleReplacement {
  char16_t from;
  char16_t to;
};

// Small kana, the archaic ヰ and ヱ, and the voiced ヂ and ヅ are folded onto plain letters such as ア,
// イ, ジ and ズ.
constexpr SingleReplacement kReadingSingles[] = {
    {u'ァ', u'ア'}, {u'ィ', u'イ'}, {u'ゥ', u'ウ'}, {u'ェ', u'エ'}, {u'ォ', u'オ'},
    {u'ッ', u'ツ'}, {u'ャ', u'ヤ'}, {u'ュ', u'ユ'}, {u'ョ', u'ヨ'}, {u'ヮ', u'ワ'},
    {u'ヰ', u'イ'}, {u'ヱ', u'エ'}, {u'ヂ', u'ジ'}, {u'ヅ', u'ズ'},
};

struct SequenceReplacement {
  const char16_t* from;
  const char16_t* to;
};

// Order matters: the lone ヴ goes last.
constexpr SequenceReplacement kReadingSequences[] = {
    {u"ヴア", u"バ"}, {u"ヴイ", u"ビ"}, {u"ヴエ", u"ベ"}, {u"ヴオ", u"ボ"}, {u"ヴ", u"ブ"},
};

struct FullWidthRange {
  char16_t first;
  char16_t last;
};

constexpr FullWidthRange kFullWidthAlnum[] = {
    {0xFF10, 0xFF19},  // ０-９
    {0xFF21, 0xFF3A},  // Ａ-Ｚ
    {0xFF41, 0xFF5A},  // ａ-ｚ
};
// Full-width ASCII sits at ASCII + 0xFEE0, so Ａ at U+FF21 minus 0xFEE0 is U+0041, 'A'.
constexpr char16_t kFullWidthOffset = 0xFEE0;

// Also maps the curly quotes U+201D and U+2019, and the ideographic comma and full stop, to their
// ASCII forms.
constexpr SingleReplacement kFullWidthSymbols[] = {
    {u'！', u'!'},  {0x201D, u'"'}, {u'＃', u'#'}, {u'＄', u'$'}, {u'％', u'%'},
    {u'＆', u'&'},  {0x2019, u'\''}, {u'（', u'('}, {u'）', u')'}, {u'－', u'-'},
    {u'＝', u'='},  {u'～', u'~'},  {u'＾', u'^'}, {u'￥', u'\\'}, {u'｜', u'|'},
    {u'＠', u'@'},  {u'｀', u'`'},  {u'［', u'['}, {u'］', u']'}, {u'｛', u'{'},
    {u'｝', u'}'},  {u'；', u';'},  {u'＋', u'+'}, {u'：', u':'}, {u'＊', u'*'},
    {u'、', u','},  {u'。', u'.'},  {u'＜', u'<'}, {u'＞', u'>'}, {u'／', u'/'},
    {u'？', u'?'},  {u'＿', u'_'},
};

// The FUZZY mapping of one code point before any mark is merged.
char32_t FuzzyForm(char32_t c) {
  if (c == U' ') return 0x3000;
  // c + 0xFEC0 is the full-width upper-case form, so a (0x61) becomes 0xFF21, Ａ.
  if (c >= 0x61 && c <= 0x7A) return c + 0xFEC0;  // a-z to Ａ-Ｚ
  if ((c >= 0x21 && c <= 0x60) || (c >= 0x7B && c <= 0x7E)) return c + 0xFEE0;
  // Hiragana U+3041-U+3096 moves up 0x60 to katakana, so あ becomes ア.
  if (c >= 0x3041 && c <= 0x3096) return c + 0x60;
  // Full-width lower-case letters move down 0x20 to full-width upper case.
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return HalfWidthKanaToFull(c);
}

// CP932 codes of the characters HalfKatakanaBytesToFull produces: full-width
// katakana, the long vowel mark and the two sound marks. The katakana run is
// linear except that 0x837F is unused.
std::uint16_t FullKatakanaToShiftJis(char32_t c) {
  // ァ (U+30A1) gives 0x8340 and ミ (U+30DF) gives 0x837E, then ム (U+30E0) resumes at 0x8380,
  // skipping 0x837F.
  if (c == u'ー') return 0x815B;
  if (c == kVoicedMark) return 0x814A;
  if (c == kSemiVoicedMark) return 0x814B;
  if (c >= u'ァ' && c <= u'ミ') return static_cast<std::uint16_t>(0x8340 + (c - u'ァ'));
  return static_cast<std::uint16_t>(0x8380 + (c - u'ム'));  // ム-ヶ
}

void AppendShiftJis(std::string& out, std::uint16_t code) {
  out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// CP932 single bytes 0xA1-0xDF are the half-width forms U+FF61-U+FF9F.
constexpr unsigned char kShiftJisHalfKatakanaFirst = 0xA6;  // ｦ
constexpr unsigned char kShiftJisHalfKatakanaLast = 0xDD;   // ﾝ
constexpr unsigned char kShiftJisVoicedMark = 0xDE;         // ﾞ
constexpr unsigned char kShiftJisSemiVoicedMark = 0xDF;     // ﾟ

char32_t ShiftJisHalfWidthCodePoint(unsigned char byte) {
  // For example, byte 0xA1 gives U+FF61 and byte 0xDE gives U+FF9E.
  return kHalfWidthFirst + (byte - 0xA1u);
}

// The half-width mark a byte stands for, or 0.
char32_t ShiftJisMark(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (value != kShiftJisVoicedMark && value != kShiftJisSemiVoicedMark) return 0;
  return ShiftJisHalfWidthCodePoint(value);
}

}  // namespace

char32_t HalfWidthKanaToFull(char32_t code_point) {
  // Anything outside U+FF61-U+FF9D, including the two half-width marks, passes through unchanged.
  if (code_point < kHalfWidthFirst || code_point > kHalfWidthLast) return code_point;
  return kHalfWidthToFull[code_point - kHalfWidthFirst];
}

std::u16string HalfToFullKatakana(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // Half-width punctuation U+FF61-U+FF65 falls through to the last branch and stays half width.
    if (unit >= kHalfKatakanaFirst && unit <= kHalfWidthLast) {
      const char32_t full = HalfWidthKanaToFull(unit);
      const char32_t voiced =
          i + 1 < text.size() ? VoicedForm(full, text[i + 1], VoicedU::kKeep) : 0;
      if (voiced != 0) {
        result.push_back(static_cast<char16_t>(voiced));
        // Skips the mark that was merged into the letter.
        ++i;
      } else {
        result.push_back(static_cast<char16_t>(full));
      }
    } else if (IsHalfWidthMark(unit)) {
      result.push_back(StandaloneMark(unit));
    } else {
      result.push_back(unit);
    }
  }
  return result;
}

void HiraganaToKatakana(std::u16string& text) {
  for (char16_t& unit : text) {
    // The range ends at ん (U+3093), so U+3095 and U+3096 are not converted.
    if (unit >= u'ぁ' && unit <= u'ん') {
      unit = static_cast<char16_t>(unit + 0x60);
    } else if (unit == u'ゔ') {
      unit = u'ヴ';
    }
  }
}

std::u16string KatakanaReadingNormalize(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& unit : result) {
    for (const SingleReplacement& row : kReadingSingles) {
      if (unit == row.from) {
        unit = row.to;
        break;
      }
    }
  }
  // These run after the single replacements, so ヴァ first becomes ヴア and then バ. If the lone ヴ were
  // applied first, ヴア would become ブア instead.
  for (const SequenceReplacement& row : kReadingSequences) {
    ReplaceAllW(result, row.from, row.to);
  }
  return result;
}

void FullToHalfAscii(std::u16string& text) {
  for (char16_t& unit : text) {
    bool done = false;
    for (const FullWidthRange& range : kFullWidthAlnum) {
      if (unit >= range.first && unit <= range.last) {
        unit = static_cast<char16_t>(unit - kFullWidthOffset);
        done = true;
        break;
      }
    }
    if (done) continue;
    for (const SingleReplacement& row : kFullWidthSymbols) {
      if (unit == row.from) {
        unit = row.to;
        break;
      }
    }
  }
}

std::string FuzzyNormalize(const char* utf8, std::size_t length) {
  if (utf8 == nullptr || length == 0) return std::string();
  const std::u32string input = Utf8ToUtf32(std::string_view(utf8, length));
  std::u32string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char32_t d = input[i];
    // Merging is tried on the converted letter, so hiragana か followed by ﾞ becomes ガ, and under
    // kMerge ｳﾞ becomes ヴ.
    const char32_t e = FuzzyForm(d);
    const char32_t voiced =
        i + 1 < input.size() ? VoicedForm(e, input[i + 1], VoicedU::kMerge) : 0;
    if (voiced != 0) {
      output.push_back(voiced);
      ++i;
    } else if (IsHalfWidthMark(d)) {
      output.push_back(StandaloneMark(d));
    } else {
      output.push_back(e);
    }
  }
  return Utf32ToUtf8(output);
}

std::string HalfKatakanaBytesToFull(std::string_view shift_jis) {
  std::string result;
  result.reserve(shift_jis.size() * 2);
  for (std::size_t i = 0; i < shift_jis.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shift_jis[i]);
    // A lead byte and its trail byte are copied as a pair, so a trail byte in 0xA6-0xDF is never
    // read as half-width kana.
    if (IsShiftJisLeadByte(byte)) {
      result.push_back(shift_jis[i]);
      if (i + 1 < shift_jis.size()) result.push_back(shift_jis[++i]);
    } else if (byte >= kShiftJisHalfKatakanaFirst && byte <= kShiftJisHalfKatakanaLast) {
      const char32_t full = HalfWidthKanaToFull(ShiftJisHalfWidthCodePoint(byte));
      const char32_t voiced =
          i + 1 < shift_jis.size() ? VoicedForm(full, ShiftJisMark(shift_jis[i + 1]), VoicedU::kKeep)
                                   : 0;
      if (voiced != 0) {
        // For example, bytes 0xB6 0xDE (ｶﾞ) give ガ, written as one two-byte code.
        AppendShiftJis(result, FullKatakanaToShiftJis(voiced));
        ++i;
      } else {
        AppendShiftJis(result, FullKatakanaToShiftJis(full));
      }
    } else if (byte == kShiftJisVoicedMark || byte == kShiftJisSemiVoicedMark) {
      AppendShiftJis(result, FullKatakanaToShiftJis(StandaloneMark(ShiftJisMark(shift_jis[i]))));
    } else {
      // ASCII and the half-width punctuation bytes 0xA1-0xA5 are copied unchanged.
      result.push_back(shift_jis[i]);
    }
  }
  return result;
}

}  // namespace quorvane
