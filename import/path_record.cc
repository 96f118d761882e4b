/*
 * Turns listed paths into PathRecord values and answers two lookups on them: which record a
 * referred file name names, and how many of a record's segments stand written before a place in a
 * line. Segments are stored file name first and folded with FoldPathCase. Because folding keeps
 * byte length, MatchPathSegmentsEndingAt can compare them with folded slices of the line without
 * moving offsets.
 */
#include "import/path_record.h"

#include <algorithm>
#include <utility>

#include "common/case_fold.h"
#include "common/file_path.h"
#include "common/string_util.h"

namespace quorvane {
namespace {

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

PathRecord MakePathRecord(const std::string& path) {
  PathRecord record;
  // fileName cuts at either separator, while segments come from splitting at "/" only, so
  // "c:\win\b.png" stays a single segment.
  const std::size_t slash = path.find_last_of("/\\");
  record.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  record.fullPath = path;
  std::vector<std::string> pieces = Split(path, "/");
  record.segments.reserve(pieces.size());
  // Reversed so that segments[0] is the file name, the first piece MatchPathSegmentsEndingAt
  // compares.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
    record.segments.push_back(FoldPathCase(*it));
  record.extension = FileExtensionFromPath(std::string_view(path));
  return record;
}

}  // namespace

std::string FoldPathCase(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folded[i]);
    if (c >= 'A' && c <= 'Z') {
      folded[i] = static_cast<char>(c + ('a' - 'A'));
    } else if (c == 0xEF && i + 2 < folded.size() &&
               static_cast<unsigned char>(folded[i + 1]) == 0xBC) {
      // U+FF21..U+FF3A are EF BC A1..BA; their lower forms U+FF41..U+FF5A
      // are EF BD 81..9A.
      const unsigned char last = static_cast<unsigned char>(folded[i + 2]);
      // "Ｚ" is EF BC BA and becomes EF BD 9A ("ｚ"); i += 2 skips the rewritten bytes. A sequence
      // cut short at the end fails the i + 2 check and is left alone.
      if (last >= 0xA1 && last <= 0xBA) {
        folded[i + 1] = static_cast<char>(0xBD);
        folded[i + 2] = static_cast<char>(last - 0x20);
        i += 2;
      }
    }
  }
  return folded;
}

std::vector<PathRecord> BuildPathRecords(const std::vector<std::string>& paths,
                                         const std::function<bool()>& stop) {
  std::vector<PathRecord> records;
  records.reserve(paths.size());
  for (const std::string& path : paths) {
    if (stop && stop()) break;
    records.push_back(MakePathRecord(path));
  }
  // stable_sort keeps the listed order among names of equal byte length, so duplicate names are
  // met in that order by FindReferredRecord.
  std::stable_sort(records.begin(), records.end(), [](const PathRecord& a, const PathRecord& b) {
    return a.fileName.size() > b.fileName.size();
  });
  return records;
}

const PathRecord* FindReferredRecord(const std::vector<PathRecord>& records, std::string_view name,
                                     const std::function<bool()>& stop) {
  if (name.empty()) return nullptr;
  const PathRecord* folded = nullptr;
  std::size_t folded_count = 0;
  for (const PathRecord& record : records) {
    if (stop && stop()) return nullptr;
    // An exact name returns at once, even after case variants were counted; a second
    // case-insensitive match voids the fallback, so "g.Png" among "g.PNG" and "g.png" gives null.
    if (record.fileName == name) return &record;
    if (EqualsIgnoreCase(record.fileName, name) && folded_count++ == 0) folded = &record;
  }
  return folded_count == 1 ? folded : nullptr;
}

PathSuffixMatch MatchPathSegmentsEndingAt(const std::vector<std::string>& segments,
                                          std::int64_t end_offset, const std::string& line,
                                          const std::function<bool()>& stop) {
  PathSuffixMatch result;
  if (end_offset < 0 || end_offset > static_cast<std::int64_t>(line.size())) return result;
  const std::size_t end = static_cast<std::size_t>(end_offset);
  std::size_t start = end;  // where the matched path text begins
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (stop && stop()) break;
    const std::string& segment = segments[k];
    // An empty name segment matches nothing, leaving count 0.
    if (k == 0 && segment.empty()) break;
    std::size_t segment_end = start;
    if (k > 0) {
      // Each outer segment needs one separator directly before the text matched so far; the
      // separator is stepped over, not compared.
      if (segment_end == 0 || !IsPathSeparator(line[segment_end - 1])) break;
      --segment_end;
    }
    if (segment.size() > segment_end) break;
    const std::size_t segment_start = segment_end - segment.size();
    // Line "x/2024/photo.jpg" ending at 16: "photo.jpg" matches bytes 7 to 16, "/" at 6 lets
    // "2024" match bytes 2 to 6, and "/" at 1 leaves only one byte for "photos", so the walk stops
    // with count 2.
    if (FoldPathCase(std::string_view(line).substr(segment_start, segment.size())) != segment)
      break;
    start = segment_start;
    // Updated after each matched segment, so any break keeps the longest match reached.
    result.text = line.substr(start, end - start);
    result.length = static_cast<std::int64_t>(end - start);
    result.count = static_cast<std::int64_t>(k + 1);
  }
  return result;
}

}  // namespace quorvane
