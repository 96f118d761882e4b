// The word graph (task type 17) of the entries the page's condition selects:
// hashtags and noun compounds as nodes, linked when they occur in the same
// entry, with a distance in bytes of the entry text. Without a centre word
// every word is linked to every other word of its entry with the smallest
// distance seen; with one, only entries holding it are read, and the words
// near its occurrences are linked to it with their distances summed.
#ifndef VELMORA_ANALYSIS_WORD_GRAPH_TASK_H_
#define VELMORA_ANALYSIS_WORD_GRAPH_TASK_H_

#include <string>
#include <vector>

#include "analysis/hashtag_scanner.h"
#include "analysis/word_graph.h"
#include "core/task.h"
#include "core/task_requests.h"

namespace MeCab {
class Tagger;
}

namespace quorvane {

class WordGraphTask : public Task {
 public:
  explicit WordGraphTask(WordGraphRequest request);

  void Run(TaskManagerAbstract* core) override;

  // "guid" (the key) and the nodes; moved out.
  bool FillResult(TaskResult& result) override;

  TaskKey Key() const override { return {.text = request_.key}; }

  const std::vector<WordGraphNode>& nodes() const { return nodes_; }

  // The words of a stored row with their byte positions: its tags (masked in
  // `text`; with a centre word, "#" + centre is left in place), then, with a
  // tagger, its chain compounds.
  std::vector<PlacedWord> RowWordsOf(MeCab::Tagger* tagger, std::string& text) const;

 private:
  void AnalyseText(MeCab::Tagger* tagger, std::string& text);

  const WordGraphRequest request_;
  const std::string centre_;  // the centre word in UTF-8
  WordGraph graph_;
  std::vector<WordGraphNode> nodes_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_WORD_GRAPH_TASK_H_
