// Word analysis and regular expressions.
#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Local("App_GetCategory", "s", BadCall::kUndefined),
    Local("App_GetIgnorableTags", "", BadCall::kUndefined),
    Local("App_GetNounAndAppearCount", "ss", BadCall::kUndefined),
    Local("App_GetWordList", "ss", BadCall::kUndefined),
    Local("App_GetWordsFromHTML", "Ls", BadCall::kUndefined),
    Local("App_Regex", "ssb", BadCall::kUndefined),
    Local("App_RegexTest", "ssb", BadCall::kUndefined),
};

}  // namespace

std::span<const AppFunctionEntry> TextAnalysisRows() { return kRows; }

}  // namespace quorvane
