// The plain records that the import analysis and the import itself exchange:
// entries read from JSON files, the per-file containers of an analysis, the
// file-name date patterns with their tallies, the dominant pattern chosen from
// them and the date that pattern yields for one path. Value types only; every
// text is UTF-8.
#ifndef VELMORA_IMPORT_IMPORT_RECORDS_H_
#define VELMORA_IMPORT_IMPORT_RECORDS_H_

#include <optional>
#include <string>
#include <vector>

#include "import/heading_match.h"

namespace quorvane {

// One file an entry refers to; the file itself is named guid + "." + extension.
struct ArticleFileRef {
  std::string filename;   // as the user knew it; may be empty
  std::string extension;  // without the dot
  std::string guid;

  bool operator==(const ArticleFileRef&) const = default;
};

// One named value of an entry. At most one of the three values is present.
struct ArticleProperty {
  std::string name;
  std::optional<std::string> textValue;
  std::optional<double> numberValue;
  std::optional<bool> boolValue;
  std::vector<double> numbers;
  std::optional<std::string> expression;

  bool operator==(const ArticleProperty&) const = default;
};

// One diary entry as read from an item of a JSON file. The date texts are kept
// exactly as the file gives them.
struct Article {
  std::string guid;
  std::string date;
  std::string modified;
  std::string color;
  std::string text;
  std::string html;
  std::string svg;
  std::vector<ArticleFileRef> images;
  std::vector<ArticleFileRef> embeds;
  std::vector<ArticleFileRef> attachments;
  std::vector<ArticleProperty> property;

  bool operator==(const Article&) const = default;
};

// One JSON file of an analysis with the first entries read from it.
struct JsonFileData {
  std::string path;
  std::vector<Article> articles;
};

// One text file of an analysis; the text-diary analysis loads its lines and
// finds its heading candidates.
struct FileData {
  std::string path;
  std::vector<std::string> lines;
  std::vector<HeadingMatch> headings;
};

// One file-name date pattern.
struct Candidate {
  std::string id;  // unique in the table
  std::string label;
  // POSIX extended expression; empty for "FOLDER_Y_M", matched by code.
  std::string regexSource;
  // One role letter per capture group: "Y", "M", "D", "h", "m", "s".
  std::vector<std::string> groups;
  bool monthOnly = false;  // a year and a month make a match
  bool icase = false;

  bool operator==(const Candidate&) const = default;
};

// One row of the ranking of a detection.
struct CandidateTally {
  std::string id;
  std::string label;
  int count = 0;                      // paths whose best pattern this is
  int score = 0;                      // sum of their winning scores
  double coverage = 0.0;              // count / paths examined
  std::vector<std::string> examples;  // up to 6 distinct texts
  Candidate candidate;
};

// The pattern that won, as the report shows it and the import takes it back.
struct DominantPattern {
  std::string id;
  std::string label;
  int count = 0;
  double coverage = 0.0;
  double confidence = 0.0;
  std::vector<std::string> examples;
  std::string regexSource;
  std::vector<std::string> groups;

  bool operator==(const DominantPattern&) const = default;
};

// The outcome of a detection; best is present exactly when ok (as detected;
// the page's copy handed back to an import may differ).
struct DominantResult {
  bool ok = false;
  // Empty when ok; else "no files", "no dominant pattern" or
  // "max pattern appears only once".
  std::string reason;
  std::optional<DominantPattern> best;

  bool operator==(const DominantResult&) const = default;
};

// The date and time a dominant pattern yields for one path. The other fields
// mean something only when valid.
struct PathDate {
  int year = 0;   // 0 when the pattern has no year
  int month = 0;  // 0 when it has no month
  int day = 0;    // 0 when it has no day
  int hour = -1;  // -1 when it has no hour
  int minute = -1;
  int second = -1;
  bool valid = false;

  bool operator==(const PathDate&) const = default;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_IMPORT_RECORDS_H_
