/*
 * Resolves the chain of date phrases starting at a position to one calendar day, beginning from
 * the entry's date. Chain::Run walks the text, stepping over inline tags and stopping at other
 * tags. At each position it tries a built-in date expression, then the page's relative keywords,
 * then its anniversaries, and each accepted piece changes the running date. Pieces after the first
 * join only through a single の, a chain holds at most one absolute piece, and the result keeps the
 * end of the last accepted piece.
 */
#include "content/date_finder.h"

#include <algorithm>

#include "common/case_fold.h"
#include "common/entry_date.h"
#include "common/japanese_normalize.h"
#include "content/date_expression.h"
#include "content/holiday.h"
#include "content/html_tag.h"
#include "content/keyword_match.h"

namespace quorvane {
namespace {

bool IsValid(const CivilDate& date) { return IsCalendarValid(date.year, date.month, date.day); }

// Applies an expression to date; false leaves date unchanged.
bool ApplyExpression(const DateExpression& e, CivilDate& date) {
  // Works on a copy, so a refused expression leaves the chain's date as it was.
  CivilDate next = date;
  switch (e.kind) {
    case DateExpressionKind::kYearMonthDay:
      // A written 0 keeps the running year or month, so 2023/0/24 on an entry of 2024-05-15 gives
      // 2023-05-24.
      if (e.year != 0) next.year = e.year;
      if (e.month != 0) next.month = e.month;
      next.day = e.day;
      // This kind is checked with IsValidDate; the other kinds use IsCalendarValid through
      // IsValid.
      if (!IsValidDate(next.year, next.month, next.day)) return false;
      break;
    case DateExpressionKind::kMonthDay:
      if (e.month != 0) next.month = e.month;
      next.day = e.day;
      if (!IsValid(next)) return false;
      break;
    case DateExpressionKind::kDay:
      next.day = e.day;
      if (!IsValid(next)) return false;
      break;
    case DateExpressionKind::kRelative:
      if (!AddYears(next, e.year) || !AddMonths(next, e.month) || !AddDays(next, e.day)) {
        return false;
      }
      break;
    // Moves within the Sunday-to-Saturday week that holds the running date. From Wednesday
    // 2024-05-15 (weekday 3), 月曜日 adds 1 - 3 = -2 days to reach 05-13, and 土曜日 adds 3 days to
    // reach 05-18.
    case DateExpressionKind::kWeekday: {
      if (!IsValid(next)) return false;
      const std::int64_t days = DaysFromCivil(next.year, next.month, next.day);
      if (!AddDays(next, e.day - WeekdayFromDays(days))) return false;
      break;
    }
  }
  date = next;
  return true;
}

// Where a record's forms match at position, or -1. A record is tried only
// when one of its forms begins with the character there, normalised without
// the half-width step.
std::int64_t MatchRecordForms(const HtmlText& list, std::int64_t position, const KeywordList& forms,
                              const std::u16string& normalized) {
  const bool may_match = std::any_of(
      forms.begin(), forms.end(),
      [&normalized](const CharList& form) { return !form.empty() && form.front() == normalized; });
  return may_match ? MatchKeywordAt(list, position, forms, false, nullptr) : -1;
}

// Turns full-width ASCII into half-width, hiragana into katakana, then lowers the case, so くりすます
// reaches a record whose forms begin with ク.
std::u16string FilterForm(const std::u16string& element) {
  std::u16string text = element;
  FullToHalfAscii(text);
  HiraganaToKatakana(text);
  ToLowerInPlaceW(text);
  return text;
}

class Chain {
 public:
  Chain(const HtmlText& list, const CivilDate& entry_date, const DateVocabulary& vocabulary)
      : list_(list), vocabulary_(vocabulary) {
    result_.date = entry_date;
  }

  FoundDate Run(std::int64_t p) {
    while (IsInside(list_, p)) {
      std::int64_t tag_end = -1;
      const TagAtPosition tag = ClassifyTagAt(list_, p, &tag_end);
      if (tag == TagAtPosition::kOther) break;
      if (tag == TagAtPosition::kInline) {
        p = tag_end + 1;
        continue;
      }
      std::int64_t end = -1;
      bool stop = false;
      // When a date expression is met at p but refused, stop is set, so the vocabulary is not
      // tried there and the chain ends.
      if (TryExpression(p, &end, &stop) || (!stop && TryVocabulary(p, &end))) {
        Accept(end);
        p = end + 1;
        continue;
      }
      if (stop) break;
      // One の may join two pieces, but not before the first piece and not twice in a row. So の3日前
      // stops at the start, and 3日前のの月曜日 stops after 3日前.
      if (ElementIs(list_[p], u'の') && !first_ && !after_no_) {
        after_no_ = true;
        ++p;
        continue;
      }
      // Any other element ends the chain. A trailing の that was consumed is not counted in end.
      break;
    }
    return result_;
  }

