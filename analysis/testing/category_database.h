// A category database built by tests: tables `small` and `middle`, each with
// a word and three category columns, written where the program folder keeps
// it.
#ifndef VELMORA_ANALYSIS_TESTING_CATEGORY_DATABASE_H_
#define VELMORA_ANALYSIS_TESTING_CATEGORY_DATABASE_H_

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane {
namespace testing {

struct CategoryRow {
  std::string word;
  std::optional<std::string> category1;
  std::optional<std::string> category2;
  std::optional<std::string> category3;
};

// Writes base + "MeCab/category/category.db" with `small` holding `rows` and
// `middle` holding `middle_rows`.
inline void WriteCategoryDatabase(const std::string& base, const std::vector<CategoryRow>& rows,
                                  const std::vector<CategoryRow>& middle_rows = {}) {
  std::filesystem::create_directories(base + "MeCab/category");
  const std::string path = base + "MeCab/category/category.db";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("cannot create " + path);
  for (const char* table : {"small", "middle"}) {
    const std::string name = table;
    sqlite3_exec(db,
                 ("CREATE TABLE " + name +
                  "(word TEXT, category1_natural TEXT, category2_natural TEXT, "
                  "category3_natural TEXT);")
                     .c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, ("INSERT INTO " + name + " VALUES(?, ?, ?, ?);").c_str(), -1, &insert,
                       nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const CategoryRow& row : name == "small" ? rows : middle_rows) {
      sqlite3_bind_text(insert, 1, row.word.c_str(), -1, SQLITE_TRANSIENT);
      int column = 2;
      for (const std::optional<std::string>& category :
           {row.category1, row.category2, row.category3}) {
        if (category) {
          sqlite3_bind_text(insert, column, category->c_str(), -1, SQLITE_TRANSIENT);
        } else {
          sqlite3_bind_null(insert, column);
        }
        ++column;
      }
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error("insert failed");
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
  }
  sqlite3_close(db);
}

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_TESTING_CATEGORY_DATABASE_H_
