// The JSON side of an import: every picked JSON diary file (the program's own
// export, a social-network archive, one entry, an "items" object) read entry
// by entry into the temporary database, each entry given a full date, a
// colour and the stored identities of the files it refers to.
#ifndef VELMORA_IMPORT_JSON_DIARY_IMPORT_H_
#define VELMORA_IMPORT_JSON_DIARY_IMPORT_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "content/text_date.h"
#include "import/file_date_patterns.h"
#include "import/import_contents.h"
#include "import/import_log_writer.h"
#include "import/import_records.h"
#include "import/path_record.h"

struct sqlite3;

namespace quorvane {

// What the page chose for one import, as the stages read it.
struct ImportChoices {
  ImportLogOwner owner;
  std::vector<std::string> diary_extensions;  // without the dot
  std::vector<std::string> image_extensions;
  DominantResult dominant;
  int fallback_year = 0;
  int fallback_month = 0;
  int fallback_day = 0;
  bool swap_month_day = false;
  std::string keyword_color_path;
};

// Entries written and entries whose row could not be written.
struct ImportCounts {
  std::uint64_t succeeded = 0;
  std::uint64_t failed = 0;
};

// The date parts an entry takes from its date text, the JSON file's name
// and the fallbacks; year, month or day -1 when it has none.
struct EntryDateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
EntryDateParts ResolveEntryDate(const std::string& date_text, const std::string& file_path,
                                const PathDateReader& path_dates, const ImportChoices& choices);
// Year, month and day of a date found in an entry's text, month and day
// exchanged when the choices ask it and the day can be a month.
void TakeTextDay(const TextDate& date, const ImportChoices& choices, EntryDateParts* parts);
// The year, month and day a file's path gives; a part it lacks stays.
void TakePathDay(const PathDate& from_path, EntryDateParts* parts);
// "YYYY-MM-DD HH:MM:SS" (the year as it is, the other parts with two digits).
std::string FormatEntryDate(const EntryDateParts& parts);

class JsonDiaryImport {
 public:
  // `files` is the import's file list, `cancel` the flag that stops the JSON
  // reader at once, `stop` the task's stop test.
  JsonDiaryImport(const ImportChoices& choices, sqlite3* db, const std::vector<std::string>& files,
                  ImportContents& contents, ImportCounts& counts, OutputLineSink output,
                  std::function<bool()> stop, const std::atomic<bool>* cancel);

  // Writes every entry of every picked JSON diary file.
  void Run();

 private:
  bool IsCandidate(const std::string& path) const;
  void ImportFile(const std::string& path);
  // One item; false stops the reading of its file.
  bool ImportItem(const ValueTree& item, const std::string& path);
  std::vector<ArticleFileRef> ResolveRefs(const std::vector<ArticleFileRef>& refs,
                                          bool keep_found_name, std::string* html);
  void ResolveEmbeds(std::string* html);

  const ImportChoices& choices_;
  sqlite3* db_;
  const std::vector<std::string>& files_;
  ImportContents& contents_;
  ImportCounts& counts_;
  OutputLineSink output_;
  std::function<bool()> stop_;
  const std::atomic<bool>* cancel_;
  PathDateReader path_dates_;
  std::vector<PathRecord> records_;
  ValueTree keyword_colors_;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_JSON_DIARY_IMPORT_H_
