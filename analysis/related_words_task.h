// Related words (task type 14): the noun compounds that occur in the same
// entries as a subject. The page selects the entries with its statement and
// names the words to leave out (the subject) with a POSIX pattern; each
// compound is counted once per entry text, and the frequent ones that are not
// parts of one another are the result.
#ifndef VELMORA_ANALYSIS_RELATED_WORDS_TASK_H_
#define VELMORA_ANALYSIS_RELATED_WORDS_TASK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/counted_words.h"
#include "common/regex_matcher.h"
#include "core/task.h"
#include "core/task_requests.h"

namespace MeCab {
class Tagger;
}

namespace quorvane {

// A compound found in fewer entry texts is never related.
inline constexpr std::uint64_t kMinRelatedWordTexts = 3;

class RelatedWordsTask : public Task {
 public:
  explicit RelatedWordsTask(RelatedWordsRequest request);

  // Status: that of the last pass that reached the diary (2 not open, 110 a
  // statement failed, else 0); it does not reach the page.
  void Run(TaskManagerAbstract* core) override;

  // "guid" (the query) and the chosen words; moved out.
  bool FillResult(TaskResult& result) override;

  TaskKey Key() const override { return {.text = request_.query}; }

  // The counted compounds, most frequent first (after Run).
  const std::vector<WordCount>& ranked() const { return ranked_; }

  // Of the first ranked words, as many as the candidate limit (compared
  // unsigned): those counted in at least kMinRelatedWordTexts texts, not a
  // single kana, not Latin of at most two letters, and not containing or
  // contained in a word chosen before.
  std::vector<std::u16string> ResultWords() const;

 private:
  void AnalyseText(TaskManagerAbstract& core, MeCab::Tagger* tagger, const std::string& text);

  const RelatedWordsRequest request_;
  // The page's pattern, compiled once; one that does not compile excludes
  // nothing.
  RegexMatcher exclusion_;
  WordCounts counts_;
  std::vector<WordCount> ranked_;
  std::vector<std::u16string> result_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_RELATED_WORDS_TASK_H_
