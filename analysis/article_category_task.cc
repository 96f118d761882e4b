/*
 * Finds the topics of one diary entry. ExtractEntryNouns turns the chosen entry's runs of nouns
 * into keyword compounds. ComputeCategoryWeights then tags every entry of the diary and, through
 * NounDistances and AddProximityWeights, adds to one weight table shared by all sources. Run makes
 * one such pass per source, sends each noun that CandidateNouns accepts to the core's category
 * analysis, and counts the names it returns. Each pass overwrites the status, so the last diary
 * decides it.
 */
#include "analysis/article_category_task.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

#include "analysis/mecab_node.h"
#include "analysis/mecab_tagger.h"
#include "common/japanese_char_class.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kSelectEntryText("SELECT text FROM logs WHERE guid=?;");
constexpr StoredLiteral kSelectAllTexts("SELECT text FROM logs;");
constexpr StoredLiteral kBegin("BEGIN TRANSACTION");
constexpr StoredLiteral kCommit("COMMIT TRANSACTION");
constexpr StoredLiteral kRollback("ROLLBACK TRANSACTION");

constexpr std::int32_t kStatusNotOpen = 2;
constexpr std::int32_t kStatusInvalidParameter = 87;
constexpr std::int32_t kStatusStatementFailed = 110;

// The base form of a noun node, or nothing.
std::optional<std::u16string> NounBaseForm(const FeatureFields& fields) {
  // Short feature lists are rejected first, and || stops at the first true test, so the
  // part-of-speech and base-form fields are only read when they exist.
  if (fields.size() < kFieldsWithBaseForm || !fields.Is(kPartOfSpeechField, kNoun) ||
      fields.Is(kBaseFormField, kEmptyField)) {
    return std::nullopt;
  }
  return fields.Wide(kBaseFormField);
}

// Ends the transaction on every way out, as a failed COMMIT leaves it open.
void CommitOrRollBack(sqlite3* db) {
  // sqlite3_get_autocommit returns 0 while a transaction is still open. The rollback therefore
  // runs only when COMMIT failed and left one behind; a successful commit skips it.
  if (!ExecSql(db, DecodeLiteral(kCommit)) && sqlite3_get_autocommit(db) == 0) {
    ExecSql(db, DecodeLiteral(kRollback));
  }
}

}  // namespace

std::vector<std::u16string> WeightedNounsOf(MeCab::Tagger& tagger, const std::string& text) {
  std::vector<std::u16string> nouns;
  ForEachNode(tagger, text, [&](const MeCab::Node& node) {
    if (IsBoundaryNode(node)) return true;
    const FeatureFields fields(node);
    if (fields.Is(kSubclassField, kPronoun)) return true;
    std::optional<std::u16string> noun = NounBaseForm(fields);
    if (!noun || IsSingleKanaWord(*noun)) return true;
    // Two-letter Latin words are mostly abbreviations and particles.
    if (IsAsciiLetters(*noun) && noun->size() <= 2) return true;
    nouns.push_back(std::move(*noun));
    return true;
  });
  return nouns;
}

std::vector<NounDistance> NounDistances(const std::vector<std::u16string>& nouns,
                                        const std::vector<std::u16string>& keywords) {
  const std::unordered_set<std::u16string> keyword_set(keywords.begin(), keywords.end());
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < nouns.size(); ++i) {
    if (keyword_set.count(nouns[i]) != 0) positions.push_back(i);
  }
  std::vector<NounDistance> distances;
  distances.reserve(nouns.size());
  for (std::size_t j = 0; j < nouns.size(); ++j) {
    std::uint64_t distance = std::numeric_limits<std::uint64_t>::max();
    // The nearest keyword is either the first one at or after j or the one just before it.
    // Example: nouns a k b c d k e with keyword k give positions {1, 5}. For j = 3, lower_bound
    // finds 5 (distance 2) and the previous one is 1 (distance 2), so 2. With no positions, both
    // tests fail and the distance stays UINT64_MAX.
    auto next = std::lower_bound(positions.begin(), positions.end(), j);
    if (next != positions.end()) distance = *next - j;
    if (next != positions.begin()) distance = std::min<std::uint64_t>(distance, j - *(next - 1));
    distances.push_back({nouns[j], distance});
  }
  return distances;
}

