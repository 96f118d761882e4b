// The page's synchronous word functions: the nouns of a text with their
// counts, the distinct nouns of an HTML text, and every word of a text line by
// line. Each makes its own tagger with the base folder the page names (UTF-8,
// ending in "/") and gives an empty result when none can be made.
#ifndef VELMORA_ANALYSIS_PAGE_WORDS_H_
#define VELMORA_ANALYSIS_PAGE_WORDS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/char_list.h"
#include "core/task_result.h"

namespace quorvane {

// Base forms longer than this many UTF-16 units are not counted.
inline constexpr std::size_t kMaxCountedNounLength = 16;

// General nouns, proper nouns and verbal nouns by base form, each with the
// number of its occurrences, in order of first appearance. Single kana are
// left out.
std::vector<WordCount> GetNounAndAppearCount(std::u16string_view text,
                                             std::string_view base_folder);

// The distinct nouns (base forms of two units or more, pronouns included) of
// the text that `chars` spells, tags stepped over: a tag other than an inline
// one counts as a blank. In order of first appearance.
std::vector<std::u16string> GetWordsFromHtml(const CharList& chars, std::string_view base_folder);

struct WordNode {
  std::u16string word;          // the surface
  std::u16string partOfSpeech;  // field 0 of the feature

  bool operator==(const WordNode&) const = default;
};

// One list per line of the text (split at LF; a CR stays with its line), each
// holding every word of the line; an empty line gives an empty list.
std::vector<std::vector<WordNode>> GetWordList(std::u16string_view text,
                                               std::string_view base_folder);

// The words of GetWordList as the tagger gives them, nothing copied:
// start_line() at the start of each line, then word(surface, part_of_speech)
// for each of its words, as UTF-8 views valid during the call. False, and
// nothing visited, when no tagger can be made.
bool VisitWordList(std::u16string_view text, std::string_view base_folder,
                   const std::function<void()>& start_line,
                   const std::function<void(std::string_view, std::string_view)>& word);

// What the two whole-text functions hand the tagger, before its conversion
// to UTF-8: the text lowered and its half-width katakana made full-width;
// for the HTML form, the text rebuilt from its characters first.
std::u16string TextForNounCount(std::u16string_view text);
std::u16string TextForHtmlWords(const CharList& chars);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_PAGE_WORDS_H_
