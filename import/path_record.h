// The picked files as the reference search of an import sees them: one
// record per file with its name, its path, its folders for matching a
// written path and its extension, and the lookup of a referred file name.
//
// Texts are UTF-8 byte strings as the file list gives them.
#ifndef VELMORA_IMPORT_PATH_RECORD_H_
#define VELMORA_IMPORT_PATH_RECORD_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct PathRecord {
  std::string fileName;  // after the last "/" or "\"
  std::string fullPath;  // the path as listed
  // The path cut at "/", each piece case-folded (FoldPathCase), file name
  // first, then its folder and so on up; a leading "/" leaves an empty last
  // piece.
  std::vector<std::string> segments;
  std::string extension;  // without the dot; empty when the name has none

  bool operator==(const PathRecord&) const = default;
};

// One record per path, in order, then ordered by the byte length of the
// file name, longest first (equal lengths keep their order). `stop` is asked
// before each path; true ends the list with the records made so far.
std::vector<PathRecord> BuildPathRecords(const std::vector<std::string>& paths,
                                         const std::function<bool()>& stop);

// The picked file that a name the export wrote refers to (guid and
// extension): the first record named `name` byte for byte; without one, the
// record whose name equals it ignoring ASCII case, when exactly one does.
// The export names a file by its stored type ("g.png") while the reference
// carries the extension of the user's file name ("PNG"), which a file system
// that ignores case never told apart. Null when none or several match.
// Points into `records`. `stop` is asked before each record; true ends the
// search with null.
const PathRecord* FindReferredRecord(const std::vector<PathRecord>& records, std::string_view name,
                                     const std::function<bool()>& stop);

// A-Z and the full-width Ａ-Ｚ to lower case, byte for byte the same length,
// every other byte unchanged: the folding that path segments are compared in.
std::string FoldPathCase(std::string_view text);

// A written path found before a place in a line.
struct PathSuffixMatch {
  std::string text;         // as written in the line
  std::int64_t length = 0;  // its byte length
  std::int64_t count = 0;   // segments it covers; 0 when not even the name
};

// How many of `segments` (a record's, file name first) stand written
// directly before byte `end_offset` of `line`, joined by "/" or "\" and
// compared as FoldPathCase folds: the name must end there, its folder must
// stand before it with one separator between, and so on. `stop` is asked
// before each segment; true ends the walk with what was matched.
PathSuffixMatch MatchPathSegmentsEndingAt(const std::vector<std::string>& segments,
                                          std::int64_t end_offset, const std::string& line,
                                          const std::function<bool()>& stop);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_PATH_RECORD_H_
