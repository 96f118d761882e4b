/*
 * Counts hashtags and noun compounds in the text that each data source's statement yields, then
 * picks the trend words from those counts. Run resets the first-appearance number for each source
 * and passes every text to AnalyseText. AnalyseText counts the tags, cuts them out, and counts
 * each compound that ForEveryStartCompound builds from the tagger's nodes. Count keeps one
 * TrendStat per word in insertion order. After all sources, SelectTrendWords filters, ranks, drops
 * overlaps and restores appearance order, and FillResult hands out the chosen words with the
 * request's tag.
 */
#include "analysis/trend_words_task.h"

#include <algorithm>
#include <utility>

#include "analysis/hashtag_scanner.h"
#include "analysis/tagging_normalize.h"
#include "analysis/word_analysis_pass.h"
#include "analysis/word_compounds.h"
#include "common/japanese_char_class.h"
#include "common/text_conversion.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

// word points into the map's entries, so it is only valid while the counts stay unchanged, which
// holds inside SelectTrendWords.
struct TrendCandidate {
  std::uint64_t count;
  std::uint64_t order;
  std::size_t first_seen;  // insertion index over all passes
  const std::u16string* word;
};

// With smallest_count 3, for example, いぬ counted 3 times is rejected as two hiragana, while みかん
// counted 3 times passes.
bool IsTrendCandidate(const std::u16string& word, const TrendStat& stat,
                      std::uint64_t smallest_count) {
  if (stat.count < smallest_count || IsSingleJapaneseChar(word)) return false;
  return !(word.size() <= 2 && (IsAllHiragana(word) || IsAsciiLetters(word)));
}

}  // namespace

std::vector<WordCount> SelectTrendWords(const TrendCounts& counts, std::int64_t smallest_count,
                                        std::int64_t most_words) {
  std::vector<TrendCandidate> candidates;
  const auto& entries = counts.entries();
  // The cap counts admitted candidates in insertion order: once kMaxTrendCandidates are kept,
  // later words are never looked at, however often they were counted.
  for (std::size_t i = 0; i < entries.size() && candidates.size() < kMaxTrendCandidates; ++i) {
    const auto& [word, stat] = entries[i];
    // A negative minimum cast to unsigned becomes huge, so -1 admits nothing, while 0 admits every
    // count.
    if (IsTrendCandidate(word, stat, static_cast<std::uint64_t>(smallest_count))) {
      candidates.push_back({stat.count, stat.order, i, &word});
    }
  }
  // stable_sort keeps insertion order among candidates with equal count and length, which gives
  // the first-seen tie break.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TrendCandidate& a, const TrendCandidate& b) {
                     if (a.count != b.count) return a.count > b.count;
                     return a.word->size() > b.word->size();
                   });
  std::vector<TrendCandidate> chosen;
  std::vector<std::u16string> chosen_words;
  for (const TrendCandidate& candidate : candidates) {
    if (static_cast<std::int64_t>(chosen.size()) >= most_words) break;
    // The check is only against words already chosen, so a higher-ranked word blocks later
    // overlapping ones; for example, 東京 chosen first blocks 東京東京.
    if (OverlapsChosenWord(*candidate.word, chosen_words)) continue;
    chosen.push_back(candidate);
    chosen_words.push_back(*candidate.word);
  }
  // order restarts in each source, so first_seen breaks ties between words of different diaries;
  // for example, 日本語 (order 0, first diary) comes before りんご (order 0, second diary).
  std::sort(chosen.begin(), chosen.end(), [](const TrendCandidate& a, const TrendCandidate& b) {
    return a.order != b.order ? a.order < b.order : a.first_seen < b.first_seen;
  });
  std::vector<WordCount> result;
  result.reserve(chosen.size());
  for (const TrendCandidate& candidate : chosen)
    result.push_back({*candidate.word, candidate.count});
  return result;
}

TrendWordsTask::TrendWordsTask(TrendWordsRequest request)
    : Task(kTaskTypeTrendWords), request_(std::move(request)) {}

void TrendWordsTask::Run(TaskManagerAbstract* core) {
  for (const DataSource& source : request_.sources) {
    // Each diary's first counted word gets order 0 again, while counts_ keeps adding across
    // sources.
    next_order_ = 0;
    const std::optional<std::int32_t> status = RunWordAnalysisPass(
        *core, *this, source, request_.mecab_folder, request_.statement, TextColumns::kNamedText,
        [&](MeCab::Tagger* tagger, std::string& text) { AnalyseText(tagger, text); });
    // Only a status returned by the pass is stored, and a later source's status replaces an
    // earlier one.
    if (status) set_status(*status);
  }
  result_ = SelectTrendWords(counts_, request_.smallest_count, request_.most_words);
}

void TrendWordsTask::Count(const std::u16string& word) {
  if (TrendStat* stat = counts_.Find(word)) {
    ++stat->count;
  } else {
    // A new word is stored as order next_order_ and count 1, and next_order_ then moves on by one.
    counts_.At(word, {next_order_++, 1});
  }
}

void TrendWordsTask::AnalyseText(MeCab::Tagger* tagger, const std::string& text) {
  const std::u16string normalized = NormalizeForTagging(Utf8ToWide(text));
  // Tags are counted first; every tag, counted or too long, leaves the text.
  std::u16string without_tags;
  // copied marks where the text after the last skipped tag begins, and each loop step appends the
  // text up to the next tag.
  std::size_t copied = 0;
  for (const HashtagSpan& tag : FindNormalizedTextHashtags(normalized)) {
    // A tag longer than longest_word is not counted but is still cut from the text, so its pieces
    // are never read as nouns.
    if (!IsLongerThan(tag.length, request_.longest_word)) {
      Count(normalized.substr(tag.position, tag.length));
    }
    without_tags.append(normalized, copied, tag.position - copied);
    copied = tag.position + tag.length;
  }
  without_tags.append(normalized, copied);
  // Without a tagger, only tags are counted.
  if (tagger == nullptr) return;

  const std::vector<CompoundNode> nodes =
      ParseCompoundNodes(*tagger, WideToUtf8(without_tags), PronounRule::kExcluded);
  ForEveryStartCompound(
      nodes,
      [&](std::u16string& compound, std::u16string_view separator, const CompoundNode& node,
          bool /*first*/) {
        compound += separator;
        compound += *node.piece;
        // Once the compound grows past longest_word, the callback returns false without counting
        // it.
        if (IsLongerThan(compound.size(), request_.longest_word)) return false;
        // A compound of a single Japanese character is not counted, but it is still extended by
        // the next piece.
        if (!IsSingleJapaneseChar(compound)) Count(compound);
        return true;
      },
      [] { return false; });
}

// Always returns true; the word list is empty if Run found nothing to choose.
bool TrendWordsTask::FillResult(TaskResult& result) {
  result.tag = request_.tag;
  result.wordCounts = result_;
  return true;
}

}  // namespace quorvane
