/*
 * Fills a flat node list in pre-order by recursive descent over the copy text. Each Value call
 * appends its own node first, then its children, and afterwards records end as the list size, so a
 * reader skips a whole subtree by jumping to end. Keys go to a separate list; an object notes only
 * where its keys begin. Read clears all three lists first, and one false from any step ends the
 * reading.
 */
#include "bridge/copy_value_list.h"

#include <optional>
#include <string>
#include <utility>

#include "common/value_tree.h"

namespace quorvane {

// The copy must begin with '-' and be used up exactly by one value; text left over fails.
bool CopyValueList::Read(std::string_view text, const ScriptValue::NumberLists& number_lists) {
  nodes_.clear();
  keys_.clear();
  decoded_keys_.clear();
  CopyTextScanner scan(text, number_lists);
  return scan.Take('-') && Value(scan, 0) && scan.AtEnd();
}

// The node is reached by index, never held by reference, because the children's emplace_back may
// reallocate nodes_.
bool CopyValueList::Value(CopyTextScanner& scan, int depth) {
  using Kind = CopyNode::Kind;
  const std::size_t index = nodes_.size();
  nodes_.emplace_back();
  bool read = true;
  switch (scan.Peek()) {
    // Both take one character and leave the kind at kNull.
    case 'u':  // undefined is kept as null
    case 'n':
      scan.Skip();
      break;
    case 't':
      scan.Skip();
      nodes_[index].kind = Kind::kTrue;
      break;
    case 'f':
      scan.Skip();
      nodes_[index].kind = Kind::kFalse;
      break;
    case '"':
      nodes_[index].kind = Kind::kString;
      nodes_[index].literal = scan.StringLiteral(&nodes_[index].plain);
      // An empty literal means the string never ended.
      read = !nodes_[index].literal.empty();
      break;
    case '[':
      // At kValueTreeMaxDepth nesting, a further array, object or number list fails the read
      // rather than being cut short.
      read = depth < kValueTreeMaxDepth && Elements(scan, index, depth);
      break;
    case '{':
      read = depth < kValueTreeMaxDepth && Members(scan, index, depth);
      break;
    case '#':
      nodes_[index].kind = Kind::kNumberArray;
      read = depth < kValueTreeMaxDepth && NumberList(scan, index);
      break;
    // A value starting with 'x' fails at once, before its node gets an end.
    case 'x':
      return false;
    default:
      nodes_[index].kind = Kind::kNumber;
      read = ParseCopyNumber(scan.NumberText(), &nodes_[index].number);
      break;
  }
  // For [1,2] at index 0, the nodes are 0, 1 and 2, and node 0 gets end 3.
  nodes_[index].end = static_cast<std::uint32_t>(nodes_.size());
  return read;
}

bool CopyValueList::NumberList(CopyTextScanner& scan, std::size_t index) {
  const std::vector<double>* numbers = scan.List();
  if (numbers == nullptr) return false;
  nodes_[index].numbers = numbers;
  nodes_[index].count = static_cast<std::uint32_t>(numbers->size());
  return true;
}

bool CopyValueList::Elements(CopyTextScanner& scan, std::size_t index, int depth) {
  scan.Skip();
  nodes_[index].kind = CopyNode::Kind::kArray;
  // "[]" returns here with count 0.
  if (scan.Take(']')) return true;
  std::uint32_t count = 0;
  do {
    if (!Value(scan, depth + 1)) return false;
    ++count;
  } while (scan.Take(','));
  // The count is set only after every element is read.
  nodes_[index].count = count;
  return scan.Take(']');
}

// "{" keys as a JSON list, then "," and a value for each key, or the values
// as one number list.
bool CopyValueList::Members(CopyTextScanner& scan, std::size_t index, int depth) {
  // The layout is '{' then a key array; each key is followed by a ',' and its value, or else all
  // the values come as one "#k" list.
  scan.Skip();
  if (!scan.Take('[')) return false;
  const std::size_t first_key = keys_.size();
  if (!scan.Take(']')) {
    do {
      if (scan.Peek() != '"') return false;
      bool plain = false;
      const std::string_view literal = scan.StringLiteral(&plain);
      if (!AddKey(literal, plain)) return false;
    } while (scan.Take(','));
    if (!scan.Take(']')) return false;
  }
  const std::size_t key_count = keys_.size() - first_key;
  nodes_[index].kind = CopyNode::Kind::kObject;
  nodes_[index].first_key = static_cast<std::uint32_t>(first_key);
  std::size_t read = 0;
  if (scan.Peek() == '#') {
    // The list must hold exactly one number per key; for keys ["a","b"], "#0" must hold two
    // numbers.
    if (!NumberList(scan, index) || nodes_[index].numbers->size() != key_count) return false;
    nodes_[index].kind = CopyNode::Kind::kNumberObject;
    read = key_count;
  }
  // Reading stops at the first key with no ',' after it; count records how many values were read,
  // so the keys after that have no value.
  for (; read < key_count && scan.Take(','); ++read) {
    if (!Value(scan, depth + 1)) return false;
  }
  nodes_[index].count = static_cast<std::uint32_t>(read);
  // Values beyond the keys are read only to find whether they left
  // anything out.
  const std::size_t kept = nodes_.size();
  // Extra values must still parse; their nodes are discarded afterwards, so the object's end
  // excludes them.
  while (scan.Take(',')) {
    if (!Value(scan, depth + 1)) return false;
  }
  nodes_.resize(kept);
  return scan.Take('}');
}

bool CopyValueList::AddKey(std::string_view literal, bool plain) {
  if (plain) {
    // For the literal "ab" with its quotes, data points just past the opening quote and the size
    // is 2, leaving both quotes out.
    keys_.push_back({literal.data() + 1, literal.size() - 2, 1});
    return true;
  }
  std::optional<std::string> key = CarriedKey(literal);
  if (!key) return false;
  // A decoded key lives in the deque so its pointer stays valid as more keys are added.
  const std::string& utf8 = decoded_keys_.emplace_back(std::move(*key));
  keys_.push_back({utf8.data(), utf8.size(), 0});
  return true;
}

}  // namespace quorvane
