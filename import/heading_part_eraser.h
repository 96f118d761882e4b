// A date or time part of a text diary's appearance removed from its heading
// line, together with the markers written around it, so that an entry's text
// does not repeat the date it is filed under.
#ifndef VELMORA_IMPORT_HEADING_PART_ERASER_H_
#define VELMORA_IMPORT_HEADING_PART_ERASER_H_

#include <memory>
#include <string>

#include "import/appear_records.h"
#include "import/appear_regexes.h"

namespace quorvane {

class RegexMatcher;

class HeadingPartEraser {
 public:
  // A pattern whose index names no expression erases nothing. Throws when
  // the expression does not compile.
  HeadingPartEraser(const AppearPattern& part, const AppearRegexSet& regexes);
  ~HeadingPartEraser();
  HeadingPartEraser(const HeadingPartEraser&) = delete;
  HeadingPartEraser& operator=(const HeadingPartEraser&) = delete;

  // Cuts the first match out of `line`.
  void Erase(std::string& line) const;

 private:
  std::shared_ptr<const RegexMatcher> matcher_;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_HEADING_PART_ERASER_H_
