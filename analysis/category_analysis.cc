/*
 * Maps a text to category names. GetCategory tags the text with the MeCab files of the program
 * folder to collect noun base forms. It then reads each noun's category columns from a read-only
 * SQLite database beside the program, holding the core's database lock during the read when asked
 * to. Finally it ranks the first column's names by how often they occur and keeps at most
 * kMaxCategories.
 */
#include "analysis/category_analysis.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "analysis/insertion_ordered_map.h"
#include "analysis/mecab_node.h"
#include "analysis/mecab_tagger.h"
#include "common/exe_folder.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "core/sql_statement.h"
#include "core/task_manager_abstract.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kCategoryDatabase("MeCab/category/category.db");
constexpr StoredLiteral kSelectSmall(
    "SELECT category1_natural, category2_natural, category3_natural FROM small WHERE word=?;");
constexpr StoredLiteral kBegin("BEGIN TRANSACTION");
constexpr StoredLiteral kCommit("COMMIT TRANSACTION");
// The plain file system: the category database is never encrypted.
constexpr StoredLiteral kPlainVfs("unix");
// Read-only readers wait at most this long for a writer outside the program.
constexpr int kBusyTimeoutMs = 1000;

using CategoryLists = std::array<std::vector<std::u16string>, 3>;

// Appends each non-null category column of every row `word` has in `small`.
void LookUpWord(sqlite3_stmt* select, const std::u16string& word, CategoryLists& lists) {
  const std::string key = WideToUtf8(word);
  if (sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
      SQLITE_OK) {
    for (;;) {
      int code = sqlite3_step(select);
      // Each step retries SQLITE_BUSY up to kMaxBusyRetries times. Any code other than a row ends
      // this word's lookup, including SQLITE_DONE or a busy that outlasts the retries.
      for (int retry = 0; code == SQLITE_BUSY && retry < kMaxBusyRetries; ++retry) {
        code = sqlite3_step(select);
      }
      if (code != SQLITE_ROW) break;
      for (int column = 0; column < 3; ++column) {
        if (std::optional<std::string_view> name = ColumnText(select, column)) {
          lists[column].push_back(Utf8ToWide(*name));
        }
      }
    }
  }
  // The reset and the cleared binding make the one prepared statement ready for the next noun;
  // both run even when binding failed.
  sqlite3_reset(select);
  sqlite3_clear_bindings(select);
}

// The category lists of the nouns; empty when the database cannot be read.
CategoryLists ReadCategoryLists(const std::vector<std::u16string>& nouns) {
  CategoryLists lists;
  sqlite3* db = nullptr;
  const std::string path = CategoryDatabasePath();
  const std::string vfs = DecodeLiteral(kPlainVfs);
  // FULLMUTEX lets the connection be used from several threads; READONLY means the lookup can
  // never change the database.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                      vfs.c_str()) == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // One read transaction covers every noun, so all lookups see the same snapshot.
    ExecSql(db, DecodeLiteral(kBegin));
    // One statement serves every noun, reset between them.
    sqlite3_stmt* select = nullptr;
    const std::string sql = DecodeLiteral(kSelectSmall);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) == SQLITE_OK) {
      for (const std::u16string& noun : nouns) LookUpWord(select, noun, lists);
    }
    // sqlite3_finalize accepts a null statement, so this runs whether or not prepare succeeded.
    sqlite3_finalize(select);
    ExecSql(db, DecodeLiteral(kCommit));
  }
  // sqlite3_open_v2 can hand back a connection even when it fails, so it is closed on every path;
  // closing null does nothing.
  sqlite3_close_v2(db);
  return lists;
}

}  // namespace

std::string CategoryDatabasePath() { return GetExeFolder() + DecodeLiteral(kCategoryDatabase); }

std::vector<std::u16string> ExtractNounBaseForms(TaskManagerAbstract& core,
                                                 std::u16string_view text, Task* task) {
  std::vector<std::u16string> nouns;
  MecabTagger tagger = CreateMecabTagger(GetExeFolderA());
  if (!tagger) return nouns;
  ForEachNode(*tagger, WideToUtf8(text), [&](const MeCab::Node& node) {
    const FeatureFields fields(node);
    if (fields.size() < kFieldsWithBaseForm) return true;
    if (fields.Is(kPartOfSpeechField, kNoun) && !fields.Is(kBaseFormField, kEmptyField)) {
      nouns.push_back(fields.Wide(kBaseFormField));
    }
    // Returning false on cancel stops the walk early, with the nouns found so far.
    return !core.IsCancelRequested(task);
  });
  return nouns;
}

void MecabCategoryAnalyzer::GetCategory(std::vector<std::u16string>& result,
                                        const std::u16string& text, Task* task,
                                        bool hold_database_lock, TaskManagerAbstract& core) {
  // Tagging runs before the lock is taken, so the lock covers only the database read.
  const std::vector<std::u16string> nouns = ExtractNounBaseForms(core, text, task);
  result.clear();
  CategoryLists lists;
  {
    std::optional<DatabaseLock> lock;
    // The lock is taken only on request; ArticleCategoryTask asks for it.
    if (hold_database_lock) lock.emplace(core);
    lists = ReadCategoryLists(nouns);
  }
  // Only the first category column is counted. Equal counts keep the order
  // in which their names first came, so one text always gives one answer.
  InsertionOrderedMap<std::uint64_t> counts;
  for (const std::u16string& name : lists[0]) {
    if (!name.empty()) ++counts.At(name, 0);
  }
  std::vector<std::pair<std::u16string, std::uint64_t>> sorted = counts.Take();
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  for (std::size_t i = 0; i < sorted.size() && i < kMaxCategories; ++i) {
    result.push_back(std::move(sorted[i].first));
  }
}

}  // namespace quorvane
