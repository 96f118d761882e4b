/*
 * Turns the picked file paths into one expression of attachment extensions and name expressions of
 * at most 100 names each, each with a lowered literal prefilter, then resolves matches in a line
 * to path records. Scan first checks the line for any extension, then runs only the name
 * expressions whose prefilter hits. A match preceded by a written separator picks the record whose
 * folders the written path ends with best; a bare name takes the first record with that exact
 * name. Inplaces turns each reference into a report item. References point into records_ by index,
 * so that order must not change after construction.
 */
#include "import/attachment_references.h"

#include <stdexcept>
#include <utility>

#include "common/case_fold.h"
#include "common/file_path.h"
#include "common/regex_matcher.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "import/file_date_patterns.h"
#include "import/text_entry_splitter.h"

namespace quorvane {
namespace {

// Compiles extended, case-insensitive expressions; a failed compile throws with the pattern, so no
// null matcher reaches Scan.
std::shared_ptr<const RegexMatcher> CompileOrThrow(const std::string& pattern) {
  auto matcher = CompileOncePerThread(pattern, kRegexExtended | kRegexIgnoreCase);
  if (!matcher) throw std::runtime_error("regcomp failed: " + pattern);
  return matcher;
}

// Successive non-overlapping matches, as RegexFindAll collects them, with an
// expression compiled once.
std::vector<RegexMatch> FindAll(const RegexMatcher& matcher, const std::string& text,
                                const std::function<bool()>& stop) {
  std::vector<RegexMatch> matches;
  std::uint64_t offset = 0;
  // Less-or-equal lets an empty match at the very end of the text be found.
  while (offset <= text.size()) {
    if (stop && stop()) break;
    RegexMatch match;
    if (!matcher.Search(text, static_cast<std::int32_t>(offset), &match)) break;
    // An empty match moves on by one byte; otherwise the search would return the same match
    // forever.
    offset = match.end > match.start ? match.end : match.end + 1;
    matches.push_back(std::move(match));
  }
  return matches;
}

bool IsWrittenPathSeparator(const std::string& text) { return text == "\\" || text == "/"; }

}  // namespace

AttachmentReferenceFinder::AttachmentReferenceFinder(
    const std::vector<std::string>& paths, const std::vector<std::string>& diary_extensions,
    const DominantResult& dominant, const std::function<bool()>& stop) {
  // Extensions are collected on UTF-16 strings and converted back to UTF-8 for the expression.
  std::vector<std::u16string> wide_paths, wide_excluded;
  for (const std::string& path : paths) wide_paths.push_back(Utf8ToWide(path));
  for (const std::string& extension : diary_extensions)
    wide_excluded.push_back(Utf8ToWide(extension));
  std::string alternatives;
  for (const std::u16string& extension : CollectFileExtensions(wide_paths, wide_excluded, stop)) {
    extensions_.push_back(WideToUtf8(extension));
    // Each extension is escaped so that a dot in it is literal, and all of them become
    // alternatives of one group.
    alternatives += (alternatives.empty() ? "" : "|") + EscapeRegex(extensions_.back());
  }
  // With no attachment extension "()" matches every line.
  extension_matcher_ = CompileOrThrow("(" + alternatives + ")");

  records_ = BuildPathRecords(paths, stop);
  const PathDateReader path_dates(dominant);
  // Records are taken 100 at a time; names skipped as dated leave an expression with fewer than
  // 100.
  for (std::size_t chunk = 0; chunk < records_.size(); chunk += kNamesPerExpression) {
    std::string names;
    LiteralReplacer prefilter;
    for (std::size_t i = chunk; i < std::min(records_.size(), chunk + kNamesPerExpression); ++i) {
      if (stop && stop()) break;
      const std::string& name = records_[i].fileName;
      // With a dominant pattern, a name that the pattern reads as a date is a diary file and is
      // never searched for.
      if (dominant.ok && path_dates.Read(name).valid) continue;
      names += (names.empty() ? "" : "|") + EscapeRegex(name);
      prefilter.Add(ToLower(name), {});
    }
    // A chunk with no names adds nothing, which keeps the sources, matchers and prefilters the
    // same length with matching indexes.
    if (names.empty()) continue;
    // Group 1: the separator of a written path ending in the name.
    name_sources_.push_back("(\\\\|/)?(" + names + ")");
    name_matchers_.push_back(CompileOrThrow(name_sources_.back()));
    prefilter.Build();
    name_prefilters_.push_back(std::move(prefilter));
  }
}

AttachmentReferenceFinder::~AttachmentReferenceFinder() = default;

std::vector<AttachmentReference> AttachmentReferenceFinder::Scan(
    const std::string& line, const std::function<bool()>& stop) const {
  std::vector<AttachmentReference> references;
  RegexMatch any;
  // A line with no attachment extension anywhere is taken to reference nothing, so the name
  // expressions are skipped.
  if (!extension_matcher_->Search(line, 0, &any)) return references;
  const std::string folded = ToLower(line);
  for (std::size_t n = 0; n < name_matchers_.size(); ++n) {
    // The prefilter looks for lowered names in the lowered line; a miss means this expression
    // cannot match.
    if (!name_prefilters_[n].ContainsAny(folded)) continue;
    for (const RegexMatch& x : FindAll(*name_matchers_[n], line, stop)) {
      // groups holds the captured groups only: [0] is the optional separator and [1] is the name.
      if (x.groups.size() < 2) continue;
      std::vector<std::size_t> candidates;
      for (std::size_t i = 0; i < records_.size(); ++i) {
        if (stop && stop()) break;
        // Exact comparison: the expression ignores case, so "img_0012.JPG" is matched, but only a
        // record with exactly that name becomes a candidate.
        if (records_[i].fileName == x.groups[1]) candidates.push_back(i);
      }
      if (IsWrittenPathSeparator(x.groups[0])) {
        PathSuffixMatch best;
        std::size_t winner = 0;
        for (std::size_t i : candidates) {
          if (stop && stop()) break;
          PathSuffixMatch m = MatchPathSegmentsEndingAt(
              records_[i].segments, static_cast<std::int64_t>(x.end), line, stop);
          // Strictly greater keeps the earliest record in records_ order on a tie.
          if (m.count > best.count) best = std::move(m), winner = i;
        }
        if (best.count == 0) continue;
        // The reference widens leftward to the written path that matched, such as
        // "photos/2024/photo.jpg" instead of just the name.
        references.push_back(
            {x.end - static_cast<std::size_t>(best.length), x.end, winner, std::move(best.text)});
      } else if (!candidates.empty()) {
        // With no separator before the name, the first record with that name in records_ order is
        // taken.
        references.push_back({x.start, x.end, candidates.front(), x.text});
      }
    }
  }
  return references;
}

std::vector<InplaceAttachment> AttachmentReferenceFinder::Inplaces(
    const std::string& line, const std::string& best_left, const std::string& best_right,
    const std::function<bool()>& stop) const {
  std::vector<InplaceAttachment> items;
  for (AttachmentReference& reference : Scan(line, stop)) {
    const PathRecord& record = records_[reference.record];
    InplaceAttachment item;
    item.fullpath = StripLongPathPrefix(record.fullPath);
    item.filename = record.fileName;
    item.extension = record.extension;
    // Example: the markers "[img:" and "]" around "photos/2024/photo.jpg" give
    // \[img:(photos/2024/photo\.jpg)\].
    item.regex =
        EscapeRegex(best_left) + "(" + EscapeRegex(reference.text) + ")" + EscapeRegex(best_right);
    // The URL path is HTML-escaped after conversion, so "/p/a b&c.jpg" becomes "/p/a%20b%26c.jpg".
    item.encode = EscapeHtml(PathToUrlPath(item.fullpath));
    // Moved only after the regex line above has read the text.
    item.folder = std::move(reference.text);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace quorvane
