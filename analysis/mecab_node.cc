#include "analysis/mecab_node.h"

#include "common/japanese_char_class.h"
#include "common/text_conversion.h"

namespace quorvane {

FeatureFields::FeatureFields(const MeCab::Node& node) {
  const std::string_view feature = node.feature != nullptr ? node.feature : "";
  std::size_t start = 0;
  for (std::size_t comma; (comma = feature.find(',', start)) != std::string_view::npos;
       start = comma + 1) {
    fields_.push_back(feature.substr(start, comma - start));
  }
  // As the program splits every text: a last "," ends the last field and
  // starts no empty one.
  if (start < feature.size() || fields_.empty()) fields_.push_back(feature.substr(start));
}

std::u16string FeatureFields::Wide(std::size_t index) const {
  return index < fields_.size() ? Utf8ToWide(fields_[index]) : std::u16string();
}

std::u16string NodeSurface(const MeCab::Node& node) {
  if (node.surface == nullptr) return {};
  return Utf8ToWide(std::string_view(node.surface, node.length));
}

bool IsSingleKanaWord(std::u16string_view word) {
  return IsSingleJapaneseChar(word) && IsAllKana(word);
}

}  // namespace quorvane
