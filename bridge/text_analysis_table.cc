// Word analysis and regular expressions.
#include "bridge/app_function_table.h"
#include "bridge/text_analysis_handlers.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Local("App_GetCategory", "s", BadCall::kUndefined, &AppGetCategory),
    Local("App_GetIgnorableTags", "", BadCall::kUndefined, &AppGetIgnorableTags),
    Local("App_GetNounAndAppearCount", "ss", BadCall::kUndefined, &AppGetNounAndAppearCount),
    Local("App_GetWordList", "ss", BadCall::kUndefined, &AppGetWordList),
    Local("App_GetWordsFromHTML", "Ls", BadCall::kUndefined, &AppGetWordsFromHtml),
    Local("App_Regex", "ssb", BadCall::kUndefined, &AppRegex),
    Local("App_RegexTest", "ssb", BadCall::kUndefined, &AppRegexTest),
};

}  // namespace

std::span<const AppFunctionEntry> TextAnalysisRows() { return kRows; }

}  // namespace quorvane
