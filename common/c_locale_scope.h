// Runs a block under the C locale on the calling thread only. TRE decides
// from the thread's locale whether a pattern and a text are bytes or
// multi-byte characters, and which characters fold under REG_ICASE; GTK may
// set the process locale from the environment, so every TRE call is made
// inside one of these scopes to keep matching byte by byte everywhere.
#ifndef VELMORA_COMMON_C_LOCALE_SCOPE_H_
#define VELMORA_COMMON_C_LOCALE_SCOPE_H_

#include <locale.h>

namespace quorvane {

class CLocaleScope {
 public:
  CLocaleScope();
  ~CLocaleScope();

  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace quorvane

#endif  // VELMORA_COMMON_C_LOCALE_SCOPE_H_
