/*
 * Run makes one word-analysis pass per data source over the texts the request's condition selects.
 * For each text, AnalyseText counts hashtags into tags_ and noun chains into nouns_. After all
 * passes the ranked tags, then the frequent nouns not already used as a tag, are appended to
 * result_. FillResult then moves result_ out with the key.
 */
#include "analysis/recent_tags_task.h"

#include <utility>

#include "analysis/hashtag_scanner.h"
#include "analysis/word_analysis_pass.h"
#include "analysis/word_compounds.h"
#include "common/japanese_char_class.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

// The first words of a ranked list, at most `limit` of them.
void AppendFirstWords(const std::vector<WordCount>& ranked, std::int64_t limit,
                      std::vector<std::u16string>& out) {
  // A limit of zero or below appends nothing; the cast keeps the comparison signed.
  for (std::size_t i = 0; i < ranked.size() && static_cast<std::int64_t>(i) < limit; ++i) {
    out.push_back(ranked[i].word);
  }
}

}  // namespace

RecentTagsTask::RecentTagsTask(RecentTagsRequest request)
    : Task(kTaskTypeRecentTags), request_(std::move(request)) {}

void RecentTagsTask::Run(TaskManagerAbstract* core) {
  const std::string statement = SelectTextsWhere(request_.condition);
  for (const DataSource& source : request_.sources) {
    const std::optional<std::int32_t> status = RunWordAnalysisPass(
        *core, *this, source, request_.mecab_folder, statement, TextColumns::kFirstColumn,
        [&](MeCab::Tagger* tagger, std::string& text) { AnalyseText(tagger, text); });
    // Only a pass that reports a status overwrites it, so the last such pass decides.
    if (status) set_status(*status);
  }

  std::vector<WordCount> frequent_nouns;
  for (WordCount& noun : RankByCount(nouns_)) {
    // The noun is looked up with '#' put in front, so みかん drops when #みかん was counted as a tag.
    if (noun.count >= kMinRecentNounCount && !tags_.Contains(u"#" + noun.word)) {
      frequent_nouns.push_back(std::move(noun));
    }
  }
  AppendFirstWords(RankByCount(tags_), request_.most_first, result_);
  AppendFirstWords(frequent_nouns, request_.most_second, result_);
}

void RecentTagsTask::AnalyseText(MeCab::Tagger* tagger, std::string& text) {
  for (const PlacedWord& tag : TakeStoredTextHashtags(text, request_.longest_word)) {
    // Tags are counted even without a tagger; only the noun step below needs one.
    ++tags_.At(tag.word, 0);
  }
  if (tagger == nullptr) return;
  ForEachChainCompound(
      ParseCompoundNodes(*tagger, text, PronounRule::kExcluded),
      [&](const std::u16string& candidate) {
        // One-unit candidates and those past longest_word end the chain without being taken.
        if (candidate.size() <= 1 || IsLongerThan(candidate.size(), request_.longest_word)) {
          return ChainStep::kEnd;
        }
        // A Latin word stands alone: Visual Studio is two words here.
        return IsAsciiLetters(candidate) ? ChainStep::kTakeAndEnd : ChainStep::kTake;
      },
      [&](const std::u16string& chain, std::uint64_t /*position*/) { ++nouns_.At(chain, 0); });
}

bool RecentTagsTask::FillResult(TaskResult& result) {
  result.guid = request_.key;
  result.resultTexts = std::move(result_);
  return true;
}

}  // namespace quorvane
