/*
 * Counts auto-complete candidates. Run turns the typed prefix into reading form. Then, for each
 * source, RunWordAnalysisPass hands every entry text to AnalyseText, which walks noun compounds
 * from every start node and counts each compound whose reading begins with the prefix. The counts
 * are ranked once all sources are read, and FillResult moves out the top ones.
 */
#include "analysis/auto_complete_task.h"

#include <algorithm>
#include <utility>

#include "analysis/mecab_node.h"
#include "analysis/tagging_normalize.h"
#include "analysis/word_analysis_pass.h"
#include "analysis/word_compounds.h"
#include "common/case_fold.h"
#include "common/japanese_normalize.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"

namespace quorvane {

std::u16string ReadingForm(std::u16string_view text) {
  // Case and width go first, so half-width kana are already full-width katakana when hiragana are
  // mapped onto them.
  std::u16string form = HalfToFullKatakana(ToLowerW(text));
  HiraganaToKatakana(form);
  return KatakanaReadingNormalize(form);
}

AutoCompleteTask::AutoCompleteTask(AutoCompleteRequest request)
    : Task(kTaskTypeAutoComplete), request_(std::move(request)) {}

void AutoCompleteTask::Run(TaskManagerAbstract* core) {
  // An empty prefix returns before any pass, so the status keeps its initial value even for a
  // diary that is not open.
  if (request_.text.empty()) return;
  prefix_ = ReadingForm(Utf8ToWide(request_.text));
  for (const DataSource& source : request_.sources) {
    const std::optional<std::int32_t> status = RunWordAnalysisPass(
        *core, *this, source, request_.mecab_folder, request_.statement, TextColumns::kNamedText,
        [&](MeCab::Tagger* tagger, std::string& text) { AnalyseText(*core, tagger, text); });
    // A pass that returns no status leaves the previous one in place.
    if (status) set_status(*status);
  }
  ranked_ = RankByCount(counts_);
}

void AutoCompleteTask::AnalyseText(TaskManagerAbstract& core, MeCab::Tagger* tagger,
                                   const std::string& text) {
  if (tagger == nullptr) return;
  const std::vector<CompoundNode> nodes = ParseCompoundNodes(
      *tagger, WideToUtf8(NormalizeForTagging(Utf8ToWide(text))), PronounRule::kIncluded);
  // The reading of the compound so far: of each noun, the field that matched
  // the prefix, or its last field.
  std::u16string reading;
  ForEveryStartCompound(
      nodes,
      [&](std::u16string& word, std::u16string_view separator, const CompoundNode& node,
          bool first) {
        if (first) reading.clear();
        const std::u16string& piece = *node.piece;
        // The separator does not count against the limit.
        if (IsLongerThan(word.size() + piece.size(), request_.longest_completion)) return false;
        const FeatureFields fields(node.feature);
        std::u16string tested;
        // The base form, the reading, the pronunciation and any further field.
        for (std::size_t field = kBaseFormField; field < fields.size(); ++field) {
          tested = ReadingForm(reading + fields.Wide(field));
          // A reading equal to the prefix adds nothing, so a word the user has typed out in full
          // is not offered again.
          if (StartsWithW(tested, prefix_) && tested != prefix_) {
            std::u16string candidate = word;
            candidate += separator;
            candidate += piece;
            ++counts_.At(candidate, 0);
            break;
          }
        }
        reading = std::move(tested);
        word += separator;
        word += piece;
        return true;
      },
      [&] { return core.IsCancelRequested(this); });
}

bool AutoCompleteTask::FillResult(TaskResult& result) {
  // A negative limit is clamped to 0, which gives an empty result.
  const std::int64_t limit = std::max<std::int64_t>(request_.most_candidates, 0);
  for (WordCount& word : ranked_) {
    if (static_cast<std::int64_t>(result.resultWords.size()) >= limit) break;
    result.resultWords.push_back(std::move(word.word));
  }
  // ranked_ is cleared after its words were moved out, so a second call returns nothing.
  ranked_.clear();
  return true;
}

}  // namespace quorvane
