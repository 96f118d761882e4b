// Reading a text diary's entry block line by line for its heading date and
// time: each line is tried with the date and the time pattern, a line with
// either is a heading, and a heading with a time but no date takes the date
// of the last dated heading (the base date).
#ifndef VELMORA_IMPORT_DATE_TIME_SCAN_H_
#define VELMORA_IMPORT_DATE_TIME_SCAN_H_

#include <string>
#include <vector>

#include "import/appear_records.h"
#include "import/appear_regexes.h"

namespace quorvane {

struct ScannedHeading {
  std::vector<std::string> lines;  // the ordinary lines before it, oldest first
  bool noTime = false;
  std::string time;  // the time text, or "00:00:00"
  std::string date;  // the date text, one blank appended when a time was found
};

struct DateTimeScanState {
  static constexpr std::size_t kKeptLines = 10;

  int year = 1970;  // the base date
  int month = 1;
  int day = 1;
  AppearPattern date;
  AppearPattern time;
  std::vector<std::string> lines;  // ordinary lines since the last heading, at most 10
  std::vector<ScannedHeading> headings;
  bool usedBaseDate = false;
};

// The state after one more line.
DateTimeScanState ExtractDateTimeFromBlock(const std::string& line, DateTimeScanState state,
                                           AppearRegexSet& regexes);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_DATE_TIME_SCAN_H_
