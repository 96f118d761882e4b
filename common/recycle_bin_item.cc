/*
 * Tells whether a Trash item was deleted along with a folder, using a case-folded path prefix
 * followed by a separator and a window on deletion times. It also turns script dates, fractional
 * days counted from day 0, into FILETIME counts, refusing any that fall outside both ranges.
 */
#include "common/recycle_bin_item.h"

#include <cmath>
#include <cstddef>

namespace quorvane {
namespace {

// Days from 1601-01-01 to 1899-12-30, the script dates' day 0.
constexpr std::int64_t kScriptEpochDays = 109205;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;
// 9999-12-31, the last script day; FILETIME starts in 1601.
constexpr double kLastScriptDay = 2958465;

// Folds only A to Z, so any other character must match exactly.
char16_t FoldAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

}  // namespace

bool IsItemDeletedWithFolder(const RecycleBinItem& folder, const RecycleBinItem& item,
                             std::uint64_t tolerance) {
  const std::u16string& prefix = folder.originalFullPath;
  const std::u16string& path = item.originalFullPath;
  if (!folder.isFolder || prefix.empty() || prefix.size() >= path.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldAscii(prefix[i]) != FoldAscii(path[i])) return false;
  }
  // This index is in range because the path was checked to be longer; requiring a separator keeps
  // "C:\a" from claiming "C:\ab".
  const char16_t next = path[prefix.size()];
  if (next != u'\\' && next != u'/') return false;
  // Subtracts the smaller time from the larger, so the unsigned difference never wraps.
  const std::uint64_t apart = folder.timeDeleted > item.timeDeleted
                                  ? folder.timeDeleted - item.timeDeleted
                                  : item.timeDeleted - folder.timeDeleted;
  return apart <= tolerance;
}

bool VariantDateToFileTime(double date, std::uint64_t* file_time) {
  // The one-day margins keep the later integer cast from overflowing; the exact bounds are checked
  // after any carry.
  if (!std::isfinite(date) || date <= -kScriptEpochDays - 1 || date >= kLastScriptDay + 1)
    return false;
  const double whole_days = std::trunc(date);
  // The time of day counts forward from the day's start on both sides of 0.
  std::int64_t seconds = std::llround(std::fabs(date - whole_days) * kSecondsPerDay);
  std::int64_t days = static_cast<std::int64_t>(whole_days) + kScriptEpochDays;
  // Rounding a fraction just under 1 gives 86400 seconds, which is carried into the next day.
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    ++days;
  }
  if (days < 0 || days > static_cast<std::int64_t>(kLastScriptDay) + kScriptEpochDays) return false;
  *file_time =
      static_cast<std::uint64_t>((days * kSecondsPerDay + seconds) * kFileTimeUnitsPerSecond);
  return true;
}

}  // namespace quorvane
