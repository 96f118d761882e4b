/*
 * Computes the profile statistics that read entry contents, running one query per statistic over
 * the logs table and folding each row into counters, sets or count maps. ForEachText hands on the
 * non-NULL text values of column 0, and ForEachJsonElement turns them into JSON list elements.
 * Ranked and TopCounts rank a count map through RankByCount and keep at most kProfileTopCount
 * entries. Every public function checks scope.cancelled() first; CountWords and the ranking loops
 * check it again, so a stop late in the work gives a shorter list. CountWords alone needs the
 * tagger, and it filters, orders and removes overlaps among its candidates before taking the top
 * list.
 */
#include "analysis/profile_content_statistics.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

#include "analysis/counted_words.h"
#include "analysis/emoji_presence.h"
#include "analysis/profile_scanners.h"
#include "analysis/tagging_normalize.h"
#include "analysis/word_compounds.h"
#include "common/case_fold.h"
#include "common/japanese_char_class.h"
#include "common/text_conversion.h"
#include "common/utf8_decoder.h"
#include "core/sql_statement.h"

namespace quorvane {
namespace {

const std::string kSelectText = "SELECT text FROM logs;";

// Calls each(value) for every non-NULL value of column 0 of `sql`.
void ForEachText(const ProfileScope& scope, const std::string& sql,
                 const std::function<void(std::string_view)>& each) {
  ForEachProfileRow(scope, sql, [&](sqlite3_stmt* statement) {
    // A NULL column gives no value and the row is skipped, so every statistic built on this covers
    // non-NULL texts only.
    if (const std::optional<std::string_view> value = ColumnText(statement, 0)) each(*value);
  });
}

// Calls each(element) for every element of the JSON lists in column 0 of
// `sql`; values that do not parse, or are no list, are passed over.
void ForEachJsonElement(const ProfileScope& scope, const std::string& sql,
                        const std::function<void(const ValueTree&)>& each) {
  ForEachText(scope, sql, [&](std::string_view value) {
    const std::optional<ValueTree> list = ParseProfileJson(value);
    if (!list || !list->is_array()) return;
    // Iterating the array passes on elements of any JSON type; the callers decide what each kind
    // is worth.
    for (const ValueTree& element : *list) each(element);
  });
}

// The string under `key` of a JSON object, as UTF-16; nothing otherwise.
std::optional<std::u16string> StringMember(const ValueTree& element, const char* key) {
  if (!element.is_object()) return std::nullopt;
  const auto it = element.find(key);
  if (it == element.end() || !it->is_string()) return std::nullopt;
  return Utf8ToWide(it->get_ref<const std::string&>());
}

// The first kProfileTopCount of a count map, most frequent first (ties in
// order of first insertion); the map is emptied.
std::vector<WordCount> TopCounts(const ProfileScope& scope, WordCounts& counts) {
  std::vector<WordCount> ranked = RankByCount(counts);
  std::vector<WordCount> top;
  for (WordCount& entry : ranked) {
    // A stop ends the loop with the entries taken so far, which may be fewer than
    // kProfileTopCount.
    if (top.size() == kProfileTopCount || scope.cancelled()) break;
    top.push_back(std::move(entry));
  }
  return top;
}

RankedTexts Ranked(const ProfileScope& scope, WordCounts& counts, std::uint64_t total) {
  RankedTexts result;
  // distinct counts the keys before the map is handed on for ranking.
  result.distinct = counts.size();
  result.total = total;
  result.top = TopCounts(scope, counts);
  return result;
}

void CountUp(std::uint64_t& counter) {
  // Saturates at the largest uint64 value instead of wrapping to zero.
  if (counter != std::numeric_limits<std::uint64_t>::max()) ++counter;
}

bool IsRankableWord(const WordCount& candidate) {
  const std::u16string& word = candidate.word;
  // Words met once never rank. A two-hiragana word or a two-letter ASCII word is dropped however
  // frequent, while a three-letter ASCII word stays.
  if (candidate.count <= 1 || IsSingleJapaneseChar(word)) return false;
  if (IsAllHiragana(word) && word.size() <= 2) return false;
  return !(IsAsciiLetters(word) && word.size() <= 2);
}

}  // namespace

FileReferences CountFileReferences(const ProfileScope& scope, FileColumn column) {
  FileReferences result;
  if (scope.cancelled()) return result;
  std::unordered_set<std::u16string> guids;
  ForEachJsonElement(
      scope, column == FileColumn::kImage ? "SELECT image FROM logs;" : "SELECT attach FROM logs;",
      [&](const ValueTree& element) {
        // Every element counts as a reference, even one that is no object or has no string guid;
        // only string guids enter the distinct set.
        ++result.references;
        if (std::optional<std::u16string> guid = StringMember(element, "guid")) {
          guids.insert(std::move(*guid));
        }
      });
  result.distinct = guids.size();
  return result;
}

std::vector<WordCount> CountWords(const ProfileScope& scope, MeCab::Tagger* tagger) {
  if (scope.cancelled()) return {};
  WordCounts counts;
  ForEachText(scope, kSelectText, [&](std::string_view text) {
    // Without a tagger the rows are still read, but nothing is counted and the result is empty.
    if (tagger == nullptr) return;
    // Normalisation works on UTF-16, so each entry goes there and back to UTF-8 before tagging.
    const std::string normalized = WideToUtf8(NormalizeForTagging(Utf8ToWide(text)));
    ForEveryStartCompound(
        ParseCompoundNodes(*tagger, normalized, PronounRule::kExcluded),
        [&](std::u16string& compound, std::u16string_view separator, const CompoundNode& node,
            bool /*first*/) {
          // False is returned on a stop, or once the compound grown by the separator and this
          // node's piece exceeds kLongestProfileWord units; such a compound is never counted.
          if (scope.cancelled()) return false;
          compound += separator;
          compound += *node.piece;
          if (compound.size() > kLongestProfileWord) return false;
          // Every growth step that passes the length check is counted, so a longer compound also
          // adds a count to each of its shorter beginnings.
          ++counts.At(compound, 0);
          return true;
        },
        [&] { return scope.cancelled(); });
  });

  std::vector<WordCount> candidates;
  for (auto& [word, count] : counts.Take()) {
    WordCount candidate{std::move(word), count};
    if (IsRankableWord(candidate)) candidates.push_back(std::move(candidate));
  }
  // Longer first, then more frequent first; equal ones keep their order of
  // first appearance.
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const WordCount& a, const WordCount& b) { return a.word.size() > b.word.size(); });
  // This sort must run last: being stable, it keeps the length order among equal counts. E.g.
  // candidates with counts 7 (3 units), 5 (2 units) and 5 (4 units) end as 7, then the 4-unit 5,
  // then the 2-unit 5.
  std::stable_sort(candidates.begin(), candidates.end(), CountGreater);

  std::vector<std::u16string> chosen;
  std::vector<WordCount> top;
  for (WordCount& candidate : candidates) {
    if (top.size() == kProfileTopCount || scope.cancelled()) break;
    // An overlapping candidate is skipped rather than ending the scan, so lower-ranked words can
    // still fill the list.
    if (OverlapsChosenWord(candidate.word, chosen)) continue;
    chosen.push_back(candidate.word);
    top.push_back(std::move(candidate));
  }
  return top;
}

