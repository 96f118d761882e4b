// Reading the analyser's nodes the way every analysis does: the node list of
// one parse, the comma-separated fields of a node's feature text, its surface,
// and the rules several analyses share about which words count.
#ifndef VELMORA_ANALYSIS_MECAB_NODE_H_
#define VELMORA_ANALYSIS_MECAB_NODE_H_

#include <mecab.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/line_windows.h"

namespace quorvane {

// Fields of the dictionary's feature layout that the analyses read.
inline constexpr std::size_t kPartOfSpeechField = 0;
inline constexpr std::size_t kSubclassField = 1;
inline constexpr std::size_t kBaseFormField = 6;
// A node whose feature has fewer fields has no base form to read.
inline constexpr std::size_t kFieldsWithBaseForm = 7;

// Field texts (UTF-8; a field compares equal in UTF-8 exactly when it does in
// UTF-16).
inline constexpr std::string_view kNoun = "名詞";
inline constexpr std::string_view kPronoun = "代名詞";
inline constexpr std::string_view kGeneralNoun = "一般";
inline constexpr std::string_view kProperNoun = "固有名詞";
inline constexpr std::string_view kVerbalNoun = "サ変接続";
// The field is empty (an unknown word has this as its base form).
inline constexpr std::string_view kEmptyField = "*";

// The fields of a node's feature, split at every ",": "a,,b" has three, a
// text without "," one (the whole text), "a,b," two. Views into the node's feature, valid
// while the node is.
class FeatureFields {
 public:
  explicit FeatureFields(const MeCab::Node& node)
      : FeatureFields(std::string_view(node.feature != nullptr ? node.feature : "")) {}
  explicit FeatureFields(std::string_view feature);

  std::size_t size() const { return size_; }
  bool Is(std::size_t index, std::string_view text) const {
    return index < size_ && (*this)[index] == text;
  }
  std::string_view operator[](std::size_t index) const {
    return index < kInlineFields ? inline_[index] : more_[index - kInlineFields];
  }
  // The field as UTF-16 (empty when there is no such field).
  std::u16string Wide(std::size_t index) const;

 private:
  // Every node is split, so the usual fields stay off the heap.
  static constexpr std::size_t kInlineFields = 12;
  void Add(std::string_view field);

  std::array<std::string_view, kInlineFields> inline_;
  std::vector<std::string_view> more_;
  std::size_t size_ = 0;
};

// Whether field 0 of the node's feature is "名詞" with more fields after it:
// a test that needs no splitting, so that only nouns are split (every noun
// with a base form passes; most nodes are no nouns).
inline bool HasNounFeature(const MeCab::Node& node) {
  return node.feature != nullptr && std::strncmp(node.feature, "名詞,", sizeof("名詞,") - 1) == 0;
}

// The node's surface (its bytes of the parsed text) as UTF-16.
std::u16string NodeSurface(const MeCab::Node& node);

// The start and end nodes every parse puts around the words.
inline bool IsBoundaryNode(const MeCab::Node& node) {
  return node.stat == MECAB_BOS_NODE || node.stat == MECAB_EOS_NODE;
}

// One hiragana or katakana character: never a word of its own.
bool IsSingleKanaWord(std::u16string_view word);

// Parses `text` (up to its first NUL) and calls visit(node) for every node in
// order, the start and end nodes included, until visit returns false. A text
// with a long run of one character class is parsed in pieces
// (analysis/parse_pieces.h), seen as one parse: one start node, one end
// node, surfaces in `text`. A long piece of several lines is parsed in
// windows with the nodes of one parse (analysis/line_windows.h). A node lives
// until the next piece or window is parsed: keep what it says, not the node.
void ForEachNode(MeCab::Tagger& tagger, const std::string& text, const NodeVisitor& visit);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_MECAB_NODE_H_