 private:
  // True for the first piece and right after a joining の; any later piece without の is refused.
  bool may_accept() const { return first_ || after_no_; }

  void Accept(std::int64_t end) {
    first_ = false;
    after_no_ = false;
    result_.found = true;
    result_.end = end;
  }

  // True when an expression was accepted; *stop when one was met but the
  // chain ends there.
  bool TryExpression(std::int64_t p, std::int64_t* end, bool* stop) {
    DateExpression e;
    if (!MatchDateExpression(list_, p, &e)) return false;
    *stop = true;
    if (!may_accept()) return false;
    if (e.kind == DateExpressionKind::kYearMonthDay || e.kind == DateExpressionKind::kMonthDay ||
        e.kind == DateExpressionKind::kDay) {
      // Only one absolute piece is allowed per chain. The flag is set before applying, but a
      // failed apply leaves stop set and ends the chain anyway.
      if (absolute_taken_) return false;
      absolute_taken_ = true;
    }
    if (!ApplyExpression(e, result_.date)) return false;
    *stop = false;
    *end = e.end;
    return true;
  }

  bool TryVocabulary(std::int64_t p, std::int64_t* end) {
    const std::u16string normalized = FilterForm(list_[p]);
    return TryRelativeKeyword(p, normalized, end) || TryAnniversary(p, normalized, end);
  }

  bool TryRelativeKeyword(std::int64_t p, const std::u16string& normalized, std::int64_t* end) {
    const std::size_t count =
        std::min(vocabulary_.relative_forms.size(), vocabulary_.relative_keywords.size());
    // Forms and records pair by index, up to the shorter of the two lists.
    for (std::size_t j = 0; j < count; ++j) {
      const std::int64_t e = MatchRecordForms(list_, p, vocabulary_.relative_forms[j], normalized);
      if (e < 0) continue;
      // Only the first matching record counts.
      const RelativeDateKeyword& k = vocabulary_.relative_keywords[j];
      // The offset is compared ignoring case, so RELATIVE counts. Any other offset, or none at
      // all, makes the record absolute.
      if (EqualsIgnoreCaseW(k.offset, u"relative")) {
        CivilDate copy = result_.date;
        // Applied to a copy, so an impossible result such as 来月 from January 31 leaves the date
        // unchanged and the match fails.
        if (k.has_year && !AddYears(copy, k.year)) return false;
        if (k.has_month && !AddMonths(copy, k.month)) return false;
        if (k.has_day && !AddDays(copy, k.day)) return false;
        if (!may_accept()) return false;
        result_.date = copy;
      } else {
        // Fields the record lacks come from the running date, so 元旦 after 来年 keeps the year 2025.
        const CivilDate date = {k.has_year ? k.year : result_.date.year,
                                k.has_month ? k.month : result_.date.month,
                                k.has_day ? k.day : result_.date.day};
        if (!IsValidDate(date.year, date.month, date.day) || absolute_taken_) return false;
        absolute_taken_ = true;
        if (!may_accept()) return false;
        result_.date = date;
      }
      *end = e;
      return true;
    }
    return false;
  }

  bool TryAnniversary(std::int64_t p, const std::u16string& normalized, std::int64_t* end) {
    const std::size_t count =
        std::min(vocabulary_.anniversary_forms.size(), vocabulary_.anniversary_rules.size());
    for (std::size_t j = 0; j < count; ++j) {
      const std::int64_t e =
          MatchRecordForms(list_, p, vocabulary_.anniversary_forms[j], normalized);
      if (e < 0) continue;
      std::int32_t month = 0;
      std::int32_t day = 0;
      // The holiday date is computed for the running year, so 来年の海の日 uses 2025. A rule that yields
      // nothing ends the search without trying later records.
      if (!IsHoliday(vocabulary_.anniversary_rules[j], result_.date.year, &month, &day)) {
        return false;
      }
      // An impossible date lets a later record with the same form try, as 変な日 falls back from
      // February 30 to March 3.
      if (!IsValidDate(result_.date.year, month, day)) continue;
      if (absolute_taken_) return false;
      absolute_taken_ = true;
      if (!may_accept()) return false;
      result_.date.month = month;
      result_.date.day = day;
      *end = e;
      return true;
    }
    return false;
  }

  const HtmlText& list_;
  const DateVocabulary& vocabulary_;
  FoundDate result_;
  bool first_ = true;
  bool after_no_ = false;
  bool absolute_taken_ = false;
};

}  // namespace

FoundDate FindDates(const HtmlText& list, std::int64_t start, const CivilDate& entry_date,
                    const DateVocabulary& vocabulary) {
  // A fresh Chain is built for each call, so no state carries over between searches.
  return Chain(list, entry_date, vocabulary).Run(start);
}

}  // namespace quorvane
