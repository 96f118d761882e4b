// The import analysis report, written as JSON text in UTF-16 for the page:
// the envelope that both forms share ("type", "inf", the appearance and
// attachment objects) and the JSON form's "entities". The page shows it and
// hands its "inf" and "appears" objects back to the import unchanged.
#ifndef VELMORA_IMPORT_ANALYSIS_REPORT_H_
#define VELMORA_IMPORT_ANALYSIS_REPORT_H_

#include <functional>
#include <string>
#include <vector>

#include "import/appear_records.h"
#include "import/import_records.h"
#include "import/json_text_writer.h"

namespace quorvane {

// A stop test that stays true once it has been true, so that a writer can
// tell afterwards whether any step stopped.
class StickyStop {
 public:
  explicit StickyStop(std::function<bool()> test) : test_(std::move(test)) {}
  bool operator()() {
    if (!stopped_ && test_()) stopped_ = true;
    return stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  std::function<bool()> test_;
  bool stopped_ = false;
};

// The date given to entries that carry none; advanced by each entry dated
// from its file's path.
struct BaseDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// "inf": the detection's outcome, "best" null unless present. Asks `stop`
// before each example and group.
void WriteDominantResult(JsonTextWriter& writer, const DominantResult& result, StickyStop& stop);

// One appearance object: the heading's six members, then "date" and "time".
void WriteTextAppears(JsonTextWriter& writer, const TextAppears& appears);

// The JSON form. `all_files` are every picked file (before the extension
// filter): a referenced file is written only when exactly one of them is
// named guid + "." + extension. Empty when `stop` held at any step.
std::u16string WriteJsonAnalysisReport(const std::vector<JsonFileData>& json_files,
                                       const std::vector<std::string>& all_files,
                                       const DominantResult& dominant, BaseDate& base,
                                       StickyStop& stop);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_ANALYSIS_REPORT_H_
