/*
 * Reads the page's calendar vocabulary from parsed JSON trees into relative-date keyword and
 * anniversary records, and keeps those records in a per-core EntryCalendarRules. Member names are
 * looked up through DecodeLiteral(StoredLiteral(...)). Each reader leaves a field at its default
 * when the member has the wrong type. The core functions first fetch or install the rules object,
 * then parse outside the lock, and take TaskLock only for the change to the lists.
 */
#include "content/calendar_rules.h"

#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "content/keyword_match.h"
#include "core/app_core.h"

namespace quorvane {
namespace {

// Returns a pointer into the tree, or null when the key is absent. The pointer is valid only while
// `object` lives.
const ValueTree* Member(const ValueTree& object, const std::string& key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A non-string value leaves *out unchanged.
void ReadString(const ValueTree& object, const std::string& key, std::u16string* out) {
  const ValueTree* value = Member(object, key);
  if (value != nullptr && value->is_string())
    *out = Utf8ToWide(value->get_ref<const std::string&>());
}

// Integers within 32 bits only: 1.5, "1", true or 2^31 leave the field
// absent. Script numbers arrive as doubles, so whole doubles count too.
void ReadInt(const ValueTree& object, const std::string& key, bool* present, std::int32_t* out) {
  const ValueTree* value = Member(object, key);
  if (value == nullptr || !value->is_number()) return;
  // The range test is written negated so that a NaN also counts as out of range. 2147483648 is
  // rejected; -2147483648 and 2.0 are accepted, the latter as 2.
  const double number = value->get<double>();
  if (!(number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) ||
      number != std::trunc(number)) {
    return;
  }
  *present = true;
  *out = static_cast<std::int32_t>(number);
}

// Accepts only an array. Non-string elements are skipped. An empty string still adds an empty
// keyword.
void ReadForms(const ValueTree& object, KeywordList* forms) {
  const ValueTree* value = Member(object, DecodeLiteral(StoredLiteral("keyword")));
  if (value == nullptr || !value->is_array()) return;
  for (const ValueTree& element : *value) {
    if (element.is_string()) {
      forms->push_back(MakeNormalizedKeyword(Utf8ToWide(element.get_ref<const std::string&>())));
    }
  }
}

// Every field is read whatever combination is present. The values are not checked against month or
// weekday ranges.
AnniversaryEnactment ReadEnactment(const ValueTree& object) {
  AnniversaryEnactment e;
  ReadInt(object, DecodeLiteral(StoredLiteral("start")), &e.has_start, &e.start);
  ReadInt(object, DecodeLiteral(StoredLiteral("end")), &e.has_end, &e.end);
  ReadInt(object, DecodeLiteral(StoredLiteral("month")), &e.has_month, &e.month);
  ReadInt(object, DecodeLiteral(StoredLiteral("day")), &e.has_day, &e.day);
  ReadInt(object, DecodeLiteral(StoredLiteral("nth")), &e.has_nth, &e.nth);
  ReadInt(object, DecodeLiteral(StoredLiteral("week")), &e.has_week, &e.week);
  ReadString(object, DecodeLiteral(StoredLiteral("type")), &e.type);
  return e;
}

// Copies each record's forms, so the result does not depend on the records staying alive.
template <typename Record>
std::vector<KeywordList> FormsOfRecords(const std::vector<Record>& records) {
  std::vector<KeywordList> forms;
  forms.reserve(records.size());
  for (const Record& record : records) forms.push_back(record.forms);
  return forms;
}

}  // namespace

// A non-array gives an empty result, and non-object elements are skipped. An object with no known
// members still yields a record with all defaults.
std::vector<RelativeDateKeyword> ReadRelativeDateKeywords(const ValueTree& array) {
  std::vector<RelativeDateKeyword> keywords;
  if (!array.is_array()) return keywords;
  for (const ValueTree& element : array) {
    if (!element.is_object()) continue;
    RelativeDateKeyword k;
    ReadString(element, DecodeLiteral(StoredLiteral("name")), &k.name);
    ReadForms(element, &k.forms);
    ReadString(element, DecodeLiteral(StoredLiteral("offset")), &k.offset);
    ReadInt(element, DecodeLiteral(StoredLiteral("year")), &k.has_year, &k.year);
    ReadInt(element, DecodeLiteral(StoredLiteral("month")), &k.has_month, &k.month);
    ReadInt(element, DecodeLiteral(StoredLiteral("day")), &k.has_day, &k.day);
    keywords.push_back(std::move(k));
  }
  return keywords;
}

std::vector<AnniversaryRule> ReadAnniversaryRules(const ValueTree& array) {
  std::vector<AnniversaryRule> rules;
  if (!array.is_array()) return rules;
  for (const ValueTree& element : array) {
    if (!element.is_object()) continue;
    AnniversaryRule rule;
    ReadString(element, DecodeLiteral(StoredLiteral("name")), &rule.name);
    const ValueTree* available = Member(element, DecodeLiteral(StoredLiteral("available")));
    // Only JSON true sets the flag; 1 or "true" leaves it false.
    rule.available = available != nullptr && available->is_boolean() && available->get<bool>();
    ReadForms(element, &rule.forms);
    const ValueTree* enactments = Member(element, DecodeLiteral(StoredLiteral("enactment")));
    // Enactments must come as an array. A single object in their place is ignored.
    if (enactments != nullptr && enactments->is_array()) {
      for (const ValueTree& enactment : *enactments) {
        if (enactment.is_object()) rule.enactments.push_back(ReadEnactment(enactment));
      }
    }
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::vector<KeywordList> FormsOf(const std::vector<RelativeDateKeyword>& keywords) {
  return FormsOfRecords(keywords);
}

std::vector<KeywordList> FormsOf(const std::vector<AnniversaryRule>& rules) {
  return FormsOfRecords(rules);
}

EntryCalendarRules& GetEntryCalendarRules(AppCore& core) {
  // When the core holds no rules, or rules of another type, a fresh EntryCalendarRules is
  // installed through SetCalendarRules. The returned reference then points at the object the core
  // keeps.
  auto* rules = dynamic_cast<EntryCalendarRules*>(core.GetCalendarRules());
  if (rules == nullptr) {
    auto fresh = std::make_unique<EntryCalendarRules>();
    rules = fresh.get();
    core.SetCalendarRules(std::move(fresh));
  }
  return *rules;
}

void ClearRelativeDateKeywords(AppCore& core) {
  EntryCalendarRules& rules = GetEntryCalendarRules(core);
  // The rules are fetched before the lock is taken because GetEntryCalendarRules may install them
  // and must run outside the task mutex.
  TaskLock lock(core);
  rules.relative_date_keywords.clear();
}

void SetRelativeDateKeywords(AppCore& core, const ValueTree& array) {
  EntryCalendarRules& rules = GetEntryCalendarRules(core);
  // Parsing happens before locking, so the mutex is held only while the records are moved in.
  std::vector<RelativeDateKeyword> read = ReadRelativeDateKeywords(array);
  TaskLock lock(core);
  // Appends to the existing list; Clear must run first to replace it.
  for (RelativeDateKeyword& k : read) rules.relative_date_keywords.push_back(std::move(k));
}

void ClearAnniversaryRules(AppCore& core) {
  EntryCalendarRules& rules = GetEntryCalendarRules(core);
  TaskLock lock(core);
  rules.anniversary_rules.clear();
}

void SetAnniversaryRules(AppCore& core, const ValueTree& array) {
  EntryCalendarRules& rules = GetEntryCalendarRules(core);
  std::vector<AnniversaryRule> read = ReadAnniversaryRules(array);
  TaskLock lock(core);
  for (AnniversaryRule& rule : read) rules.anniversary_rules.push_back(std::move(rule));
}

}  // namespace quorvane
