// JSON files the page loads (also from the page archive) and saves.
#ifndef VELMORA_COMMON_JSON_FILE_H_
#define VELMORA_COMMON_JSON_FILE_H_

#include <string>

#include "common/value_tree.h"
#include "common/win_error.h"

namespace quorvane {

// Loads the file or archive member (LoadTextFromFileOrArchive) and parses it
// as RFC 8259 JSON. False, with `value` set to null, when it cannot be read,
// does not parse, or nests deeper than kValueTreeMaxDepth.
bool LoadJsonFile(const std::string& path, ValueTree* value);

// Saves the value pretty-printed through SaveTextWithBackup and returns its
// code; 11 when the value cannot be written as JSON (too deep).
WinError SaveJsonFile(const std::string& path, const ValueTree& value, bool use_backup);

}  // namespace quorvane

#endif  // VELMORA_COMMON_JSON_FILE_H_
