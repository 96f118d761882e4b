/*
 * Run compiles the exclusion pattern, then makes one word-analysis pass per source with the page's
 * statement. AnalyseText normalises each text, parses it into compound nodes, and collects that
 * text's distinct compounds before adding one to each count. After the passes counts_ is ranked
 * into ranked_, and ResultWords filters ranked_ into result_. FillResult moves result_ out under
 * the query.
 */
#include "analysis/related_words_task.h"

#include <utility>

#include "analysis/mecab_node.h"
#include "analysis/tagging_normalize.h"
#include "analysis/word_analysis_pass.h"
#include "analysis/word_compounds.h"
#include "common/japanese_char_class.h"
#include "common/text_conversion.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"

namespace quorvane {

RelatedWordsTask::RelatedWordsTask(RelatedWordsRequest request)
    : Task(kTaskTypeRelatedWords), request_(std::move(request)) {}

void RelatedWordsTask::Run(TaskManagerAbstract* core) {
  exclusion_.Compile(request_.text, kRegexExtended);
  for (const DataSource& source : request_.sources) {
    const std::optional<std::int32_t> status = RunWordAnalysisPass(
        *core, *this, source, request_.mecab_folder, request_.statement, TextColumns::kNamedText,
        [&](MeCab::Tagger* tagger, std::string& text) { AnalyseText(*core, tagger, text); });
    if (status) set_status(*status);
  }
  ranked_ = RankByCount(counts_);
  // Chosen here, on the worker, rather than while the page pops the result.
  result_ = ResultWords();
}

void RelatedWordsTask::AnalyseText(TaskManagerAbstract& core, MeCab::Tagger* tagger,
                                   const std::string& text) {
  if (tagger == nullptr) return;
  const std::vector<CompoundNode> nodes = ParseCompoundNodes(
      *tagger, WideToUtf8(NormalizeForTagging(Utf8ToWide(text))), PronounRule::kIncluded);
  // The compounds of this text, each once.
  InsertionOrderedMap<bool> text_words;
  ForEveryStartCompound(
      nodes,
      [&](std::u16string& compound, std::u16string_view separator, const CompoundNode& node,
          bool /*first*/) {
        // Each call extends the current start's compound by the separator and the next piece
        // before testing it.
        compound += separator;
        compound += *node.piece;
        if (IsLongerThan(compound.size(), request_.longest_word)) return false;
        // With these flags ^ and $ never match at the compound's ends, so "^犬" excludes nothing.
        if (exclusion_.Matches(WideToUtf8(compound).c_str(),
                               kRegexNotBeginningOfLine | kRegexNotEndOfLine)) {
          return false;
        }
        // A compound seen before in this text ends its start: its longer
        // forms were counted from the earlier occurrence.
        if (text_words.Contains(compound)) return false;
        text_words.At(compound, true);
        return true;
      },
      [&] { return core.IsCancelRequested(this); });
  // Counting waits until the whole text is parsed, so a compound found ten times in one text adds
  // one.
  for (const auto& [word, unused] : text_words.entries()) {
    if (core.IsCancelRequested(this)) return;  // the result is being discarded
    ++counts_.At(word, 0);
  }
}

std::vector<std::u16string> RelatedWordsTask::ResultWords() const {
  const auto limit = static_cast<std::uint64_t>(request_.most_words);
  std::vector<std::u16string> chosen;
  // The limit counts ranked words examined, not words chosen, so a skipped word still uses a
  // place; -1 cast to unsigned examines every word.
  for (std::uint64_t i = 0; i < ranked_.size() && i < limit; ++i) {
    const WordCount& candidate = ranked_[i];
    if (candidate.count < kMinRelatedWordTexts) continue;
    if (IsSingleKanaWord(candidate.word)) continue;
    if (IsAsciiLetters(candidate.word) && candidate.word.size() <= 2) continue;
    // Earlier choices rank higher, so of 日本語 and 日本 the higher-ranked one is kept.
    if (OverlapsChosenWord(candidate.word, chosen)) continue;
    chosen.push_back(candidate.word);
  }
  return chosen;
}

bool RelatedWordsTask::FillResult(TaskResult& result) {
  result.guid = request_.query;
  result.resultWords = std::move(result_);
  return true;
}

}  // namespace quorvane
