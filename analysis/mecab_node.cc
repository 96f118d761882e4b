/*
 * Splits a node's feature text into fields and walks every node of a text's parse. FeatureFields
 * keeps views into the feature, with the first twelve fields stored inline. ForEachNode cuts the
 * text with ParsePieceEnd and parses each piece on its own. It hides the start node of every piece
 * but the first and the end node of every piece but the last, so the visitor sees one parse. A
 * piece with a line feed at or past byte kWindowBytes goes through ParseInLineWindows with one
 * lattice, made lazily and reused across pieces. Other pieces use parseToNode directly.
 */
#include "analysis/mecab_node.h"

#include <memory>

#include "analysis/parse_pieces.h"
#include "common/japanese_char_class.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

// Text per window: a few lines, whose lattice stays in the processor's cache.
constexpr std::size_t kWindowBytes = 1024;

}  // namespace

FeatureFields::FeatureFields(std::string_view feature) {
  // Example "a,,b": the commas at 1 and 2 add "a" and "", then start is 3 and the tail adds "b".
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
  // A fourteen-field feature puts 12 views here and 2 in more_, which operator[] reaches as
  // more_[index - 12].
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

void ForEachNode(MeCab::Tagger& tagger, const std::string& text, const NodeVisitor& visit) {
  // Built from c_str so that the view ends at the first NUL, while surfaces still point into
  // `text`.
  const std::string_view whole(text.c_str());
  std::unique_ptr<MeCab::Lattice> lattice;
  std::size_t start = 0;
  // A do-while, so an empty text is still parsed once.
  do {
    const std::size_t end = ParsePieceEnd(whole, start);
    const std::string_view piece = whole.substr(start, end - start);
    const auto visit_piece = [&](const MeCab::Node& node) {
      // With three pieces, only the first piece's start node and the last piece's end node reach
      // `visit`.
      if ((node.stat == MECAB_BOS_NODE && start != 0) ||
          (node.stat == MECAB_EOS_NODE && end != whole.size())) {
        return true;
      }
      return visit(node);
    };
    const bool lines = piece.find('\n', kWindowBytes) != std::string_view::npos;
    // If createLattice gives null, the piece falls back to parseToNode below.
    if (lines && !lattice) lattice.reset(MeCab::createLattice());
    if (lines && lattice) {
      // A false from the visitor ends the whole walk, not only this piece.
      if (!ParseInLineWindows(tagger, *lattice, piece, kWindowBytes, visit_piece)) return;
    } else {
      for (const MeCab::Node* node = tagger.parseToNode(piece.data(), piece.size());
           node != nullptr; node = node->next) {
        if (!visit_piece(*node)) return;
      }
    }
    start = end;
  } while (start < whole.size());
}

}  // namespace quorvane
