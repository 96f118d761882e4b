// One popped task result, in plain C++ values: the bridge turns it into the
// script object the page receives. Every field starts empty, false or 0 and
// PopTaskResult writes only the fields its task's kind names.
#ifndef VELMORA_CORE_TASK_RESULT_H_
#define VELMORA_CORE_TASK_RESULT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "common/word_count.h"

namespace quorvane {

// One entry found by a search (UTF-8 texts).
struct SearchHit {
  std::string date;
  std::string guid;
  std::string userName;

  bool operator==(const SearchHit&) const = default;
};

struct WordGraphNode {
  std::u16string word;
  std::uint64_t count = 0;
  std::vector<WordCount> links;

  bool operator==(const WordGraphNode&) const = default;
};

struct TaskResult {
  std::int32_t type = 0;
  // The task's status: 0, or a Windows error code.
  std::int32_t error = 0;
  std::u16string filepath;
  std::u16string loadAs;
  std::u16string tag;
  std::u16string userName;
  std::u16string popupGuid;
  std::u16string text;
  std::u16string jsonText;
  // `json` holds the result (for the kinds whose alternative is `text`).
  bool hasJson = false;
  // A parsed value or a list of entries; null when there is none. Shared
  // with nobody once the task is gone.
  std::shared_ptr<const ValueTree> json;
  std::u16string guid;
  std::u16string imageType;
  // One slice of an attachment's base64 text.
  std::string base64;
  std::int64_t base64Size = 0;
  std::int64_t base64Position = 0;
  std::vector<std::u16string> resultTexts;
  std::u16string date;
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::u16string color;
  std::vector<SearchHit> searchResult;
  std::int32_t rowCount = 0;
  std::vector<std::u16string> resultWords;
  std::vector<WordCount> wordCounts;
  std::vector<WordGraphNode> graphNodes;
  bool future = false;
  std::int32_t elapsedTime = 0;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_TASK_RESULT_H_
