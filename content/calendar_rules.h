// The page's calendar vocabulary: relative-date keywords (明日, 来年, or fixed
// days such as 元旦) and anniversaries with the rules that place them in a
// year. Each page context keeps its own in its AppCore.
#ifndef VELMORA_CONTENT_CALENDAR_RULES_H_
#define VELMORA_CONTENT_CALENDAR_RULES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "content/char_list.h"
#include "core/page_services.h"

namespace quorvane {

class AppCore;

struct RelativeDateKeyword {
  std::u16string name;    // kept, not used by the matching
  KeywordList forms;      // normalised written forms
  std::u16string offset;  // "relative" (any case): the numbers are offsets
  bool has_year = false;
  bool has_month = false;
  bool has_day = false;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
};

// One period of an anniversary's rule. Month and day place it; else month,
// nth (1-5, anything else: the last) and week (0 = Sunday ... 6, 7 also
// Sunday); else type names an equinox.
struct AnniversaryEnactment {
  bool has_start = false;
  std::int32_t start = 0;
  bool has_end = false;
  std::int32_t end = 0;
  bool has_month = false;
  std::int32_t month = 0;
  bool has_day = false;
  std::int32_t day = 0;
  bool has_nth = false;
  std::int32_t nth = 0;
  bool has_week = false;
  std::int32_t week = 0;
  std::u16string type;
};

struct AnniversaryRule {
  std::u16string name;  // kept, not used by the matching
  bool available = false;
  KeywordList forms;
  std::vector<AnniversaryEnactment> enactments;
};

// The records read from the page's arrays. Elements that are not objects,
// and members of the wrong type, are passed over; numbers count only when
// they are integers within 32 bits. Values are kept as given.
std::vector<RelativeDateKeyword> ReadRelativeDateKeywords(const ValueTree& array);
std::vector<AnniversaryRule> ReadAnniversaryRules(const ValueTree& array);

// The forms of each record, in record order.
std::vector<KeywordList> FormsOf(const std::vector<RelativeDateKeyword>& keywords);
std::vector<KeywordList> FormsOf(const std::vector<AnniversaryRule>& rules);

// What a page context keeps. Written on the page's thread under the task
// mutex, read there without it.
class EntryCalendarRules : public CalendarRules {
 public:
  std::vector<RelativeDateKeyword> relative_date_keywords;
  std::vector<AnniversaryRule> anniversary_rules;
};

// The context's rules, installed empty on first use. Must not be called
// while holding the task mutex.
EntryCalendarRules& GetEntryCalendarRules(AppCore& core);

// Each takes the task mutex around its change. The setters append.
void ClearRelativeDateKeywords(AppCore& core);
void SetRelativeDateKeywords(AppCore& core, const ValueTree& array);
void ClearAnniversaryRules(AppCore& core);
void SetAnniversaryRules(AppCore& core, const ValueTree& array);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_CALENDAR_RULES_H_
