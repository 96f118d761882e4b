/*
 * Wraps a POSIX regex_t compiled as extended syntax for match-or-not tests. Compile, match and
 * free each run while a CLocaleScope exists.
 */
#include "common/posix_regex.h"

#include <regex.h>

#include "common/c_locale_scope.h"

namespace quorvane {

struct PosixRegex::Compiled {
  regex_t regex{};
  ~Compiled() {
    CLocaleScope c_locale;
    regfree(&regex);
  }
};

PosixRegex::PosixRegex() = default;
PosixRegex::~PosixRegex() = default;

bool PosixRegex::Compile(const std::string& pattern, bool ignore_case) {
  // The old pattern is dropped first, so after a failed compile there is nothing to match against
  // and Matches returns false.
  compiled_.reset();
  CLocaleScope c_locale;
  const int flags = REG_EXTENDED | REG_NOSUB | (ignore_case ? REG_ICASE : 0);
  regex_t regex;
  // Nothing to free after a failed compile.
  if (regcomp(&regex, pattern.c_str(), flags) != 0) return false;
  compiled_ = std::make_unique<Compiled>();
  compiled_->regex = regex;
  return true;
}

bool PosixRegex::Matches(const char* text) const {
  if (!compiled_ || text == nullptr) return false;
  CLocaleScope c_locale;
  return regexec(&compiled_->regex, text, 0, nullptr, 0) == 0;
}

}  // namespace quorvane
