/*
 * Runs the word-graph task: for each data source, it runs a word analysis pass over the texts that
 * the request's condition selects. Each text becomes placed words, its hashtags followed by its
 * chain compounds. These go either to the all-pairs builder or, with a centre word, to the builder
 * around that centre. After every source has run, SelectGraphNodes ranks the accumulated graph
 * into nodes_, and FillResult moves those nodes out. The centre is kept in UTF-8 because it is
 * matched against the UTF-8 entry text.
 */
#include "analysis/word_graph_task.h"

#include <utility>

#include "analysis/word_analysis_pass.h"
#include "analysis/word_compounds.h"
#include "common/text_conversion.h"
#include "core/task_result.h"

namespace quorvane {

WordGraphTask::WordGraphTask(WordGraphRequest request)
    : Task(kTaskTypeWordGraph), request_(std::move(request)), centre_(WideToUtf8(request_.text)) {}

void WordGraphTask::Run(TaskManagerAbstract* core) {
  // The statement is built once and reused for every source.
  const std::string statement = SelectTextsWhere(request_.condition);
  for (const DataSource& source : request_.sources) {
    const std::optional<std::int32_t> status = RunWordAnalysisPass(
        *core, *this, source, request_.mecab_folder, statement, TextColumns::kFirstColumn,
        [&](MeCab::Tagger* tagger, std::string& text) { AnalyseText(tagger, text); });
    // A source that reports a status replaces any earlier one, so a failing source followed by a
    // good one ends with the good one's status.
    if (status) set_status(*status);
  }
  // most_words is both the per-node link limit and the node limit of the result.
  nodes_ = SelectGraphNodes(graph_, request_.most_words);
}

std::vector<PlacedWord> WordGraphTask::RowWordsOf(MeCab::Tagger* tagger, std::string& text) const {
  // The "#"+centre tag is left unmasked, so a centre inside its own tag still counts as an
  // occurrence.
  const std::string spared = centre_.empty() ? std::string() : "#" + centre_;
  std::vector<PlacedWord> words = TakeStoredTextHashtags(text, request_.longest_word, spared);
  if (tagger == nullptr) return words;
  ForEachChainCompound(
      ParseCompoundNodes(*tagger, text, PronounRule::kExcluded),
      [&](const std::u16string& candidate) {
        // A candidate longer than longest_word ends the chain without it; the chain built so far
        // is still emitted if IsEmittedChain accepts it.
        return IsLongerThan(candidate.size(), request_.longest_word) ? ChainStep::kEnd
                                                                     : ChainStep::kTake;
      },
      [&](const std::u16string& chain, std::uint64_t position) {
        words.push_back({chain, position});
      });
  return words;
}

void WordGraphTask::AnalyseText(MeCab::Tagger* tagger, std::string& text) {
  if (centre_.empty()) {
    PairRowWords(RowWordsOf(tagger, text), request_.most_words, graph_);
    return;
  }
  // This is a cheap substring test on the unmasked text that skips tagging rows without the
  // centre.
  if (text.find(centre_) == std::string::npos) return;
  // RowWordsOf masks the row's tags in text, so it must run before FindOccurrences reads that
  // text.
  const std::vector<PlacedWord> words = RowWordsOf(tagger, text);
  // In the masked text: a centre word inside a masked tag is no occurrence.
  LinkAroundCentre(words, request_.text, FindOccurrences(text, centre_), request_.distance_limit,
                   request_.most_words, graph_);
}

bool WordGraphTask::FillResult(TaskResult& result) {
  result.guid = request_.key;
  // The nodes are moved out, so a second call fills an empty list.
  result.graphNodes = std::move(nodes_);
  return true;
}

}  // namespace quorvane
