#include "analysis/profile_page_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "core/sql_statement.h"

namespace quorvane {
namespace {

std::optional<std::int64_t> PragmaInt(sqlite3* db, const char* sql) {
  SqlStatement statement(db, sql);
  if (statement.Step() != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(statement.get(), 0);
}

void SetCacheSize(sqlite3* db, std::int64_t size) {
  ExecSql(db, "PRAGMA main.cache_size = " + std::to_string(size) + ";");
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
