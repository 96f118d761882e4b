/*
 * Builds a profile of one open diary as a JSON tree for the page. Run checks that the diary is
 * open and prepares the tagger arguments. Then, under a transaction on that diary, it creates the
 * tagger, begins a read, and calls BuildProfile with a scope that carries the connection and a
 * cancel check. BuildProfile asks each profile statistic function for its figure and stores it
 * under a fixed key, with a page cache alive only around the build. A cancel or a failed argument
 * build before the transaction leaves the status unset and the profile null, so FillResult then
 * reports no JSON.
 */
#include "analysis/user_profile_task.h"

#include <time.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/mecab_tagger.h"
#include "analysis/profile_content_statistics.h"
#include "analysis/profile_date_statistics.h"
#include "analysis/profile_page_cache.h"
#include "analysis/profile_rows.h"
#include "common/text_conversion.h"
#include "core/sql_transaction.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

// Each 64-bit counter passes through Low32 before it enters the list.
ValueTree IntList(const std::vector<std::uint64_t>& counters) {
  ValueTree list = ValueTree::array();
  for (std::uint64_t counter : counters) list.push_back(Low32(counter));
  return list;
}

// Up to ten {name_key: text, "count": n} objects in ranking order.
ValueTree RankedList(const std::vector<WordCount>& ranked, const char* name_key) {
  ValueTree list = ValueTree::array();
  for (const WordCount& entry : ranked) {
    list.push_back({{name_key, WideToUtf8(entry.word)}, {"count", Low32(entry.count)}});
  }
  return list;
}

}  // namespace

