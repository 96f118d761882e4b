/*
 * Picks a colour for a text from a user's keyword-colour list. ForEachKeyword walks the list's
 * groups and items in document order and hands each colour and keyword to ComputeKeywordColor.
 * ComputeKeywordColor counts each normalised keyword in the normalised text, keeps the hits that
 * share the highest count, and blends their colours with weights that fall by rank. ParseHexColor
 * and FormatHexByte turn colours into channel numbers and back, and the default grey comes back
 * when nothing matches.
 */
#include "content/keyword_color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/case_fold.h"
#include "common/japanese_normalize.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

struct KeywordHit {
  std::string color;
  std::uint64_t count = 0;
  double weight = 0;
};

// Occurrences of keyword in text, each search resuming after the last hit.
std::uint64_t CountOccurrences(const std::string& text, const std::string& keyword) {
  std::uint64_t count = 0;
  for (std::size_t at = text.find(keyword); at != std::string::npos;
       at = text.find(keyword, at + keyword.size())) {
    ++count;
  }
  return count;
}

// One hexadecimal pair the way strtol reads it (leading white space, a sign
// and "0x" accepted, stopping at the first non-digit); 0 when no digit reads.
int ReadHexPair(const std::string& pair) {
  const char* start = pair.c_str();
  char* end = nullptr;
  const long value = std::strtol(start, &end, 16);
  return end == start ? 0 : static_cast<int>(value);
}

// Calls visit once per text keyword, in document order, and that order later decides the tie
// weights; a group, item, colour or keyword of the wrong type is skipped without stopping the
// walk.
template <typename Visit>
void ForEachKeyword(const KeywordColorList& list, Visit visit) {
  for (const ValueTree& group : list) {
    if (!group.is_object()) continue;
    const auto items = group.find("list");
    if (items == group.end() || !items->is_array()) continue;
    for (const ValueTree& item : *items) {
      if (!item.is_object()) continue;
      const auto color = item.find("color");
      const auto keywords = item.find("keyword");
      if (color == item.end() || keywords == item.end() || !keywords->is_array()) continue;
      const std::string* color_text = color->get_ptr<const std::string*>();
      if (color_text == nullptr) continue;
      for (const ValueTree& keyword : *keywords) {
        if (const std::string* word = keyword.get_ptr<const std::string*>())
          visit(*color_text, *word);
      }
    }
  }
}

}  // namespace

std::string NormalizeKeyword(std::string text) {
  return WideToUtf8(HalfToFullKatakana(Utf8ToWide(ToLower(text))));
}

std::array<int, 3> ParseHexColor(std::string text) {
  if (!text.empty() && text.front() == '#') text.erase(0, 1);
  // "#abc" becomes "aabbcc", which reads as 0xaa, 0xbb and 0xcc.
  if (text.size() == 3) text = {text[0], text[0], text[1], text[1], text[2], text[2]};
  // Only one "#" is removed, so "##3366cc" keeps seven characters and gives black.
  if (text.size() != 6) return {0, 0, 0};
  return {ReadHexPair(text.substr(0, 2)), ReadHexPair(text.substr(2, 2)),
          ReadHexPair(text.substr(4, 2))};
}

std::string FormatHexByte(int value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const int clamped = std::clamp(value, 0, 255);
  // 10 gives "0a"; 300 clamps to 255 and gives "ff"; -3 clamps to 0 and gives "00".
  return {kDigits[clamped >> 4], kDigits[clamped & 0x0F]};
}

std::string ComputeKeywordColor(const std::string& text, const KeywordColorList& list) {
  if (!list.is_array()) return kDefaultKeywordColor;
  const std::string normalized = NormalizeKeyword(text);
  std::vector<KeywordHit> hits;
  std::uint64_t total = 0;
  ForEachKeyword(list, [&](const std::string& color, const std::string& keyword) {
    const std::string needle = NormalizeKeyword(keyword);
    // An empty needle must not reach CountOccurrences, whose search would resume at the same
    // position each time.
    if (needle.empty()) return;
    const std::uint64_t count = CountOccurrences(normalized, needle);
    if (count == 0) return;
    // Each keyword makes its own hit, so two keywords of one item count as two entries of the same
    // colour.
    hits.push_back({color, count, 0});
    total += count;
  });
  if (total == 0) return kDefaultKeywordColor;
  // Stable at any count, so ties keep the order found and the colour is the
  // same on every run.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const KeywordHit& a, const KeywordHit& b) { return a.count > b.count; });
  // tied counts the leading hits that share the top count; it is at least 1 because total is not
  // zero here.
  std::size_t tied = 1;
  while (tied < hits.size() && hits[tied].count == hits[0].count) ++tied;
  double weight_sum = 0;
  for (std::size_t j = 0; j < tied; ++j) {
    // With two tied hits the weights are 4 and 1, summing to 5: #ff0000 and #0000ff give red
    // 255*4/5 = 204 and blue 255/5 = 51, so "#cc0033".
    const double rank = static_cast<double>(tied - j);
    hits[j].weight = rank * rank;
    weight_sum += hits[j].weight;
  }
  double sums[3] = {0, 0, 0};
  for (std::size_t j = 0; j < tied; ++j) {
    const std::array<int, 3> rgb = ParseHexColor(hits[j].color);
    // Each term is divided by weight_sum before it is added, so three 0x0f channels weighted 9, 4
    // and 1 can add up to just under 15, which the tests expect to come out as 0x0e.
    for (int c = 0; c < 3; ++c) sums[c] += rgb[c] * hits[j].weight / weight_sum;
  }
  std::string result = "#";
  // Truncation, not rounding: three hits tied at weights 9, 4 and 1 give red 255*9/14 = 163.9,
  // which is written as a3.
  for (double sum : sums) result += FormatHexByte(static_cast<int>(std::trunc(sum)));
  return result;
}

}  // namespace quorvane
