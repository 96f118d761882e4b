#include "common/c_locale_scope.h"

namespace quorvane {

namespace {

// Made once and kept for the life of the process; locale objects may be
// shared between threads.
locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale;
}

}  // namespace

CLocaleScope::CLocaleScope() : previous_(static_cast<locale_t>(nullptr)) {
  const locale_t c_locale = CLocale();
  if (c_locale != static_cast<locale_t>(nullptr)) previous_ = uselocale(c_locale);
}

CLocaleScope::~CLocaleScope() {
  if (previous_ != static_cast<locale_t>(nullptr)) uselocale(previous_);
}

}  // namespace quorvane
