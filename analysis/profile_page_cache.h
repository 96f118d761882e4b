// The engine's page cache of the profiled connection, widened for one pass.
//
// Every statistic of the profile scans the diary again. With the engine's
// usual cache (a few megabytes) each scan reads and decodes every page of
// the file anew; with the whole file in the cache only the first scan does.
// The width is given back when the pass ends, so nothing is kept after it.
#ifndef VELMORA_ANALYSIS_PROFILE_PAGE_CACHE_H_
#define VELMORA_ANALYSIS_PROFILE_PAGE_CACHE_H_

#include <cstdint>
#include <optional>

struct sqlite3;

namespace quorvane {

// The most the cache is widened to, in KiB: a diary larger than this is
// partly read again by each scan.
inline constexpr std::int64_t kProfileCacheKiB = 256 * 1024;

class ProfilePageCache {
 public:
  // Widens the cache of `db` to hold the whole file (up to kProfileCacheKiB)
  // when it is narrower.
  explicit ProfilePageCache(sqlite3* db);
  // Sets the cache size back.
  ~ProfilePageCache();

  ProfilePageCache(const ProfilePageCache&) = delete;
  ProfilePageCache& operator=(const ProfilePageCache&) = delete;

 private:
  sqlite3* db_;
  std::optional<std::int64_t> previous_;  // the setting to restore, when changed
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_PROFILE_PAGE_CACHE_H_
