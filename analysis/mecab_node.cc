#include "analysis/mecab_node.h"

#include "common/japanese_char_class.h"
#include "common/text_conversion.h"

namespace quorvane {

FeatureFields::FeatureFields(std::string_view feature) {
  std::size_t start = 0;
  for (std::size_t comma; (comma = feature.find(',', start)) != std::string_view::npos;
       start = comma + 1) {
    Add(feature.substr(start, comma - start));
  }
  // As the program splits every text: a last "," ends the last field and
  // starts no empty one.
  if (start < feature.size() || size_ == 0) Add(feature.substr(start));
}

void FeatureFields::Add(std::string_view field) {
  if (size_ < kInlineFields) {
    inline_[size_] = field;
  } else {
    more_.push_back(field);
  }
  ++size_;
}

std::u16string FeatureFields::Wide(std::size_t index) const {
  return index < size_ ? Utf8ToWide((*this)[index]) : std::u16string();
}

std::u16string NodeSurface(const MeCab::Node& node) {
  if (node.surface == nullptr) return {};
  return Utf8ToWide(std::string_view(node.surface, node.length));
}

bool IsSingleKanaWord(std::u16string_view word) {
  return IsSingleJapaneseChar(word) && IsAllKana(word);
}

}  // namespace quorvane
