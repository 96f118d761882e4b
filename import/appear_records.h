// How a text diary marks its entries: the appearance of a heading, a date and
// a time, as the text-diary analysis reports them and the page hands them
// back to the import. Value types; default construction gives the "no
// pattern" state and copying is member-wise.
#ifndef VELMORA_IMPORT_APPEAR_RECORDS_H_
#define VELMORA_IMPORT_APPEAR_RECORDS_H_

#include <string>

namespace quorvane {

struct AppearPattern {
  // Index into the appearance expression list; -1, or any index outside the
  // list, means no pattern.
  int regexIndex = -1;
  // The texts the capture groups of a match must capture, concatenated.
  std::string regexCapture;
  // Reported with the pattern and carried unchanged.
  int leftCount = 0;
  int rightCount = 0;
  // The text directly before and after a match; a line feed stands for the
  // start or end of the line.
  std::string leftText;
  std::string rightText;

  bool operator==(const AppearPattern&) const = default;
};

struct TextAppears {
  AppearPattern heading;
  AppearPattern date;
  AppearPattern time;

  bool operator==(const TextAppears&) const = default;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_APPEAR_RECORDS_H_