// Returns an empty string when localtime_r fails; the 32-byte buffer holds the 19 characters of a
// four-digit-year timestamp and its terminator.
std::string SystemLocalNow() {
  const time_t now = time(nullptr);
  struct tm local {};
  char text[32] = {};
  if (localtime_r(&now, &local) == nullptr) return {};
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

UserProfileTask::UserProfileTask(UserProfileRequest request, LocalNowSource now)
    : Task(kTaskTypeUserProfile), request_(std::move(request)), now_(std::move(now)) {
  // Profile tasks are marked as priority tasks on creation.
  set_priority(true);
}

UserProfileTask::~UserProfileTask() = default;

void UserProfileTask::Run(TaskManagerAbstract* core) {
  // An unopened diary ends the task with kProfileNotOpen before any tagger work starts.
  if (core->GetDatabase(request_.path) == nullptr) {
    set_status(kProfileNotOpen);
    return;
  }
  if (core->IsCancelRequested(this)) return;
  const std::optional<std::vector<std::string>> arguments =
      MecabTaggerArguments(request_.mecab_folder);
  // Missing tagger arguments or a cancel both return without setting a status.
  if (!arguments || core->IsCancelRequested(this)) return;

  // Looked up again under the database mutex: the page's thread may have
  // closed the diary since.
  SqlTransaction transaction(*core, request_.path);
  if (!transaction.is_open()) {
    set_status(kProfileNotOpen);
    return;
  }
  // Declared after the transaction, so deleted before the mutex is released.
  const MecabTagger tagger = CreateMecabTaggerWith(*arguments);
  // If Begin fails, kProfileFailed is set, and the tagger and transaction are destroyed in reverse
  // order on return.
  if (!transaction.Begin()) {
    set_status(kProfileFailed);
    return;
  }
  // The cancel check captures this and core, so it is only valid while Run is running, and
  // statistic functions can poll it through the scope.
  const ProfileScope scope{transaction.db(),
                           [this, core] { return core->IsCancelRequested(this); }};
  {
    // The braces limit the cache's life, so it is destroyed before Commit runs.
    const ProfilePageCache cache(transaction.db());
    // Stored as a shared pointer to const, so FillResult hands out the same tree by sharing the
    // pointer.
    profile_ = std::make_shared<const ValueTree>(BuildProfile(scope, tagger.get()));
  }
  // A read transaction: whether the commit succeeds changes nothing read.
  transaction.Commit();
  set_status(0);
}

ValueTree UserProfileTask::BuildProfile(const ProfileScope& scope, MeCab::Tagger* tagger) const {
  ValueTree profile = ValueTree::object();
  profile["firstDiaryDate"] = FirstDate(scope);
  profile["lastDiaryDate"] = LastDate(scope);
  profile["dateCount"] = CountDates(scope);
  profile["articleCount"] = CountArticles(scope);
  const BusiestDay busiest = MostWrittenDate(scope);
  profile["mostWrittenDate"] = busiest.day;
  profile["mostWrittenCount"] = busiest.count;
  profile["mostContinuousWritten"] = LongestSameDateRun(scope);
  // LongestBlank is the only statistic given the current time, which is read once from now_.
  profile["mostLongestBlank"] = LongestBlank(scope, now_());
  profile["articleCountByHour"] = IntList(CountByHour(scope));
  profile["articleCountByMonth"] = IntList(CountByMonth(scope));
  profile["articleCountByWeek"] = IntList(CountByWeekday(scope));
  profile["averageArticleLength"] = Low32(AverageLength(scope));

  const LineStatistics lines = CountLines(scope);
  profile["lineCount"] = Low32(lines.total);
  // lineMin is -1 when the line statistics hold no fewest count; otherwise it is that count passed
  // through Low32.
  profile["lineMin"] = lines.fewest ? Low32(*lines.fewest) : -1;
  profile["lineMinDate"] = lines.fewest_date;
  profile["lineMax"] = Low32(lines.most);
  profile["lineMaxDate"] = lines.most_date;
  const ArticleLength shortest = ShortestArticle(scope);
  profile["shortestArticleLength"] = shortest.length;
  profile["shortestArticleDate"] = shortest.date;
  const ArticleLength longest = LongestArticle(scope);
  profile["longestArticleLength"] = longest.length;
  profile["longestArticleDate"] = longest.date;

  const FileReferences images = CountFileReferences(scope, FileColumn::kImage);
  profile["imageTypeCount"] = Low32(images.distinct);
  profile["imageCount"] = Low32(images.references);
  const FileReferences attachments = CountFileReferences(scope, FileColumn::kAttach);
  profile["attachTypeCount"] = Low32(attachments.distinct);
  profile["attachCount"] = Low32(attachments.references);
  profile["svgCount"] = CountDrawings(scope);

  // The word ranking is the only statistic that uses the tagger.
  profile["highFrequencyWords"] = RankedList(CountWords(scope, tagger), "word");
  const CharacterClasses characters = CountCharacterClasses(scope);
  profile["wordCount"] = Low32(characters.all);
  profile["alphabetCount"] = Low32(characters.ascii_letters);
  profile["hiraganaCount"] = Low32(characters.hiragana);
  profile["katakanaCount"] = Low32(characters.katakana);
  profile["kanjiCount"] = Low32(characters.kanji);
  const RankedTexts tags = CountTags(scope);
  profile["tagCount"] = Low32(tags.total);
  profile["highFrequencyTag"] = RankedList(tags.top, "tagName");
  const EmbedCounts embeds = CountEmbeds(scope);
  profile["embedCount"] = Low32(embeds.elements);
  profile["embedTypeCount"] = Low32(embeds.distinct);
  const RankedTexts properties = CountProperties(scope);
  profile["propertyCount"] = Low32(properties.total);
  profile["propertyTypeCount"] = Low32(properties.distinct);
  profile["highFrequencyProperty"] = RankedList(properties.top, "propertyName");
  const RankedTexts emoji = CountEmoji(scope, request_.emoji);
  profile["emojiCount"] = Low32(emoji.total);
  profile["emojiTypeCount"] = Low32(emoji.distinct);
  profile["highFrequencyEmoji"] = RankedList(emoji.top, "emoji");
  // Computed in 64 bits (a counter may be near its limit), then cut.
  profile["otherCount"] = Low32(characters.other - emoji.total);
  return profile;
}

// hasJson is false, and json is null, when Run ended before a profile was built.
bool UserProfileTask::FillResult(TaskResult& result) {
  result.hasJson = profile_ != nullptr;
  result.json = profile_;
  return true;
}

}  // namespace quorvane
