#include "import/heading_part_eraser.h"

#include <stdexcept>

#include "common/regex_matcher.h"
#include "common/string_util.h"
#include "import/text_entry_splitter.h"

namespace quorvane {
namespace {

// The marker taken along when it is there. A marker holding a NUL byte
// cannot be written in an expression, and could not match either: the
// search ends at the first NUL of the line.
std::string OptionalMarker(const std::string& marker) {
  const std::string text = StripEdgeNewlines(marker);
  if (text.empty() || text.find('\0') != std::string::npos) return "";
  return "(?:" + EscapeRegex(text) + ")?";
}

}  // namespace

HeadingPartEraser::HeadingPartEraser(const AppearPattern& part, const AppearRegexSet& regexes) {
  if (!regexes.IsValidIndex(part.regexIndex)) return;
  const std::string pattern = OptionalMarker(part.leftText) +
                              regexes.sources()[static_cast<std::size_t>(part.regexIndex)] +
                              OptionalMarker(part.rightText);
  matcher_ = CompileOncePerThread(pattern, kRegexExtended | kRegexIgnoreCase);
  if (!matcher_) throw std::runtime_error("regcomp failed: " + pattern);
}

HeadingPartEraser::~HeadingPartEraser() = default;

void HeadingPartEraser::Erase(std::string& line) const {
  RegexMatch match;
  if (matcher_ && matcher_->Search(line, 0, &match))
    line.erase(match.start, match.end - match.start);
}

}  // namespace quorvane
