#include "common/archive_passphrase.h"

#include <cstdlib>
#include <string_view>

namespace quorvane {

std::string GetGlobalCipherText() {
  if (const char* overridden = std::getenv(kArchivePassphraseEnvironment);
      overridden && *overridden) {
    // Trimmed as a settings value is.
    return FindSetting(std::string(kArchivePassphraseKey) + "=" + overridden,
                       kArchivePassphraseKey);
  }
  return ReadProgramSetting(kArchivePassphraseKey);
}

}  // namespace quorvane
