/*
 * Reads the page's analysis objects key by key into DominantResult and TextAppears. Each Read
 * helper looks up one key and overwrites its field only when the value has the matching kind, so a
 * missing or mistyped key leaves the record's default in place. ReadTexts instead appends the
 * string elements of an array. ReadAppearPattern serves the heading, date and time alike.
 */
#include "bridge/import_page_values.h"

#include <string>
#include <vector>

namespace quorvane {
namespace {

void ReadBool(const PageValue& object, const char* key, bool& field) {
  const PageValue* value = object.Find(key);
  if (value != nullptr && value->IsBool()) field = value->GetBool();
}

void ReadText(const PageValue& object, const char* key, std::string& field) {
  const PageValue* value = object.Find(key);
  if (value != nullptr && value->IsString()) field = value->GetStringUtf8();
}

void ReadInt(const PageValue& object, const char* key, int& field) {
  const PageValue* value = object.Find(key);
  // Only an int value is taken: 2.5 or 3000000000 leave the field unchanged.
  if (value != nullptr && value->IsInt()) field = value->GetInt();
}

void ReadNumber(const PageValue& object, const char* key, double& field) {
  const PageValue* value = object.Find(key);
  // Any number is taken, so a whole 1 becomes 1.0.
  if (value != nullptr && value->IsDouble()) field = value->GetDouble();
}

// The string elements, in order; other elements are skipped.
void ReadTexts(const PageValue& object, const char* key, std::vector<std::string>& field) {
  const PageValue* value = object.Find(key);
  if (value == nullptr || !value->IsArray()) return;
  for (const PageValue& element : value->GetArray()) {
    // Appends, so ['a', 3, 'b', null] adds "a" and "b"; the field should start empty to mirror the
    // page's array.
    if (element.IsString()) field.push_back(element.GetStringUtf8());
  }
}

void ReadAppearPattern(const PageValue& object, AppearPattern& pattern) {
  ReadInt(object, "regexIndex", pattern.regexIndex);
  ReadText(object, "regexCapture", pattern.regexCapture);
  ReadInt(object, "leftCount", pattern.leftCount);
  ReadInt(object, "rightCount", pattern.rightCount);
  ReadText(object, "leftText", pattern.leftText);
  ReadText(object, "rightText", pattern.rightText);
}

}  // namespace

DominantResult DominantResultFromPage(const PageValue& value) {
  DominantResult result;
  if (!value.IsObject()) return result;
  ReadBool(value, "ok", result.ok);
  ReadText(value, "reason", result.reason);
  const PageValue* best = value.Find("best");
  if (best == nullptr || !best->IsObject()) return result;
  // Created before any key is read, so a best of {} is still present with all defaults.
  DominantPattern& pattern = result.best.emplace();
  ReadText(*best, "id", pattern.id);
  ReadText(*best, "label", pattern.label);
  ReadInt(*best, "count", pattern.count);
  ReadNumber(*best, "coverage", pattern.coverage);
  ReadNumber(*best, "confidence", pattern.confidence);
  ReadTexts(*best, "examples", pattern.examples);
  ReadText(*best, "regexSource", pattern.regexSource);
  ReadTexts(*best, "groups", pattern.groups);
  return result;
}

std::optional<TextAppears> TextAppearsFromPage(const PageValue& value) {
  if (!value.IsObject()) return std::nullopt;
  TextAppears appears;
  // The heading's keys sit on the object itself, next to its "date" and "time".
  ReadAppearPattern(value, appears.heading);
  // A date that is not an object, such as 'x', leaves the date pattern at its defaults.
  if (const PageValue* date = value.Find("date"); date != nullptr && date->IsObject()) {
    ReadAppearPattern(*date, appears.date);
  }
  if (const PageValue* time = value.Find("time"); time != nullptr && time->IsObject()) {
    ReadAppearPattern(*time, appears.time);
  }
  return appears;
}

}  // namespace quorvane
