// The engine's copy text (ScriptValue::ReadCopyText) read into one flat list
// of values, for writers that put an object's members in another order than
// the copy's without building a tree: an array or object is followed by the
// values of its elements or members and knows where they end.
//
// The list reads the copy as ReadScriptValue does: undefined is kept as
// null, keys left without a value (where the budget ran out) are dropped,
// and anything left out or malformed ends the reading, as does a key that
// holds NUL or a lone surrogate.
#ifndef VELMORA_BRIDGE_COPY_VALUE_LIST_H_
#define VELMORA_BRIDGE_COPY_VALUE_LIST_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/copy_text_scanner.h"
#include "platform/script_value.h"

namespace quorvane {

struct CopyNode {
  enum class Kind : std::uint8_t {
    kNull,
    kTrue,
    kFalse,
    kNumber,
    kString,
    kArray,
    kObject,
    kNumberArray,   // its elements in `numbers`
    kNumberObject,  // its members' values in `numbers`
  };
  Kind kind = Kind::kNull;
  bool plain = false;           // strings: as CopyTextScanner::StringLiteral tells
  std::uint32_t count = 0;      // elements or members
  std::uint32_t end = 0;        // the index after this value and all inside it
  std::uint32_t first_key = 0;  // objects: where their keys start in the key list
  double number = 0;
  std::string_view literal;  // strings: the copy's literal, quotes included
  const std::vector<double>* numbers = nullptr;
};

class CopyValueList {
 public:
  // Reads the copy; false when anything was left out or the text is
  // malformed. The list refers to `text` and `number_lists`, which must
  // outlive it.
  bool Read(std::string_view text, const ScriptValue::NumberLists& number_lists);

  // The values, the first the copied value itself.
  const std::vector<CopyNode>& nodes() const { return nodes_; }

  // The index-th key as UTF-8, and whether the copy's literal holds it as
  // it is (CopyTextScanner::StringLiteral's `plain`).
  std::string_view key(std::uint32_t index) const {
    return std::string_view(keys_[index].data, keys_[index].size);
  }
  bool plain_key(std::uint32_t index) const { return keys_[index].plain != 0; }

 private:
  // A key's UTF-8: inside its literal in the text, or among the decoded
  // keys.
  struct Key {
    const char* data;
    std::uint64_t size : 63;
    std::uint64_t plain : 1;
  };

  bool Value(CopyTextScanner& scan, int depth);
  bool NumberList(CopyTextScanner& scan, std::size_t index);
  bool Elements(CopyTextScanner& scan, std::size_t index, int depth);
  bool Members(CopyTextScanner& scan, std::size_t index, int depth);
  bool AddKey(std::string_view literal, bool plain);

  std::vector<CopyNode> nodes_;
  std::vector<Key> keys_;
  std::deque<std::string> decoded_keys_;  // a deque keeps its texts in place
};

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_COPY_VALUE_LIST_H_
