// How the word analyses of diary entries join consecutive nouns into
// compound words. A parse is read once into CompoundNodes; the two builders
// then walk that list:
//   every-start compounds: from each node, the run of nouns that follows it,
//     one noun at a time (A B C gives A, AB, ABC, B, BC, C);
//   chain compounds: the longest run of nouns from a start, after which the
//     walk goes on behind the run (A B C gives ABC).
// The piece a noun adds is always its base form, never its surface.
#ifndef VELMORA_ANALYSIS_WORD_COMPOUNDS_H_
#define VELMORA_ANALYSIS_WORD_COMPOUNDS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/mecab_node.h"
#include "common/japanese_char_class.h"

namespace quorvane {

// Whether a pronoun counts as a noun.
enum class PronounRule { kIncluded, kExcluded };

// The base form of a noun node: at least kFieldsWithBaseForm fields, field 0
// "名詞" and a base form other than "*" (and, with kExcluded, no pronoun).
std::optional<std::u16string> NounPiece(const FeatureFields& fields, PronounRule pronouns);

struct CompoundNode {
  // The node's feature text when it passes the noun test (a node itself
  // does not outlive the parse of its piece).
  std::string feature;
  // The base form when the node passes the noun test.
  std::optional<std::u16string> piece;
  bool boundary = false;  // the start or end node of the parse
  // The surface is empty or only "-" (a masked hashtag): a chain stops here.
  bool ends_chain = false;
  // Byte offset of the node in the parsed text: the end of the previous
  // node's surface, so the white space before a word counts to the word.
  std::uint64_t position = 0;
};

// Parses `text` (up to its first NUL) into nodes.
std::vector<CompoundNode> ParseCompoundNodes(MeCab::Tagger& tagger, const std::string& text,
                                             PronounRule pronouns);

// One ASCII blank between a compound and a following Latin piece.
inline std::u16string_view EveryStartSeparator(std::u16string_view compound,
                                               std::u16string_view piece) {
  return !compound.empty() && IsAsciiLetters(piece) ? u" " : u"";
}

// Every-start compounds: for each start node, step(compound, separator, node,
// first) for the nouns from it in order, compound empty at the start; the
// step grows the compound itself and returns false to end it. stop() is
// asked after each start; true ends the walk.
template <typename Step, typename Stop>
void ForEveryStartCompound(const std::vector<CompoundNode>& nodes, Step&& step, Stop&& stop) {
  for (std::size_t start = 0; start < nodes.size(); ++start) {
    std::u16string compound;
    for (std::size_t k = start; k < nodes.size() && nodes[k].piece; ++k) {
      const std::u16string_view separator = EveryStartSeparator(compound, *nodes[k].piece);
      if (!step(compound, separator, nodes[k], k == start)) break;
    }
    if (stop()) return;
  }
}

enum class ChainStep {
  kTake,        // the candidate becomes the chain
  kTakeAndEnd,  // ... and the chain ends with it
  kEnd,         // the chain ends without it
};

// Whether an ended chain is a word: not empty, not all digits, not hiragana
// or Latin letters of at most two characters.
bool IsEmittedChain(std::u16string_view chain);

// Chain compounds: from each start (the node after the last one taken into
// the previous chain, the start and end nodes skipped), nouns join while
// step(candidate) takes them; a masked tag, a node that is no noun, a single
// kana or a Latin piece of at most two letters ends the chain. Each chain
// IsEmittedChain accepts goes to emit(chain, position of its first node).
template <typename Step, typename Emit>
void ForEachChainCompound(const std::vector<CompoundNode>& nodes, Step&& step, Emit&& emit) {
  std::size_t start = 0;
  while (start < nodes.size()) {
    if (nodes[start].boundary) {
      ++start;
      continue;
    }
    std::u16string chain;
    std::size_t last_taken = start;
    for (std::size_t k = start; k < nodes.size(); ++k) {
      const CompoundNode& node = nodes[k];
      if (node.ends_chain || !node.piece) break;
      const std::u16string& piece = *node.piece;
      if (IsSingleKanaWord(piece) || (IsAsciiLetters(piece) && piece.size() <= 2)) break;
      std::u16string candidate = chain;
      if (LastIsAsciiLetter(chain) && FirstIsAsciiLetter(piece)) candidate += u' ';
      candidate += piece;
      const ChainStep taken = step(candidate);
      if (taken == ChainStep::kEnd) break;
      chain = std::move(candidate);
      last_taken = k;
      if (taken == ChainStep::kTakeAndEnd) break;
    }
    if (IsEmittedChain(chain)) emit(chain, nodes[start].position);
    start = last_taken + 1;
  }
}

// Containment de-duplication: whether `word` contains, or is contained in,
// one of `chosen` (UTF-16 units, case-sensitive; an empty word is contained
// in every word).
bool OverlapsChosenWord(std::u16string_view word, const std::vector<std::u16string>& chosen);

// Whether `length` UTF-16 units exceed a page's 64-bit length limit (a
// negative limit admits nothing).
inline bool IsLongerThan(std::size_t length, std::int64_t limit) {
  return limit < 0 || length > static_cast<std::uint64_t>(limit);
}

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_WORD_COMPOUNDS_H_
