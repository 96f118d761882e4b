/*
 * Builds the page object for one finished task: five common keys, then the fields that the task's
 * kind fills in TaskResult. Every key is a StoredLiteral decoded at each Set. The tests compare
 * the JSON text, so the order of the Set calls is the key order the page sees. Small builders turn
 * string lists, word counts, graph nodes and search hits into arrays. A load-log result never
 * carries its entry list here; HasEntryListToHandOver tells the caller when that list must follow
 * through the hand-over.
 */
#include "bridge/task_result_object.h"

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/value_tree_conversion.h"
#include "common/stored_literal.h"
#include "core/task_type.h"

namespace quorvane {
namespace {

// The result objects' keys, kept in their stored form like the program's
// other literals and decoded at each use.
constexpr StoredLiteral kBase64Key("base64");
constexpr StoredLiteral kBase64PositionKey("base64Position");
constexpr StoredLiteral kBase64SizeKey("base64Size");
constexpr StoredLiteral kColorKey("color");
constexpr StoredLiteral kCountKey("count");
constexpr StoredLiteral kDateKey("date");
constexpr StoredLiteral kDayKey("day");
constexpr StoredLiteral kElapsedTimeKey("elapsedTime");
constexpr StoredLiteral kErrorKey("error");
constexpr StoredLiteral kFilepathKey("filepath");
constexpr StoredLiteral kFutureKey("future");
constexpr StoredLiteral kGuidKey("guid");
constexpr StoredLiteral kImageTypeKey("imageType");
constexpr StoredLiteral kJsonKey("json");
constexpr StoredLiteral kJsonTextKey("jsonText");
constexpr StoredLiteral kLoadAsKey("loadAs");
constexpr StoredLiteral kMonthKey("month");
constexpr StoredLiteral kPopupGuidKey("popupGuid");
constexpr StoredLiteral kResultListKey("resultList");
constexpr StoredLiteral kRowCountKey("rowCount");
constexpr StoredLiteral kSearchResultKey("searchResult");
constexpr StoredLiteral kTagKey("tag");
constexpr StoredLiteral kTextKey("text");
constexpr StoredLiteral kTypeKey("type");
constexpr StoredLiteral kUserNameKey("userName");
constexpr StoredLiteral kWordKey("word");
constexpr StoredLiteral kWordListKey("wordList");
constexpr StoredLiteral kYearKey("year");


// Counts and sizes reach the page as 32-bit ints, cut as the page always got them.
PageValue Cut32(std::int64_t value) { return PageValue::Int(static_cast<std::int32_t>(value)); }
// Keeps only the low 32 bits by wrapping. A base64Size of 2^32 + 4 comes out as 4, and a count of
// 2^32 + 1 comes out as 1, as the shape test expects. Values from 2^31 to 2^32 − 1 turn negative.
PageValue Cut32(std::uint64_t value) { return PageValue::Int(static_cast<std::int32_t>(value)); }

// A result with no tree gives null, so a kind that always sets the json key still sets it, with
// null as its value.
PageValue JsonValue(const TaskResult& result) {
  return result.json ? ValueTreeToPageValue(*result.json) : PageValue::Null();
}

// Strings go over in vector order. An empty vector gives an empty array, not null.
PageValue Texts(const std::vector<std::u16string>& texts) {
  PageValue list = PageValue::NewArray();
  for (const std::u16string& text : texts) list.Append(PageValue::String(text));
  return list;
}

PageValue WordCountObject(const WordCount& word) {
  PageValue object = PageValue::NewObject();
  object.Set(DecodeLiteral(kWordKey), PageValue::String(word.word));
  object.Set(DecodeLiteral(kCountKey), Cut32(word.count));
  return object;
}

PageValue WordCounts(const std::vector<WordCount>& words) {
  PageValue list = PageValue::NewArray();
  for (const WordCount& word : words) list.Append(WordCountObject(word));
  return list;
}

// Each node's keys go in the order count, wordList, word, which is the order the graph case's
// expected text uses. A node with no links gets an empty wordList.
PageValue GraphNodes(const std::vector<WordGraphNode>& nodes) {
  PageValue list = PageValue::NewArray();
  for (const WordGraphNode& node : nodes) {
    PageValue object = PageValue::NewObject();
    object.Set(DecodeLiteral(kCountKey), Cut32(node.count));
    object.Set(DecodeLiteral(kWordListKey), WordCounts(node.links));
    object.Set(DecodeLiteral(kWordKey), PageValue::String(node.word));
    list.Append(std::move(object));
  }
  return list;
}

// Search hits hold narrow strings, hence StringUtf8, while most other result text is UTF-16. With
// no hits the three keys are still set, giving an empty list and zero row count and time.
void SetSearchKeys(const TaskResult& result, PageValue& object) {
  PageValue hits = PageValue::NewArray();
  for (const SearchHit& hit : result.searchResult) {
    PageValue entry = PageValue::NewObject();
    entry.Set(DecodeLiteral(kDateKey), PageValue::StringUtf8(hit.date));
    entry.Set(DecodeLiteral(kGuidKey), PageValue::StringUtf8(hit.guid));
    entry.Set(DecodeLiteral(kUserNameKey), PageValue::StringUtf8(hit.userName));
    hits.Append(std::move(entry));
  }
  object.Set(DecodeLiteral(kSearchResultKey), std::move(hits));
  object.Set(DecodeLiteral(kRowCountKey), PageValue::Int(result.rowCount));
  object.Set(DecodeLiteral(kElapsedTimeKey), PageValue::Int(result.elapsedTime));
}

// Adds the fields of the task's kind. Kinds that share a case get the same keys; kinds without a
// case keep only the common five.
void SetKindKeys(const TaskResult& result, PageValue& object) {
  switch (result.type) {
    case kTaskTypeLoadTextFile:
      // hasJson picks between the parsed tree and the raw text. With hasJson set but no tree, the
      // json key is null.
      if (result.hasJson) {
        object.Set(DecodeLiteral(kJsonKey), JsonValue(result));
      } else {
        object.Set(DecodeLiteral(kTextKey), PageValue::String(result.text));
      }
      break;
    // Only the date goes on the object; the entries are left to the caller's hand-over. So a
    // failed load, like error 2 in the shape test, shows year, month and day but no json.
    case kTaskTypeLoadLog:
      object.Set(DecodeLiteral(kYearKey), PageValue::Int(result.year));
      object.Set(DecodeLiteral(kMonthKey), PageValue::Int(result.month));
      object.Set(DecodeLiteral(kDayKey), PageValue::Int(result.day));
      break;
    case kTaskTypeLoadImage:
      object.Set(DecodeLiteral(kGuidKey), PageValue::String(result.guid));
      object.Set(DecodeLiteral(kUserNameKey), PageValue::String(result.userName));
      // A failed image load stops after guid and userName, so the page sees no image type or data
      // even when the result has them.
      if (result.error != 0) break;
      object.Set(DecodeLiteral(kImageTypeKey), PageValue::String(result.imageType));
      // Each result is one piece of the image's base64 text. base64Size is the whole length and
      // base64Position is where this piece ends: the image test sees 1024, 2048 and 2500 for a
      // 2500-character text.
      object.Set(DecodeLiteral(kBase64Key), PageValue::StringUtf8(result.base64));
      object.Set(DecodeLiteral(kBase64SizeKey), Cut32(result.base64Size));
      object.Set(DecodeLiteral(kBase64PositionKey), Cut32(result.base64Position));
      break;
    case kTaskTypeSearch:
    case kTaskTypeSearchFile:
      SetSearchKeys(result, object);
      break;
    case kTaskTypeDownloadJson:
    case kTaskTypeUserProfile:
      // Download and profile results share the json key. When no tree is set, the value is null.
      object.Set(DecodeLiteral(kJsonKey), JsonValue(result));
      break;
    case kTaskTypeAutoComplete:
      object.Set(DecodeLiteral(kResultListKey), Texts(result.resultWords));
      break;
    case kTaskTypeRelatedWords:
      object.Set(DecodeLiteral(kResultListKey), Texts(result.resultWords));
      object.Set(DecodeLiteral(kGuidKey), PageValue::String(result.guid));
      break;
    case kTaskTypeTrendWords:
      object.Set(DecodeLiteral(kResultListKey), WordCounts(result.wordCounts));
      break;
    case kTaskTypeWordGraph:
      object.Set(DecodeLiteral(kGuidKey), PageValue::String(result.guid));
      object.Set(DecodeLiteral(kResultListKey), GraphNodes(result.graphNodes));
      break;
    case kTaskTypeRecentTags:
      object.Set(DecodeLiteral(kGuidKey), PageValue::String(result.guid));
      object.Set(DecodeLiteral(kResultListKey), Texts(result.resultTexts));
      break;
    case kTaskTypeRescueUserEnumeration:
    case kTaskTypeImportAnalysis:
      // jsonText goes over as a string, unparsed, so the page parses it itself.
      object.Set(DecodeLiteral(kJsonTextKey), PageValue::String(result.jsonText));
      break;
    case kTaskTypeImportExecute:
    case kTaskTypeExport:
      object.Set(DecodeLiteral(kTextKey), PageValue::String(result.text));
      break;
    case kTaskTypeSearchWord:
      object.Set(DecodeLiteral(kDateKey), PageValue::String(result.date));
      object.Set(DecodeLiteral(kGuidKey), PageValue::String(result.guid));
      object.Set(DecodeLiteral(kColorKey), PageValue::String(result.color));
      object.Set(DecodeLiteral(kTextKey), PageValue::String(result.text));
      object.Set(DecodeLiteral(kUserNameKey), PageValue::String(result.userName));
      object.Set(DecodeLiteral(kFutureKey), PageValue::Bool(result.future));
      object.Set(DecodeLiteral(kPopupGuidKey), PageValue::String(result.popupGuid));
      break;
    case kTaskTypeGetArticleCategory:
      object.Set(DecodeLiteral(kGuidKey), PageValue::String(result.guid));
      object.Set(DecodeLiteral(kUserNameKey), PageValue::String(result.userName));
      object.Set(DecodeLiteral(kPopupGuidKey), PageValue::String(result.popupGuid));
      object.Set(DecodeLiteral(kResultListKey), Texts(result.resultTexts));
      break;
    default:  // writes, saves, deletions, input emulation: the common keys only
      break;
  }
}

}  // namespace

// The common keys are always set, even when empty, before SetKindKeys appends the rest. The type
// goes over as the int stored in the result.
PageValue TaskResultObject(const TaskResult& result) {
  PageValue object = PageValue::NewObject();
  object.Set(DecodeLiteral(kTypeKey), PageValue::Int(result.type));
  object.Set(DecodeLiteral(kFilepathKey), PageValue::String(result.filepath));
  object.Set(DecodeLiteral(kLoadAsKey), PageValue::String(result.loadAs));
  object.Set(DecodeLiteral(kTagKey), PageValue::String(result.tag));
  object.Set(DecodeLiteral(kErrorKey), PageValue::Int(result.error));
  SetKindKeys(result, object);
  return object;
}

// All four conditions must hold: a load-log result, no error, hasJson set and a tree present. A
// failed load therefore pops with only its date keys.
bool HasEntryListToHandOver(const TaskResult& result) {
  return result.type == kTaskTypeLoadLog && result.error == 0 && result.hasJson && result.json != nullptr;
}

}  // namespace quorvane
