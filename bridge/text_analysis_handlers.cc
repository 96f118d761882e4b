#include "bridge/text_analysis_handlers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/page_words.h"
#include "bridge/argument_adapter.h"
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

PageValue AppGetWordList(AppCall& call) {
  PageValue lines = PageValue::NewArray();
  for (std::vector<WordNode>& line : GetWordList(call.String(0), call.Utf8(1))) {
    PageValue words = PageValue::NewArray();
    for (WordNode& node : line) {
      words.Append(PageValue::NewObject({
          {"word", PageValue::String(std::move(node.word))},
          {"partOfSpeech", PageValue::String(std::move(node.partOfSpeech))},
      }));
    }
    lines.Append(std::move(words));
  }
  return lines;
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

}  // namespace quorvane
