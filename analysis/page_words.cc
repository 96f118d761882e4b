/*
 * Implements the page word functions on ForEachNode. The two noun functions normalise the text,
 * convert it to UTF-8 and tag it as one parse. They keep words in an InsertionOrderedMap, so
 * results come in order of first appearance. VisitWordList instead splits at LF and parses each
 * line alone. HasNounFeature runs before any feature is split, so only nouns pay for splitting.
 */
#include "analysis/page_words.h"

#include <cstdint>

#include "analysis/insertion_ordered_map.h"
#include "analysis/mecab_node.h"
#include "analysis/mecab_tagger.h"
#include "common/case_fold.h"
#include "common/japanese_normalize.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "content/html_tag.h"

namespace quorvane {
namespace {

bool IsCountedNounSubclass(const FeatureFields& fields) {
  // Field 1 must be one of the three counted subclasses.
  return fields.Is(kSubclassField, kGeneralNoun) || fields.Is(kSubclassField, kProperNoun) ||
         fields.Is(kSubclassField, kVerbalNoun);
}

bool HasNounBaseForm(const FeatureFields& fields) {
  // Needs at least seven fields, field 0 "名詞", and a base form other than "*" (unknown words have
  // "*").
  return fields.size() >= kFieldsWithBaseForm && fields.Is(kPartOfSpeechField, kNoun) &&
         !fields.Is(kBaseFormField, kEmptyField);
}

}  // namespace

std::u16string TextForNounCount(std::u16string_view text) {
  // Lowered first, then half-width katakana widened, both in UTF-16: "ＡＢ" becomes "ａｂ" and "ｶﾞ"
  // becomes "ガ".
  return HalfToFullKatakana(ToLowerW(text));
}

std::u16string TextForHtmlWords(const CharList& chars) {
  std::u16string text;
  // Tag ends found in one pass: reading each "<" on its own rescans to the
  // end of the list after every unclosed quote.
  const std::vector<std::int64_t> tag_ends = FindTagEnds(chars);
  for (std::size_t j = 0; j < chars.size(); ++j) {
    // A negative entry means chars[j] opens no tag and stays text; otherwise the entry is the
    // inclusive index of the tag's last element.
    if (tag_ends[j] < 0) {
      text += chars[j];
      continue;
    }
    const std::size_t end = static_cast<std::size_t>(tag_ends[j]);
    std::u16string tag;
    for (std::size_t k = j; k <= end; ++k) tag += chars[k];
    // Inline tags vanish and others become one blank: "山</p>川" gives "山 川", "山</span>川" gives
    // "山川".
    if (!IsInlineTag(TagNameFromText(tag))) text += u' ';
    // The loop's ++j then resumes just after the tag.
    j = end;
  }
  return TextForNounCount(text);
}

std::vector<WordCount> GetNounAndAppearCount(std::u16string_view text,
                                             std::string_view base_folder) {
  MecabTagger tagger = CreateMecabTagger(base_folder);
  if (!tagger) return {};
  InsertionOrderedMap<std::uint64_t> counts;
  ForEachNode(*tagger, WideToUtf8(TextForNounCount(text)), [&](const MeCab::Node& node) {
    if (!HasNounFeature(node)) return true;
    const FeatureFields fields(node);
    if (!HasNounBaseForm(fields) || !IsCountedNounSubclass(fields)) return true;
    std::u16string word = fields.Wide(kBaseFormField);
    // Checked before lookup, so a 17-unit noun is never counted, not even after its first sight.
    if (word.size() > kMaxCountedNounLength) return true;
    if (std::uint64_t* count = counts.Find(word)) {
      ++*count;
    } else if (!IsSingleKanaWord(word)) {
      counts.At(word, 1);
    }
    return true;
  });
  std::vector<WordCount> result;
  result.reserve(counts.size());
  // Take yields the entries in order of first insertion.
  for (auto& [word, count] : counts.Take()) result.push_back({std::move(word), count});
  return result;
}

std::vector<std::u16string> GetWordsFromHtml(const CharList& chars, std::string_view base_folder) {
  MecabTagger tagger = CreateMecabTagger(base_folder);
  if (!tagger) return {};
  InsertionOrderedMap<bool> words;
  ForEachNode(*tagger, WideToUtf8(TextForHtmlWords(chars)), [&](const MeCab::Node& node) {
    if (!HasNounFeature(node)) return true;
    const FeatureFields fields(node);
    if (!HasNounBaseForm(fields)) return true;
    std::u16string word = fields.Wide(kBaseFormField);
    // Two UTF-16 units or more, with no subclass filter, so pronouns like "これ" pass.
    if (word.size() > 1) words.At(word, true);
    return true;
  });
  std::vector<std::u16string> result;
  result.reserve(words.size());
  for (auto& entry : words.Take()) result.push_back(std::move(entry.first));
  return result;
}

bool VisitWordList(std::u16string_view text, std::string_view base_folder,
                   const std::function<void()>& start_line,
                   const std::function<void(std::string_view, std::string_view)>& word) {
  MecabTagger tagger = CreateMecabTagger(base_folder);
  if (!tagger) return false;
  // Split gives one line for an empty text, so GetWordList("") holds one empty list.
  for (const std::string& line : Split(WideToUtf8(text), "\n")) {
    start_line();
    ForEachNode(*tagger, line, [&](const MeCab::Node& node) {
      if (IsBoundaryNode(node)) return true;
      const std::string_view feature(node.feature != nullptr ? node.feature : "");
      const std::string_view surface =
          node.surface != nullptr ? std::string_view(node.surface, node.length) : "";
      // With no "," in the feature, find gives npos and the whole feature is field 0.
      word(surface, feature.substr(0, feature.find(',')));  // field 0
      return true;
    });
  }
  // True once a tagger exists, whatever the text.
  return true;
}

std::vector<std::vector<WordNode>> GetWordList(std::u16string_view text,
                                               std::string_view base_folder) {
  std::vector<std::vector<WordNode>> lines;
  // The bool is not needed: with no tagger start_line is never called and `lines` stays empty.
  VisitWordList(
      text, base_folder, [&] { lines.emplace_back(); },
      [&](std::string_view surface, std::string_view part_of_speech) {
        // back() is valid because start_line always runs before the words of its line.
        lines.back().push_back({Utf8ToWide(surface), Utf8ToWide(part_of_speech)});
      });
  return lines;
}

}  // namespace quorvane
