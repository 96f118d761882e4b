// File references in the lines of a text diary: the picked files that are
// not diary files are turned into name expressions (100 names to one), a
// line that holds one of their extensions is searched for the names, and a
// name written after a folder path is matched to the picked file whose
// folders the written path names best.
#ifndef VELMORA_IMPORT_ATTACHMENT_REFERENCES_H_
#define VELMORA_IMPORT_ATTACHMENT_REFERENCES_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/import_records.h"
#include "import/literal_replacer.h"
#include "import/path_record.h"

namespace quorvane {

class RegexMatcher;

// Names to one name expression.
inline constexpr std::size_t kNamesPerExpression = 100;

// One reference found in a line.
struct AttachmentReference {
  std::size_t start = 0;  // byte span in the line
  std::size_t end = 0;
  std::size_t record = 0;  // index in the finder's records
  std::string text;        // as written: the name, or the path ending in it
};

// One reference as the analysis report lists it.
struct InplaceAttachment {
  std::string regex;     // the reference with the diary's markers, as an expression
  std::string reserved;  // never filled
  std::string fullpath;
  std::string folder;  // the reference text as written
  std::string filename;
  std::string extension;
  std::string encode;  // the path as an escaped URL path
};

class AttachmentReferenceFinder {
 public:
  // `paths` are all picked files; `diary_extensions` (without dots) are
  // those of diary files, which are no attachments. A file whose name the
  // dominant date pattern reads is a diary file too and is never looked for.
  // `stop` is asked per path; a stopped preparation finds less.
  AttachmentReferenceFinder(const std::vector<std::string>& paths,
                            const std::vector<std::string>& diary_extensions,
                            const DominantResult& dominant, const std::function<bool()>& stop);
  ~AttachmentReferenceFinder();
  AttachmentReferenceFinder(const AttachmentReferenceFinder&) = delete;
  AttachmentReferenceFinder& operator=(const AttachmentReferenceFinder&) = delete;

  // The references of one line: per name expression, its matches in line
  // order. `stop` is asked before each search and each candidate record.
  std::vector<AttachmentReference> Scan(const std::string& line,
                                        const std::function<bool()>& stop) const;

  // The report's items for the references of one line.
  std::vector<InplaceAttachment> Inplaces(const std::string& line, const std::string& best_left,
                                          const std::string& best_right,
                                          const std::function<bool()>& stop) const;

  const std::vector<PathRecord>& records() const { return records_; }
  const std::vector<std::string>& extensions() const { return extensions_; }
  const std::vector<std::string>& name_expressions() const { return name_sources_; }

 private:
  std::vector<PathRecord> records_;  // longest name first
  std::vector<std::string> extensions_;
  std::shared_ptr<const RegexMatcher> extension_matcher_;
  std::vector<std::string> name_sources_;
  std::vector<std::shared_ptr<const RegexMatcher>> name_matchers_;
  // Per name expression, its names with A-Z lowered: a line that holds none
  // of them (the expressions ignore ASCII case only) cannot match it, which
  // one pass tells far faster than the expression's search.
  std::vector<LiteralReplacer> name_prefilters_;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_ATTACHMENT_REFERENCES_H_
