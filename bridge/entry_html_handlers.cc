#include "bridge/entry_html_handlers.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "bridge/argument_adapter.h"
#include "bridge/value_tree_conversion.h"
#include "content/calendar_rules.h"
#include "content/plain_text.h"
#include "content/popup_markup.h"

namespace quorvane {
namespace {

// The text remembered for sliced markup, shared by every page context of the
// web process and touched only on the page's thread. The vocabulary records
// are kept with their forms, so a vocabulary replaced after remembering, or
// slices asked from another context, still pair each form with its record.
struct ReplaceHtml3State {
  TaggedText text;
  std::vector<RelativeDateKeyword> relative_keywords;
  std::vector<AnniversaryRule> anniversary_rules;
  std::vector<KeywordList> relative_forms;
  std::vector<KeywordList> anniversary_forms;
};

ReplaceHtml3State& SharedReplaceHtml3State() {
  static ReplaceHtml3State state;
  return state;
}

// A page array's string elements, in order.
CharList CharListOf(const PageValue& array) { return ToTextList(array); }

CivilDate EntryDateOf(const AppCall& call) { return {call.Int(1), call.Int(2), call.Int(3)}; }

}  // namespace

PageValue GetPlainTextHandler(AppCall& call) {
  return PageValue::String(GetPlainText(CharListOf(call.Value(0))));
}

PageValue ReplaceHTMLHandler(AppCall& call) {
  const EntryCalendarRules& rules = GetEntryCalendarRules(*call.core);
  HashtagList hashtags;
  std::u16string html =
      ReplaceHtml(CharListOf(call.Value(0)), EntryDateOf(call), call.String(4),
                  rules.relative_date_keywords, rules.anniversary_rules, hashtags);
  PageValue tags = PageValue::NewArray();
  for (const std::u16string& tag : hashtags.texts()) tags.Append(PageValue::String(tag));
  PageValue result = PageValue::NewObject();
  result.Set("html", PageValue::String(std::move(html)));
  result.Set("tag", std::move(tags));
  return result;
}

// Each outer element is one keyword: an array's string elements, or an
// empty keyword for anything else.
PageValue ReplaceWordHandler(AppCall& call) {
  KeywordList keywords;
  for (const PageValue& element : call.Value(5).GetArray()) {
    keywords.push_back(element.IsArray() ? CharListOf(element) : CharList());
  }
  return PageValue::String(ReplaceWord(CharListOf(call.Value(0)), call.Int(1), call.Int(2),
                                       call.Int(3), call.String(4), keywords));
}

// Keeps the remembered text unless given exactly one array; takes the
// calling context's vocabulary in every case.
PageValue RememberReplaceHTML3Handler(AppCall& call) {
  ReplaceHtml3State& state = SharedReplaceHtml3State();
  if (call.size() == 1 && call.Value(0).IsArray()) {
    state.text = TaggedText(CharListOf(call.Value(0)));
  }
  const EntryCalendarRules& rules = GetEntryCalendarRules(*call.core);
  state.relative_keywords = rules.relative_date_keywords;
  state.anniversary_rules = rules.anniversary_rules;
  state.relative_forms = FormsOf(state.relative_keywords);
  state.anniversary_forms = FormsOf(state.anniversary_rules);
  return {};
}

PageValue ReplaceHTML3Handler(AppCall& call) {
  const ReplaceHtml3State& state = SharedReplaceHtml3State();
  const CivilDate date{call.Int(0), call.Int(1), call.Int(2)};
  const DateVocabulary vocabulary{state.relative_forms, state.relative_keywords,
                                  state.anniversary_forms, state.anniversary_rules};
  MarkupSlicePosition position;
  position.start = call.Int(4);
  position.group = call.Int(5);
  position.remaining = 0;
  // Taken as unsigned, so a negative budget never ends a slice early.
  const std::uint32_t budget = static_cast<std::uint32_t>(call.Int(6));
  std::u16string html =
      ReplaceHtml3(state.text, date, call.String(3), vocabulary, position, budget);
  PageValue result = PageValue::NewObject();
  result.Set("html", PageValue::String(std::move(html)));
  result.Set("startIndex", PageValue::Int(static_cast<std::int32_t>(position.start)));
  result.Set("remainingLength", PageValue::Int(static_cast<std::int32_t>(position.remaining)));
  result.Set("groupIndex", PageValue::Int(position.group));
  return result;
}

PageValue ReleaseReplaceHTML3Handler(AppCall&) {
  SharedReplaceHtml3State() = ReplaceHtml3State();
  return {};
}

PageValue SetAnniversaryHandler(AppCall& call) {
  ClearAnniversaryRules(*call.core);
  SetAnniversaryRules(*call.core, PageValueToValueTree(call.Value(0)));
  return {};
}

PageValue SetDateRelativeHandler(AppCall& call) {
  ClearRelativeDateKeywords(*call.core);
  SetRelativeDateKeywords(*call.core, PageValueToValueTree(call.Value(0)));
  return {};
}

}  // namespace quorvane
