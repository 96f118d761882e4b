// The pass over one diary that every word analysis of entries repeats for
// each diary of its list: find the diary, make a tagger, run the selecting
// statement in one transaction and hand each selected text to the analysis.
#ifndef VELMORA_ANALYSIS_WORD_ANALYSIS_PASS_H_
#define VELMORA_ANALYSIS_WORD_ANALYSIS_PASS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/data_source.h"

namespace MeCab {
class Tagger;
}

namespace quorvane {

class Task;
class TaskManagerAbstract;

// Status of a pass whose diary is not open, and of one whose statement or
// transaction failed.
inline constexpr std::int32_t kWordPassNotOpen = 2;
inline constexpr std::int32_t kWordPassFailed = 110;

// Where a row's texts are.
enum class TextColumns {
  kNamedText,    // every column named exactly "text", each on its own
  kFirstColumn,  // column 0
};

// Called for each non-NULL text (cut at its first NUL byte, which ends it for
// the tagger too), with the pass's tagger or null when none could be made.
// The text may be changed in place (masked).
using AnalyseText = std::function<void(MeCab::Tagger* tagger, std::string& text)>;

// "SELECT text FROM logs" + condition + ";": the condition is appended as the
// page wrote it, so it brings its own leading blank.
std::string SelectTextsWhere(std::string_view condition);

// One pass. The statement is the page's own and runs as sent; the core's SQL
// functions are already on every connection. The database mutex is held from
// before the tagger is made until after it is deleted; cancellation is asked
// before the rows are stepped and after every row.
//
// Returns the pass's status: nothing when the pass ended before any SQL
// (cancelled, or the analyser's files are missing: the status stays as it
// was); kWordPassNotOpen; kWordPassFailed when beginning, preparing, a step or
// the commit failed or the pass was cancelled while stepping; 0.
std::optional<std::int32_t> RunWordAnalysisPass(TaskManagerAbstract& core, Task& task,
                                                const DataSource& source,
                                                std::string_view mecab_folder,
                                                const std::string& statement, TextColumns columns,
                                                const AnalyseText& analyse);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_WORD_ANALYSIS_PASS_H_