void AddProximityWeights(const std::vector<NounDistance>& distances, CategoryWeights& weights) {
  for (const NounDistance& entry : distances) {
    // This test also keeps UINT64_MAX away from the + 1 below, where it would wrap to 0 and give
    // weight 1. Nouns farther away than 100 are never inserted, so their weight reads as absent.
    if (entry.distance > kMaxKeywordDistance) continue;
    // At(noun, 0.0f) inserts a zero weight the first time a noun is seen. The map's insertion
    // order is therefore the order in which nouns were first found close to a keyword.
    weights.At(entry.noun, 0.0f) += 1.0f / static_cast<float>(entry.distance + 1);
  }
}

std::vector<std::u16string> CandidateNouns(const CategoryWeights& weights) {
  std::vector<std::pair<std::u16string, float>> candidates;
  for (const auto& [noun, weight] : weights.entries()) {
    if (weight >= kCandidateWeight) candidates.emplace_back(noun, weight);
  }
  // stable_sort keeps nouns of equal weight in insertion order, so the cut to kMaxCandidates gives
  // the same nouns each time for one input.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (candidates.size() > kMaxCandidates) candidates.resize(kMaxCandidates);
  std::vector<std::u16string> nouns;
  nouns.reserve(candidates.size());
  for (auto& candidate : candidates) nouns.push_back(std::move(candidate.first));
  return nouns;
}

ArticleCategoryTask::ArticleCategoryTask(GetArticleCategoryRequest request)
    : Task(kTaskTypeGetArticleCategory), request_(std::move(request)) {}

void ArticleCategoryTask::Run(TaskManagerAbstract* core) {
  CategoryWeights weights;
  for (const DataSource& source : request_.sources) ComputeCategoryWeights(*core, source, weights);

  InsertionOrderedMap<std::uint64_t> counts;
  std::vector<std::u16string> categories;
  for (const std::u16string& noun : CandidateNouns(weights)) {
    if (core->IsCancelRequested(this)) return;  // a cancelled task is never popped
    core->GetCategory(categories, noun, this, /*hold_database_lock=*/true);
    for (const std::u16string& name : categories) {
      if (!name.empty()) ++counts.At(name, 0);
    }
  }
  std::vector<std::pair<std::u16string, std::uint64_t>> sorted = counts.Take();
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  for (std::size_t i = 0; i < sorted.size() && i < kMaxArticleCategories; ++i) {
    categories_.push_back(std::move(sorted[i].first));
  }
}

