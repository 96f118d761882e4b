/*
 * Reads a MeCab parse into a flat list of CompoundNode records and supplies the filters that the
 * compound builders use on that list. ParseCompoundNodes keeps a base-form piece only for
 * non-boundary nodes that NounPiece accepts, and records each node's byte position. IsEmittedChain
 * decides whether an ended chain is kept. OverlapsChosenWord tests containment in either direction
 * against words already chosen.
 */
#include "analysis/word_compounds.h"

#include <algorithm>

namespace quorvane {

std::optional<std::u16string> NounPiece(const FeatureFields& fields, PronounRule pronouns) {
  // A node with too few fields, another part of speech or an empty base-form field yields no
  // piece, so it can neither start nor extend a compound.
  if (fields.size() < kFieldsWithBaseForm || !fields.Is(kPartOfSpeechField, kNoun) ||
      fields.Is(kBaseFormField, kEmptyField)) {
    return std::nullopt;
  }
  // With kIncluded this test is skipped, so a pronoun returns its base form like any other noun.
  if (pronouns == PronounRule::kExcluded && fields.Is(kSubclassField, kPronoun)) {
    return std::nullopt;
  }
  return fields.Wide(kBaseFormField);
}

std::vector<CompoundNode> ParseCompoundNodes(MeCab::Tagger& tagger, const std::string& text,
                                             PronounRule pronouns) {
  std::vector<CompoundNode> nodes;
  const char* origin = nullptr;  // the start node's surface: the parsed text
  std::uint64_t previous_end = 0;
  ForEachNode(tagger, text, [&](const MeCab::Node& node) {
    if (origin == nullptr) origin = node.surface;
    CompoundNode entry;
    entry.boundary = IsBoundaryNode(node);
    const std::string_view surface(node.surface != nullptr ? node.surface : "",
                                   node.surface != nullptr ? node.length : 0);
    // find_first_not_of on an empty view also gives npos, so a null or empty surface ends a chain
    // as well as one made only of '-'.
    entry.ends_chain = surface.find_first_not_of('-') == std::string_view::npos;
    // For "犬 と", 犬 ends at byte 3, so と gets position 3 even though its surface starts at 4.
    entry.position = previous_end;
    // Boundary nodes leave previous_end unchanged, so the end node's position is the end of the
    // last word.
    if (!entry.boundary) {
      if (HasNounFeature(node)) entry.piece = NounPiece(FeatureFields(node), pronouns);
      if (entry.piece && node.feature != nullptr) entry.feature = node.feature;
      if (node.surface != nullptr && origin != nullptr) {
        previous_end = static_cast<std::uint64_t>(node.surface - origin) + node.length;
      }
    }
    nodes.push_back(std::move(entry));
    return true;
  });
  return nodes;
}

bool IsEmittedChain(std::u16string_view chain) {
  if (chain.empty() || IsAllDigits(chain)) return false;
  // Sizes are UTF-16 units: "ねこ" (2) is dropped, while "ねこだ" (3) and two-character katakana are
  // kept.
  if (chain.size() <= 2 && (IsAllHiragana(chain) || IsAsciiLetters(chain))) return false;
  return true;
}

bool OverlapsChosenWord(std::u16string_view word, const std::vector<std::u16string>& chosen) {
  return std::any_of(chosen.begin(), chosen.end(), [&](const std::u16string& other) {
    // Both directions are tested, so a shorter word inside a chosen one counts, and so does a
    // longer word that holds one.
    return word.find(other) != std::u16string_view::npos ||
           std::u16string_view(other).find(word) != std::u16string_view::npos;
  });
}

}  // namespace quorvane
