#include "bridge/task_result_object.h"

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/value_tree_conversion.h"
#include "core/task_type.h"

namespace quorvane {
namespace {

// Counts and sizes reach the page as 32-bit ints, cut as the page always got them.
PageValue Cut32(std::int64_t value) { return PageValue::Int(static_cast<std::int32_t>(value)); }
PageValue Cut32(std::uint64_t value) { return PageValue::Int(static_cast<std::int32_t>(value)); }

PageValue JsonValue(const TaskResult& result) {
  return result.json ? ValueTreeToPageValue(*result.json) : PageValue::Null();
}

PageValue Texts(const std::vector<std::u16string>& texts) {
  PageValue list = PageValue::NewArray();
  for (const std::u16string& text : texts) list.Append(PageValue::String(text));
  return list;
}

PageValue WordCountObject(const WordCount& word) {
  PageValue object = PageValue::NewObject();
  object.Set("word", PageValue::String(word.word));
  object.Set("count", Cut32(word.count));
  return object;
}

PageValue WordCounts(const std::vector<WordCount>& words) {
  PageValue list = PageValue::NewArray();
  for (const WordCount& word : words) list.Append(WordCountObject(word));
  return list;
}

PageValue GraphNodes(const std::vector<WordGraphNode>& nodes) {
  PageValue list = PageValue::NewArray();
  for (const WordGraphNode& node : nodes) {
    PageValue object = PageValue::NewObject();
    object.Set("count", Cut32(node.count));
    object.Set("wordList", WordCounts(node.links));
    object.Set("word", PageValue::String(node.word));
    list.Append(std::move(object));
  }
  return list;
}

void SetSearchKeys(const TaskResult& result, PageValue& object) {
  PageValue hits = PageValue::NewArray();
  for (const SearchHit& hit : result.searchResult) {
    PageValue entry = PageValue::NewObject();
    entry.Set("date", PageValue::StringUtf8(hit.date));
    entry.Set("guid", PageValue::StringUtf8(hit.guid));
    entry.Set("userName", PageValue::StringUtf8(hit.userName));
    hits.Append(std::move(entry));
  }
  object.Set("searchResult", std::move(hits));
  object.Set("rowCount", PageValue::Int(result.rowCount));
  object.Set("elapsedTime", PageValue::Int(result.elapsedTime));
}

void SetKindKeys(const TaskResult& result, PageValue& object) {
  switch (result.type) {
    case kTaskTypeLoadTextFile:
      if (result.hasJson) {
        object.Set("json", JsonValue(result));
      } else {
        object.Set("text", PageValue::String(result.text));
      }
      break;
    case kTaskTypeLoadLog:
      object.Set("year", PageValue::Int(result.year));
      object.Set("month", PageValue::Int(result.month));
      object.Set("day", PageValue::Int(result.day));
      break;
    case kTaskTypeLoadImage:
      object.Set("guid", PageValue::String(result.guid));
      object.Set("userName", PageValue::String(result.userName));
      if (result.error != 0) break;
      object.Set("imageType", PageValue::String(result.imageType));
      object.Set("base64", PageValue::StringUtf8(result.base64));
      object.Set("base64Size", Cut32(result.base64Size));
      object.Set("base64Position", Cut32(result.base64Position));
      break;
    case kTaskTypeSearch:
    case kTaskTypeSearchFile:
      SetSearchKeys(result, object);
      break;
    case kTaskTypeDownloadJson:
    case kTaskTypeUserProfile:
      object.Set("json", JsonValue(result));
      break;
    case kTaskTypeAutoComplete:
      object.Set("resultList", Texts(result.resultWords));
      break;
    case kTaskTypeRelatedWords:
      object.Set("resultList", Texts(result.resultWords));
      object.Set("guid", PageValue::String(result.guid));
      break;
    case kTaskTypeTrendWords:
      object.Set("resultList", WordCounts(result.wordCounts));
      break;
    case kTaskTypeWordGraph:
      object.Set("guid", PageValue::String(result.guid));
      object.Set("resultList", GraphNodes(result.graphNodes));
      break;
    case kTaskTypeRecentTags:
      object.Set("guid", PageValue::String(result.guid));
      object.Set("resultList", Texts(result.resultTexts));
      break;
    case kTaskTypeRescueUserEnumeration:
    case kTaskTypeImportAnalysis:
      object.Set("jsonText", PageValue::String(result.jsonText));
      break;
    case kTaskTypeImportExecute:
    case kTaskTypeExport:
      object.Set("text", PageValue::String(result.text));
      break;
    case kTaskTypeSearchWord:
      object.Set("date", PageValue::String(result.date));
      object.Set("guid", PageValue::String(result.guid));
      object.Set("color", PageValue::String(result.color));
      object.Set("text", PageValue::String(result.text));
      object.Set("userName", PageValue::String(result.userName));
      object.Set("future", PageValue::Bool(result.future));
      object.Set("popupGuid", PageValue::String(result.popupGuid));
      break;
    case kTaskTypeGetArticleCategory:
      object.Set("guid", PageValue::String(result.guid));
      object.Set("userName", PageValue::String(result.userName));
      object.Set("popupGuid", PageValue::String(result.popupGuid));
      object.Set("resultList", Texts(result.resultTexts));
      break;
    default:  // writes, saves, deletions, input emulation: the common keys only
      break;
  }
}

}  // namespace

PageValue TaskResultObject(const TaskResult& result) {
  PageValue object = PageValue::NewObject();
  object.Set("type", PageValue::Int(result.type));
  object.Set("filepath", PageValue::String(result.filepath));
  object.Set("loadAs", PageValue::String(result.loadAs));
  object.Set("tag", PageValue::String(result.tag));
  object.Set("error", PageValue::Int(result.error));
  SetKindKeys(result, object);
  return object;
}

bool HasEntryListToHandOver(const TaskResult& result) {
  return result.type == kTaskTypeLoadLog && result.error == 0 && result.hasJson && result.json != nullptr;
}

}  // namespace quorvane
