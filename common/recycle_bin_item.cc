#include "common/recycle_bin_item.h"

#include <cstddef>

namespace quorvane {
namespace {

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

bool IsItemDeletedWithFolder(const RecycleBinItem& folder, const RecycleBinItem& item,
                             std::uint64_t tolerance) {
  const std::u16string& prefix = folder.originalFullPath;
  const std::u16string& path = item.originalFullPath;
  if (!folder.isFolder || prefix.empty() || prefix.size() >= path.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldAscii(prefix[i]) != FoldAscii(path[i])) return false;
  }
  const char16_t next = path[prefix.size()];
  if (next != u'\\' && next != u'/') return false;
  const std::uint64_t apart = folder.timeDeleted > item.timeDeleted
                                  ? folder.timeDeleted - item.timeDeleted
                                  : item.timeDeleted - folder.timeDeleted;
  return apart <= tolerance;
}

}  // namespace quorvane
