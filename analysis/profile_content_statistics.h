// The statistics of the user profile that look into the entries: file
// references in the JSON columns, frequent noun compounds, characters by
// script, hashtags, embedded files, property names and emoji. Each runs its
// own statement; each first asks the stop test and gives its empty value
// when it is true. Count maps keep the order of first insertion and the
// top-10 lists break equal counts by it, so one diary gives one profile.
#ifndef VELMORA_ANALYSIS_PROFILE_CONTENT_STATISTICS_H_
#define VELMORA_ANALYSIS_PROFILE_CONTENT_STATISTICS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/profile_rows.h"
#include "common/word_count.h"

namespace MeCab {
class Tagger;
}

namespace quorvane {

// The length of every top list of the profile.
inline constexpr std::size_t kProfileTopCount = 10;
// A noun compound longer than this (UTF-16 units) is not counted.
inline constexpr std::size_t kLongestProfileWord = 100;

struct FileReferences {
  std::uint64_t references = 0;  // list elements, whatever their kind
  std::uint64_t distinct = 0;    // distinct "guid" strings
};
enum class FileColumn { kImage, kAttach };
FileReferences CountFileReferences(const ProfileScope& scope, FileColumn column);

// The ten most frequent noun compounds (every-start compounds of the entry
// texts as normalised for tagging), without words met once, single Japanese
// characters, and hiragana or Latin words of at most two characters; none
// contains or is contained in a better one. Better: more frequent, then
// longer, then met first. Empty without a tagger.
std::vector<WordCount> CountWords(const ProfileScope& scope, MeCab::Tagger* tagger);

// Code points of the entry texts without U+200D and U+FE0F, by class; each
// counter stops at its largest value.
struct CharacterClasses {
  std::uint64_t all = 0;
  std::uint64_t ascii_letters = 0;
  std::uint64_t hiragana = 0;
  std::uint64_t katakana = 0;
  std::uint64_t kanji = 0;
  std::uint64_t other = 0;
};
CharacterClasses CountCharacterClasses(const ProfileScope& scope);

// Hashtags lower-cased (A-Z and full-width Ａ-Ｚ), "#" kept.
struct RankedTexts {
  std::vector<WordCount> top;
  std::uint64_t distinct = 0;
  std::uint64_t total = 0;
};
RankedTexts CountTags(const ProfileScope& scope);

struct EmbedCounts {
  std::uint64_t elements = 0;
  std::uint64_t distinct = 0;
};
EmbedCounts CountEmbeds(const ProfileScope& scope);

// Property names, case kept.
RankedTexts CountProperties(const ProfileScope& scope);

// The entries holding each of the page's emoji (see EmojiPresence).
RankedTexts CountEmoji(const ProfileScope& scope, const std::vector<std::u16string>& emoji);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_PROFILE_CONTENT_STATISTICS_H_
