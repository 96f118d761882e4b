// The text side of an import: every picked plain-text diary file is read line
// by line (in the encoding its first bytes tell), cut into entries at the
// headings the page chose, and each entry is written with its date, its text
// (the heading's date and time taken out) and the pictures it mentions by
// name. When all entries are written, the marks written around mentions are
// learned from all of them, and one pass over the written entries puts an
// image element in place of each mention with its marks.
#ifndef VELMORA_IMPORT_TEXT_DIARY_IMPORT_H_
#define VELMORA_IMPORT_TEXT_DIARY_IMPORT_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "import/appear_records.h"
#include "import/appear_regexes.h"
#include "import/attachment_references.h"
#include "import/file_date_patterns.h"
#include "import/heading_part_eraser.h"
#include "import/import_contents.h"
#include "import/json_diary_import.h"
#include "import/separator_analysis.h"
#include "import/text_entry_splitter.h"

struct sqlite3;

namespace quorvane {

class TextDiaryImport {
 public:
  // `appearance` is the heading form the page chose; without one every file
  // is one entry dated by its name.
  TextDiaryImport(const ImportChoices& choices, const std::optional<TextAppears>& appearance,
                  sqlite3* db, const std::vector<std::string>& files, ImportContents& contents,
                  ImportCounts& counts, OutputLineSink output, std::function<bool()> stop);

  // Writes every entry of every picked text diary file; false when the
  // mentions could not be written into the entries (the import must fail).
  bool Run();

 private:
  // A picture mentioned in an entry, kept for the pass over all entries.
  struct Mention {
    std::string guid;
    std::string fileName;
    std::string text;  // as written: the name, or a path ending in it
    ImportReferenceRecord where;
  };

  bool IsCandidate(const std::string& path) const;
  void ImportFile(const std::string& path);
  // The splitter's consumer; false only when the import is stopped.
  bool ImportEntry(const TextEntry& entry, const std::string& path);
  EntryDateParts DateOf(const TextEntry& entry, const std::string& path) const;
  bool IsImage(const PathRecord& record) const;
  // The mentions with their marks replaced in every written entry.
  bool ReplaceMentions();

  const ImportChoices& choices_;
  AppearPattern date_pattern_;
  AppearPattern time_pattern_;
  sqlite3* db_;
  const std::vector<std::string>& files_;
  ImportContents& contents_;
  ImportCounts& counts_;
  OutputLineSink output_;
  std::function<bool()> stop_;
  PathDateReader path_dates_;
  AppearRegexSet regexes_;
  HeadingPartEraser date_eraser_;
  HeadingPartEraser time_eraser_;
  std::optional<AttachmentReferenceFinder> references_;
  ValueTree keyword_colors_;
  std::vector<Mention> mentions_;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_TEXT_DIARY_IMPORT_H_