void ArticleCategoryTask::ComputeCategoryWeights(TaskManagerAbstract& core,
                                                 const DataSource& source,
                                                 CategoryWeights& weights) {
  if (core.GetDatabase(source.file) == nullptr) {
    set_status(kStatusNotOpen);
    return;
  }
  if (core.IsCancelRequested(this)) return;
  const std::optional<std::vector<std::string>> arguments =
      MecabTaggerArguments(request_.mecab_folder);
  if (!arguments) return;  // no analyser: nothing added, status kept
  if (core.IsCancelRequested(this)) return;

  // The connection is looked up again under the database mutex: the page's
  // thread may have closed it since.
  SqlTransaction transaction(core, source.file);
  if (!transaction.is_open()) {
    set_status(kStatusNotOpen);
    return;
  }
  // Declared after the transaction, so deleted before the mutex is released.
  const MecabTagger tagger = CreateMecabTaggerWith(*arguments);
  std::vector<std::u16string> keywords;
  // The entry is read in its own short BEGIN/COMMIT before the full pass. Its return value is not
  // used, so a missing tagger just leaves `keywords` empty and the pass ends with status 0.
  ExtractEntryNouns(core, transaction.db(), tagger.get(), keywords);

  int pass_result = SQLITE_OK;
  // With no keywords, every distance would be UINT64_MAX and no noun could gain weight. The scan
  // is skipped and the status becomes 0.
  if (!keywords.empty()) {
    if (!transaction.Begin()) {
      pass_result = sqlite3_errcode(transaction.db());
      // A failed BEGIN may leave no error code set, so SQLITE_ERROR is used to make sure the
      // status becomes 110.
      if (pass_result == SQLITE_OK) pass_result = SQLITE_ERROR;
    } else {
      {
        SqlStatement select(transaction.db(), DecodeLiteral(kSelectAllTexts));
        pass_result = select.compile_result();
        if (select.ok() && !core.IsCancelRequested(this)) {
          int code;
          while ((code = select.StepRetryingBusy()) == SQLITE_ROW) {
            std::optional<std::string_view> text = ColumnText(select.get(), 0);
            if (text && tagger) {
              AddProximityWeights(
                  NounDistances(WeightedNounsOf(*tagger, std::string(*text)), keywords), weights);
            }
            if (core.IsCancelRequested(this)) break;
          }
          // Breaking out on cancel leaves code at SQLITE_ROW, which is not OK, so a cancelled scan
          // reports status 110. A clean end with SQLITE_DONE gives OK.
          pass_result = code == SQLITE_DONE ? SQLITE_OK : code;
        }
      }
      // The inner scope ends the statement before COMMIT. A failed commit turns an otherwise clean
      // pass into 110 but keeps any earlier error code.
      if (!transaction.Commit() && pass_result == SQLITE_OK) pass_result = SQLITE_ERROR;
    }
  }
  set_status(pass_result != SQLITE_OK ? kStatusStatementFailed : 0);
}

int ArticleCategoryTask::ExtractEntryNouns(TaskManagerAbstract& core, sqlite3* db,
                                           MeCab::Tagger* tagger,
                                           std::vector<std::u16string>& keywords) {
  if (db == nullptr || tagger == nullptr) return kStatusInvalidParameter;
  if (!ExecSql(db, DecodeLiteral(kBegin))) return 0;
  std::string text;
  bool found = false;
  {
    SqlStatement select(db, DecodeLiteral(kSelectEntryText));
    if (select.BindText(1, WideToUtf8(request_.guid)) && select.StepRetryingBusy() == SQLITE_ROW) {
      if (std::optional<std::string_view> column = ColumnText(select.get(), 0)) {
        text = *column;
        found = true;
      }
    }
  }
  // The short read transaction is ended before tagging, so it is not kept open while MeCab runs.
  // The tests check that autocommit is back on afterwards.
  CommitOrRollBack(db);
  if (!found) return 0;

  // The base form of each node, or nothing where the node is no noun.
  std::vector<std::optional<std::u16string>> bases;
  ForEachNode(*tagger, text, [&](const MeCab::Node& node) {
    bases.push_back(NounBaseForm(FeatureFields(node)));
    return true;
  });
  // Each start index grows a compound one noun at a time until it meets a non-noun or the 16-unit
  // limit. Four nouns of five units each give, from the first start, 5, 10 and 15 units, and stop
  // before 20. Duplicate compounds are kept; NounDistances folds them into a set.
  for (std::size_t start = 0; start < bases.size(); ++start) {
    std::u16string prefix;
    for (std::size_t k = start; k < bases.size(); ++k) {
      if (core.IsCancelRequested(this)) return 0;
      const std::optional<std::u16string>& base = bases[k];
      if (!base || prefix.size() + base->size() > kMaxCompoundLength) break;
      prefix += *base;
      if (!IsSingleKanaWord(prefix)) keywords.push_back(prefix);
    }
  }
  return 0;
}

bool ArticleCategoryTask::FillResult(TaskResult& result) {
  result.guid = request_.guid;
  result.userName = request_.user_name;
  result.popupGuid = request_.key;
  result.resultTexts = categories_;
  return true;
}

}  // namespace quorvane
