// Trend words (task type 16): the hashtags and noun compounds that dominate
// the entries the page's statement selects, counted at every occurrence; the
// frequent ones are kept, near-duplicates dropped, and the chosen words are
// listed in the order in which they first appeared.
#ifndef VELMORA_ANALYSIS_TREND_WORDS_TASK_H_
#define VELMORA_ANALYSIS_TREND_WORDS_TASK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/insertion_ordered_map.h"
#include "common/word_count.h"
#include "core/task.h"
#include "core/task_requests.h"

namespace MeCab {
class Tagger;
}

namespace quorvane {

// At most this many words enter the ranking.
inline constexpr std::size_t kMaxTrendCandidates = 10000;

struct TrendStat {
  // Number of first appearance within its diary's pass: it restarts at 0 in
  // each pass, so words of later diaries interleave with the first's.
  std::uint64_t order = 0;
  std::uint64_t count = 0;
};
using TrendCounts = InsertionOrderedMap<TrendStat>;

// The chosen words from the counts: count at least `smallest_count` (compared
// unsigned), no single Japanese character, no hiragana or Latin word of at
// most two characters; ranked by count, then longer first, then first seen;
// words containing or contained in a word chosen before dropped; at most
// `most_words`; listed by first appearance.
std::vector<WordCount> SelectTrendWords(const TrendCounts& counts, std::int64_t smallest_count,
                                        std::int64_t most_words);

class TrendWordsTask : public Task {
 public:
  explicit TrendWordsTask(TrendWordsRequest request);

  void Run(TaskManagerAbstract* core) override;

  // "tag" (the page's, unchanged) and the chosen words with their counts.
  bool FillResult(TaskResult& result) override;

  const std::vector<WordCount>& result_words() const { return result_; }

 private:
  void AnalyseText(MeCab::Tagger* tagger, const std::string& text);
  void Count(const std::u16string& word);

  const TrendWordsRequest request_;
  TrendCounts counts_;
  std::uint64_t next_order_ = 0;
  std::vector<WordCount> result_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_TREND_WORDS_TASK_H_
