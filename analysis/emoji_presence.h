// The emoji statistic of the user profile: which of the page's emoji each
// entry holds, counted once per entry. A sequence (a family, a flag) is
// looked at before the shorter emoji it is made of, and once it has been
// counted, an emoji found inside it after its first character no longer
// counts on its own; one that was counted before the sequence goes on
// counting.
#ifndef VELMORA_ANALYSIS_EMOJI_PRESENCE_H_
#define VELMORA_ANALYSIS_EMOJI_PRESENCE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/counted_words.h"

namespace quorvane {

class EmojiPresence {
 public:
  // The page's list, duplicates included (each occurrence counts).
  explicit EmojiPresence(std::vector<std::u16string> emoji);

  // Counts the listed emoji that occur in `text`.
  void CountEntry(std::u16string_view text);

  // Entries per emoji, in order of first count.
  WordCounts& counts() { return counts_; }
  // (entry, listed emoji) pairs counted.
  std::uint64_t total() const { return total_; }

 private:
  struct Listed {
    std::size_t order = 0;  // first place in the list sorted longest first
    std::uint64_t copies = 0;
  };

  // Whether a counted emoji holds `emoji` other than at its start.
  bool IsBlocked(std::u16string_view emoji) const;

  struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const {
      return std::hash<std::u16string_view>()(text);
    }
  };

  std::unordered_map<std::u16string, Listed, ViewHash, std::equal_to<>> listed_;
  std::vector<std::size_t> lengths_;  // distinct lengths of the listed emoji
  std::vector<bool> starts_;          // by UTF-16 unit: some listed emoji begins with it
  bool has_empty_ = false;
  WordCounts counts_;
  std::uint64_t total_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_EMOJI_PRESENCE_H_
