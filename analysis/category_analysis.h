// The categories of a text: its nouns looked up in the read-only category
// database of the program folder ("MeCab/category/category.db"), the
// first-column categories they point to counted, the most frequent first.
#ifndef VELMORA_ANALYSIS_CATEGORY_ANALYSIS_H_
#define VELMORA_ANALYSIS_CATEGORY_ANALYSIS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/page_services.h"

namespace quorvane {

inline constexpr std::size_t kMaxCategories = 100;

// The base forms of every noun of the text (every subclass), one per
// occurrence, in text order, tagged with the program folder's dictionary.
// `task` (may be null) and the core's stop are polled after each node that
// has a base form; a stop keeps what was found.
std::vector<std::u16string> ExtractNounBaseForms(TaskManagerAbstract& core,
                                                 std::u16string_view text, Task* task);

// The path of the category database (UTF-8).
std::string CategoryDatabasePath();

class MecabCategoryAnalyzer : public CategoryAnalyzer {
 public:
  // At most kMaxCategories names; empty without the database or a tagger.
  void GetCategory(std::vector<std::u16string>& result, const std::u16string& text, Task* task,
                   bool hold_database_lock, TaskManagerAbstract& core) override;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_CATEGORY_ANALYSIS_H_
