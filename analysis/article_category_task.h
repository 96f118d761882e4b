// The topics of one diary entry in the light of the whole diary (task type
// 26): the nouns of the chosen entry are the keywords; every entry of every
// given diary is tagged and each noun weighted by how close it stands to a
// keyword occurrence; the strongly weighted nouns go through the category
// analysis, and the ten most frequent category names are the result.
#ifndef VELMORA_ANALYSIS_ARTICLE_CATEGORY_TASK_H_
#define VELMORA_ANALYSIS_ARTICLE_CATEGORY_TASK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/insertion_ordered_map.h"
#include "core/task.h"
#include "core/task_requests.h"

struct sqlite3;

namespace MeCab {
class Tagger;
}

namespace quorvane {

// Weights in single precision, the threshold compared as a float.
using CategoryWeights = InsertionOrderedMap<float>;
inline constexpr float kCandidateWeight = 0.6f;
inline constexpr std::uint64_t kMaxKeywordDistance = 100;
inline constexpr std::size_t kMaxCandidates = 100;
inline constexpr std::size_t kMaxArticleCategories = 10;
// Keyword compounds longer than this many UTF-16 units are not formed.
inline constexpr std::size_t kMaxCompoundLength = 16;

struct NounDistance {
  std::u16string noun;
  // To the nearest keyword occurrence in the list; UINT64_MAX when the list
  // holds no keyword.
  std::uint64_t distance = 0;

  bool operator==(const NounDistance&) const = default;
};

// The nouns of one entry that can carry weight, in text order: base forms
// of nouns other than pronouns, single kana and Latin words of one or two
// letters left out.
std::vector<std::u16string> WeightedNounsOf(MeCab::Tagger& tagger, const std::string& text);

// Every noun of the list with its distance in places to the nearest noun
// that is one of the keywords (0 for a keyword itself).
std::vector<NounDistance> NounDistances(const std::vector<std::u16string>& nouns,
                                        const std::vector<std::u16string>& keywords);

// Adds 1 / (distance + 1) to the weight of each noun no farther than
// kMaxKeywordDistance from a keyword.
void AddProximityWeights(const std::vector<NounDistance>& distances, CategoryWeights& weights);

// The nouns of the candidate list: weight at least kCandidateWeight, heaviest
// first (equal weights in insertion order), at most kMaxCandidates.
std::vector<std::u16string> CandidateNouns(const CategoryWeights& weights);

class ArticleCategoryTask : public Task {
 public:
  explicit ArticleCategoryTask(GetArticleCategoryRequest request);

  // Status: that of the last diary's pass: 0; 2 when its diary is not open;
  // 110 when a statement failed. The status does not reach the page.
  void Run(TaskManagerAbstract* core) override;

  // "guid", "userName", "popupGuid" and the category names.
  bool FillResult(TaskResult& result) override;

  // The popup key.
  TaskKey Key() const override { return {.text = request_.key}; }

  const std::vector<std::u16string>& categories() const { return categories_; }

  // The keyword compounds of the entry `guid` of the open diary `db` (the
  // caller holds the database mutex): every run of consecutive nouns gives
  // each of its sub-runs that fits kMaxCompoundLength, single kana left out.
  // 87 without a connection or tagger, else 0.
  int ExtractEntryNouns(TaskManagerAbstract& core, sqlite3* db, MeCab::Tagger* tagger,
                        std::vector<std::u16string>& keywords);

 private:
  // One diary's pass over every entry, adding to `weights`.
  void ComputeCategoryWeights(TaskManagerAbstract& core, const DataSource& source,
                              CategoryWeights& weights);

  const GetArticleCategoryRequest request_;
  std::vector<std::u16string> categories_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_ARTICLE_CATEGORY_TASK_H_