CharacterClasses CountCharacterClasses(const ProfileScope& scope) {
  CharacterClasses result;
  if (scope.cancelled()) return result;
  ForEachText(scope, kSelectText, [&](std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
      // A malformed sequence reads as one U+FFFD, of no class.
      const Utf8Sequence sequence = DecodeUtf8Sequence(bytes + at, text.size() - at);
      at += sequence.length;
      const char32_t c = sequence.valid ? sequence.code_point : U'\uFFFD';
      // The zero-width joiner and variation selector-16 count in no class and not in all.
      if (c == U'\u200D' || c == U'\uFE0F') continue;
      CountUp(result.all);
      // Only these blocks count by script: full-width Latin, half-width katakana and ideographs
      // outside U+4E00 to U+9FFF all go to other.
      if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) {
        CountUp(result.ascii_letters);
      } else if (c >= U'\u3040' && c <= U'\u309F') {
        CountUp(result.hiragana);
      } else if (c >= U'\u30A0' && c <= U'\u30FF') {
        CountUp(result.katakana);
      } else if (c >= U'\u4E00' && c <= U'\u9FFF') {
        CountUp(result.kanji);
      } else {
        CountUp(result.other);
      }
    }
  });
  return result;
}

RankedTexts CountTags(const ProfileScope& scope) {
  if (scope.cancelled()) return {};
  WordCounts tags;
  std::uint64_t total = 0;
  ForEachText(scope, kSelectText, [&](std::string_view text) {
    ForEachProfileTag(Utf8ToWide(text), [&](std::u16string_view tag) {
      // Tags are keyed by their lower-cased form, so forms that differ only in case make one key;
      // total counts every occurrence.
      ++tags.At(ToLowerW(tag), 0);
      ++total;
    });
  });
  return Ranked(scope, tags, total);
}

EmbedCounts CountEmbeds(const ProfileScope& scope) {
  EmbedCounts result;
  if (scope.cancelled()) return result;
  std::unordered_set<std::u16string> guids;
  ForEachText(scope, "SELECT html FROM logs;", [&](std::string_view html) {
    ForEachEmbedGuid(Utf8ToWide(html), [&](std::u16string_view guid) {
      // elements counts every guid found, repeats included, while the set keeps each guid once for
      // distinct.
      ++result.elements;
      guids.emplace(guid);
    });
  });
  result.distinct = guids.size();
  return result;
}

RankedTexts CountProperties(const ProfileScope& scope) {
  if (scope.cancelled()) return {};
  WordCounts names;
  std::uint64_t total = 0;
  ForEachJsonElement(scope, "SELECT property FROM logs;", [&](const ValueTree& element) {
    // Elements that are no object or lack a string name are skipped and add nothing to total.
    if (const std::optional<std::u16string> name = StringMember(element, "name")) {
      ++names.At(*name, 0);
      ++total;
    }
  });
  return Ranked(scope, names, total);
}

RankedTexts CountEmoji(const ProfileScope& scope, const std::vector<std::u16string>& emoji) {
  if (scope.cancelled()) return {};
  EmojiPresence presence(emoji);
  ForEachText(scope, kSelectText,
              [&](std::string_view text) { presence.CountEntry(Utf8ToWide(text)); });
  return Ranked(scope, presence.counts(), presence.total());
}

}  // namespace quorvane
