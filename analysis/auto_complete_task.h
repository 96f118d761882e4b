// Auto-complete (task type 13): nouns and noun compounds of the user's own
// entries whose base form, reading or pronunciation begins with what the
// user is typing, most frequent first. Prefix and words are compared in a
// reading form that ignores case, width, hiragana against katakana and small
// against large kana, so a prefix typed in kana finds words written in kanji.
#ifndef VELMORA_ANALYSIS_AUTO_COMPLETE_TASK_H_
#define VELMORA_ANALYSIS_AUTO_COMPLETE_TASK_H_

#include <string>
#include <string_view>
#include <vector>

#include "analysis/counted_words.h"
#include "core/task.h"
#include "core/task_requests.h"

namespace MeCab {
class Tagger;
}

namespace quorvane {

// Lower case, full-width katakana, hiragana made katakana, small kana made
// large (and the other reading equivalences).
std::u16string ReadingForm(std::u16string_view text);

class AutoCompleteTask : public Task {
 public:
  explicit AutoCompleteTask(AutoCompleteRequest request);

  // An empty prefix reads nothing. Status as the other word analyses.
  void Run(TaskManagerAbstract* core) override;

  // The most frequent candidates, at most the result limit; moved out.
  bool FillResult(TaskResult& result) override;

  // The counted candidates, most frequent first (after Run).
  const std::vector<WordCount>& ranked() const { return ranked_; }

 private:
  void AnalyseText(TaskManagerAbstract& core, MeCab::Tagger* tagger, const std::string& text);

  const AutoCompleteRequest request_;
  std::u16string prefix_;  // in reading form
  WordCounts counts_;
  std::vector<WordCount> ranked_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_AUTO_COMPLETE_TASK_H_
