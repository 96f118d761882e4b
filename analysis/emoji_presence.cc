/*
 * Counts which listed emoji each entry holds. The constructor sorts the list longest first and
 * builds the look-up tables: the first place and copy count of each distinct emoji, the distinct
 * lengths, and a flag for each UTF-16 unit that can start an emoji. CountEntry finds the present
 * emoji in one pass, then adds them in list order, so a sequence is counted before its parts.
 */
#include "analysis/emoji_presence.h"

#include <algorithm>
#include <utility>

namespace quorvane {

// One flag for every char16_t value, so starts_[text[at]] is indexed without a bounds check.
EmojiPresence::EmojiPresence(std::vector<std::u16string> emoji) : starts_(0x10000, false) {
  // The stable sort keeps list order among equal lengths.
  std::stable_sort(
      emoji.begin(), emoji.end(),
      [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
  for (std::size_t i = 0; i < emoji.size(); ++i) {
    auto [it, inserted] = listed_.try_emplace(emoji[i], Listed{i, 0});
    // A duplicate only raises copies: an emoji listed twice adds 2 to its count for each entry
    // holding it.
    ++it->second.copies;
    if (!inserted) continue;
    if (emoji[i].empty()) {
      has_empty_ = true;
      continue;
    }
    starts_[emoji[i][0]] = true;
    if (std::find(lengths_.begin(), lengths_.end(), emoji[i].size()) == lengths_.end()) {
      lengths_.push_back(emoji[i].size());
    }
  }
}

bool EmojiPresence::IsBlocked(std::u16string_view emoji) const {
  for (const auto& [key, count] : counts_.entries()) {
    const std::u16string_view held(key);
    if (held.find(emoji) != std::u16string_view::npos && !held.starts_with(emoji)) return true;
  }
  return false;
}

void EmojiPresence::CountEntry(std::u16string_view text) {
  // Every listed emoji the text holds, found in one pass over the text.
  std::vector<const std::pair<const std::u16string, Listed>*> present;
  auto mark = [&](std::u16string_view emoji) {
    const auto it = listed_.find(emoji);
    if (it == listed_.end()) return;
    if (std::find(present.begin(), present.end(), &*it) == present.end()) present.push_back(&*it);
  };
  if (has_empty_) mark(u"");
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!starts_[text[at]]) continue;
    for (std::size_t length : lengths_) {
      // Here at < text.size(), so the subtraction cannot underflow.
      if (length <= text.size() - at) mark(text.substr(at, length));
    }
  }
  // In list order, longest first: a sequence is counted before its parts.
  std::sort(present.begin(), present.end(),
            [](const auto* a, const auto* b) { return a->second.order < b->second.order; });
  for (const auto* listed : present) {
    const std::u16string& emoji = listed->first;
    if (std::uint64_t* count = counts_.Find(emoji)) {
      *count += listed->second.copies;
      total_ += listed->second.copies;
    } else if (!IsBlocked(emoji)) {
      counts_.At(emoji, listed->second.copies);
      total_ += listed->second.copies;
    }
  }
}

}  // namespace quorvane
