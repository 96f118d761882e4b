// A map from words to values that keeps the order in which each word was
// first inserted: the analyses list words and counts in order of first
// appearance, and ties of a stable sort keep that order, so one text always
// gives the same list. Look-ups go through a hash index, so long texts with
// many distinct words stay linear.
#ifndef VELMORA_ANALYSIS_INSERTION_ORDERED_MAP_H_
#define VELMORA_ANALYSIS_INSERTION_ORDERED_MAP_H_

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvane {

template <typename Value>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<std::u16string, Value>;

  // The value of `word`, or null.
  Value* Find(const std::u16string& word) {
    auto it = index_.find(word);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(const std::u16string& word) const { return index_.count(word) != 0; }

  // The value of `word`; a new word is appended with `initial`.
  Value& At(const std::u16string& word, Value initial = Value()) {
    auto [it, inserted] = index_.try_emplace(word, entries_.size());
    if (inserted) entries_.emplace_back(word, std::move(initial));
    return entries_[it->second].second;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }

  // The entries in insertion order; the map is empty afterwards.
  std::vector<Entry> Take() {
    index_.clear();
    return std::exchange(entries_, {});
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::u16string, std::size_t> index_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_INSERTION_ORDERED_MAP_H_
