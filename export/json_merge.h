// The two value-tree walks of the data-file job: finding a document's
// version number, and merging a shipped document into the user's copy.
#ifndef VELMORA_EXPORT_JSON_MERGE_H_
#define VELMORA_EXPORT_JSON_MERGE_H_

#include <optional>
#include <string>
#include <string_view>

#include "common/value_tree.h"

namespace quorvane {

// Strict JSON with the value-tree depth limit; nothing when the text does not
// parse or nests deeper than kValueTreeMaxDepth.
std::optional<ValueTree> ParseJsonDocument(std::string_view utf8);

// The first number stored under `key`, depth first: an object's keys in
// their order (a key's value is searched before the next key), an array's
// elements in index order. Nothing when there is none.
std::optional<double> FindNumberByKey(const ValueTree& value, std::string_view key);

// The user's document `user` completed from the shipped document `shipped`
// (either may be missing). The user's values win, also where their kind
// differs from the shipped one; the shipped document adds only the object
// keys and array elements the user's lacks, and each such addition sets
// `changed`. A missing user's document is a copy of the shipped one and sets
// `changed`. Integers that fit 32 bits and other numbers are different kinds,
// as the page's numbers are.
ValueTree MergeValueTrees(const ValueTree* shipped, const ValueTree* user, bool& changed);

}  // namespace quorvane

#endif  // VELMORA_EXPORT_JSON_MERGE_H_
