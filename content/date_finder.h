// The calendar day that the date expressions starting at a position of an
// entry's text point to, resolved against the entry's own date. Expressions
// chain through の (3日前の月曜日), and the page's relative-date keywords and
// anniversaries take part.
#ifndef VELMORA_CONTENT_DATE_FINDER_H_
#define VELMORA_CONTENT_DATE_FINDER_H_

#include <cstdint>
#include <vector>

#include "content/calendar_rules.h"
#include "content/char_list.h"
#include "content/html_tag.h"
#include "content/civil_date.h"

namespace quorvane {

// The vocabulary FindDates works with. Forms and records are paired by
// position; records beyond the shorter of the two lists are not looked at.
struct DateVocabulary {
  const std::vector<KeywordList>& relative_forms;
  const std::vector<RelativeDateKeyword>& relative_keywords;
  const std::vector<KeywordList>& anniversary_forms;
  const std::vector<AnniversaryRule>& anniversary_rules;
};

struct FoundDate {
  bool found = false;
  std::int64_t end = -1;  // last position of the chain
  CivilDate date;         // the entry's date when nothing was found
};

FoundDate FindDates(const HtmlText& list, std::int64_t start, const CivilDate& entry_date,
                    const DateVocabulary& vocabulary);

}  // namespace quorvane

#endif  // VELMORA_CONTENT_DATE_FINDER_H_
