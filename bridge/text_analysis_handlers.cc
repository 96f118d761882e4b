#include "bridge/text_analysis_handlers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/page_words.h"
#include "bridge/argument_adapter.h"
#include "bridge/record_lists_value.h"
#include "common/regex_matcher.h"
#include "content/html_tag.h"
#include "core/app_core.h"
#include "core/task_requests.h"

namespace quorvane {
namespace {

PageValue Texts(std::vector<std::u16string> texts) {
  PageValue array = PageValue::NewArray();
  array.MutableArray().reserve(texts.size());
  for (std::u16string& text : texts) array.Append(PageValue::String(std::move(text)));
  return array;
}

// The first match of the pattern (arguments: text, pattern, ignore case) in
// the text's UTF-8 bytes; nothing when the pattern does not compile or does
// not match.
std::optional<RegexMatch> FirstMatch(AppCall& call) {
  RegexMatcher matcher;
  if (!matcher.Compile(call.Utf8(1), kRegexExtended | (call.Bool(2) ? kRegexIgnoreCase : 0))) {
    return std::nullopt;
  }
  RegexMatch match;
  if (!matcher.Search(call.Utf8(0), 0, &match)) return std::nullopt;
  return match;
}

}  // namespace

PageValue AppGetCategory(AppCall& call) {
  std::vector<std::u16string> categories;
  call.core->GetCategory(categories, call.String(0), nullptr, /*hold_database_lock=*/true);
  return Texts(std::move(categories));
}

PageValue AppGetIgnorableTags(AppCall& /*call*/) { return Texts(GetInlineTagNames()); }

PageValue AppGetNounAndAppearCount(AppCall& call) {
  PageValue array = PageValue::NewArray();
  for (WordCount& noun : GetNounAndAppearCount(call.String(0), call.Utf8(1))) {
    array.Append(PageValue::NewObject({
        {"word", PageValue::String(std::move(noun.word))},
        // The page's integers are 32-bit.
        {"count", PageValue::Int(static_cast<std::int32_t>(noun.count))},
    }));
  }
  return array;
}

// Fifty thousand words and more come back at once: the page's engine makes
// them from one text (RecordLists), several times faster than from JSON.
PageValue AppGetWordList(AppCall& call) {
  RecordLists words;
  words.keys = {"word", "partOfSpeech"};
  // Room made up front, for a text of about one word per two units: grown a
  // step at a time, these lists were copied again and again into fresh pages,
  // which cost as much as the engine's whole part.
  const std::size_t units = call.String(0).size();
  constexpr std::size_t kBytesPerUnit = 3;  // UTF-8 of the words themselves
  constexpr std::size_t kPartOfSpeechBytes = 8;
  words.text.reserve(units * kBytesPerUnit + units / 2 * kPartOfSpeechBytes);
  words.ends.reserve(units);
  const bool tagged = VisitWordList(
      call.String(0), call.Utf8(1), [&] { words.StartList(); },
      [&](std::string_view surface, std::string_view part_of_speech) {
        words.AddMember(surface);
        words.AddMember(part_of_speech);
      });
  if (!tagged) return PageValue::NewArray();
  if (call.script != nullptr) {
    if (ScriptValuePtr made = call.script->NewRecordLists(words)) return PageValue::Script(made);
  }
  return RecordListsValue(words);
}

PageValue AppGetWordsFromHtml(AppCall& call) {
  // The string elements, each one character of the text, in order.
  return Texts(GetWordsFromHtml(ToTextList(call.Value(0)), call.Utf8(1)));
}

PageValue AppRegex(AppCall& call) {
  std::optional<RegexMatch> match = FirstMatch(call);
  if (!match) return PageValue::Null();
  return PageValue::StringUtf8(match->text);
}

PageValue AppRegexTest(AppCall& call) { return PageValue::Bool(FirstMatch(call).has_value()); }

PageValue AppBeginGetArticleCategory(AppCall& call) {
  call.core->BeginGetArticleCategory({
      .key = call.String(0),
      .sources = ToDataSources(call.Value(1)),
      .guid = call.String(2),
      .user_name = call.String(3),
      .mecab_folder = call.Utf8(4),
      .priority = call.Bool(5),
  });
  return PageValue();
}

// The page's 32-bit integers, sign-extended.
PageValue AppBeginSearchAutoComplete(AppCall& call) {
  call.core->BeginSearchAutoComplete({
      .mecab_folder = call.Utf8(1),
      .text = call.Utf8(2),
      .sources = ToDataSources(call.Value(0)),
      .statement = call.Utf8(3),
      .most_candidates = call.Int(4),
      .longest_completion = call.Int(5),
  });  // the last argument is tested and not used
  return PageValue();
}

PageValue AppBeginSearchRelatedWords(AppCall& call) {
  call.core->BeginSearchRelatedWords({
      .mecab_folder = call.Utf8(1),
      .text = call.Utf8(2),
      .sources = ToDataSources(call.Value(0)),
      .statement = call.Utf8(3),
      .query = call.String(4),
      .most_words = call.Int(5),
      .longest_word = call.Int(6),
  });  // the last argument is tested and not used
  return PageValue();
}

PageValue AppBeginSearchTrendWords(AppCall& call) {
  call.core->BeginSearchTrendWords({
      .mecab_folder = call.Utf8(5),
      .sources = ToDataSources(call.Value(0)),
      .statement = call.Utf8(1),
      .smallest_count = call.Int(2),
      .most_words = call.Int(3),
      .longest_word = call.Int(4),
      .tag = call.String(6),
      .priority = call.Bool(7),
  });
  return PageValue();
}

PageValue AppBeginSearchWordGraph(AppCall& call) {
  call.core->BeginSearchWordGraph({
      .key = call.String(0),
      .text = call.String(1),
      .sources = ToDataSources(call.Value(2)),
      .distance_limit = call.Int(3),
      .most_words = call.Int(4),
      .longest_word = call.Int(5),
      .condition = call.Utf8(6),
      .mecab_folder = call.Utf8(7),
      .priority = call.Bool(8),
  });
  return PageValue();
}

PageValue AppBeginSearchRecentTags(AppCall& call) {
  call.core->BeginSearchRecentTags({
      .key = call.String(0),
      .sources = ToDataSources(call.Value(1)),
      .most_first = call.Int(2),
      .most_second = call.Int(3),
      .longest_word = call.Int(4),
      .condition = call.Utf8(5),
      .mecab_folder = call.Utf8(6),
      .priority = call.Bool(7),
  });
  return PageValue();
}

namespace {

// The emoji the profile counts: from each object of the array, the strings
// under "emoji" of the objects in its "emojiList" array, in reading order;
// everything else is passed over.
std::vector<std::u16string> ToEmojiList(const PageValue& groups) {
  std::vector<std::u16string> emoji;
  for (const PageValue& group : groups.GetArray()) {
    if (!group.IsObject()) continue;
    const PageValue* list = group.Find("emojiList");
    if (list == nullptr || !list->IsArray()) continue;
    for (const PageValue& element : list->GetArray()) {
      if (!element.IsObject()) continue;
      const PageValue* text = element.Find("emoji");
      if (text != nullptr && text->IsString()) emoji.push_back(text->GetString());
    }
  }
  return emoji;
}

}  // namespace

PageValue AppBeginUserProfile(AppCall& call) {
  call.core->BeginUserProfile({
      .path = call.String(0),
      .emoji = ToEmojiList(call.Value(1)),
      .mecab_folder = call.Utf8(2),
  });
  return PageValue();
}

}  // namespace quorvane
