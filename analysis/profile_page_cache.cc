#include "analysis/profile_page_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace quorvane {
namespace {

std::optional<std::int64_t> PragmaInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::optional<std::int64_t> value;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return value;
}

void SetCacheSize(sqlite3* db, std::int64_t size) {
  const std::string sql = "PRAGMA main.cache_size = " + std::to_string(size) + ";";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// A setting in KiB: negative values are KiB already, positive ones pages.
std::int64_t SettingKiB(std::int64_t setting, std::int64_t page_size) {
  return setting < 0 ? -setting : setting * page_size / 1024;
}

}  // namespace

ProfilePageCache::ProfilePageCache(sqlite3* db) : db_(db) {
  const std::optional<std::int64_t> setting = PragmaInt(db, "PRAGMA main.cache_size;");
  const std::optional<std::int64_t> pages = PragmaInt(db, "PRAGMA main.page_count;");
  const std::optional<std::int64_t> page_size = PragmaInt(db, "PRAGMA main.page_size;");
  if (!setting || !pages || !page_size || *page_size <= 0) return;
  // A page in the cache takes a little more than the page itself.
  const std::int64_t wanted = std::min(*pages * (*page_size + 256) / 1024 + 1, kProfileCacheKiB);
  if (SettingKiB(*setting, *page_size) >= wanted) return;
  previous_ = *setting;
  SetCacheSize(db, -wanted);
}

ProfilePageCache::~ProfilePageCache() {
  if (previous_) SetCacheSize(db_, *previous_);
}

}  // namespace quorvane
