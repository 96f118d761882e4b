// Recent tags (task type 18): tags to propose to the user. The hashtags of
// the entries the page's condition selects, most frequent first, then the
// noun compounds of those entries that occur at least twice and are not
// already used as a tag. Texts are read as stored; the tags are masked before
// the nouns are read, so they are not counted twice.
#ifndef VELMORA_ANALYSIS_RECENT_TAGS_TASK_H_
#define VELMORA_ANALYSIS_RECENT_TAGS_TASK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/counted_words.h"
#include "core/task.h"
#include "core/task_requests.h"

namespace MeCab {
class Tagger;
}

namespace quorvane {

// A noun found fewer times is not proposed.
inline constexpr std::uint64_t kMinRecentNounCount = 2;

class RecentTagsTask : public Task {
 public:
  explicit RecentTagsTask(RecentTagsRequest request);

  void Run(TaskManagerAbstract* core) override;

  // "guid" (the key) and the words, tags first; moved out.
  bool FillResult(TaskResult& result) override;

  TaskKey Key() const override { return {.text = request_.key}; }

  const std::vector<std::u16string>& result_words() const { return result_; }

 private:
  void AnalyseText(MeCab::Tagger* tagger, std::string& text);

  const RecentTagsRequest request_;
  WordCounts tags_;
  WordCounts nouns_;
  std::vector<std::u16string> result_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_RECENT_TAGS_TASK_H_
