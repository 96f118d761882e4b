/*
 * Fetches the archive cipher text, trying the environment variable first: GetGlobalCipherText
 * falls back to the program's settings, and GetArchiveCipherText falls back to a given settings
 * file. The environment value goes through FindSetting as a 'key=value' line, so it is trimmed
 * exactly as a file line would be.
 */
#include "common/archive_passphrase.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "common/secure_wipe.h"

namespace quorvane {
namespace {

// The environment's value, trimmed as a settings value is; nothing when the
// variable is unset or empty.
std::optional<std::string> CipherTextFromEnvironment() {
  const char* overridden = std::getenv(kArchivePassphraseEnvironment);
  if (overridden == nullptr || *overridden == '\0') return std::nullopt;
  std::string line = std::string(kArchivePassphraseKey) + "=" + overridden;
  std::string value = FindSetting(line, kArchivePassphraseKey);
  // The built line holds the secret as well, so it is wiped before the value is returned.
  SecureWipe(line);
  return value;
}

}  // namespace

std::string GetGlobalCipherText() {
  if (std::optional<std::string> overridden = CipherTextFromEnvironment()) {
    return std::move(*overridden);
  }
  return ReadProgramSetting(kArchivePassphraseKey);
}

std::string GetArchiveCipherText(const std::string& settings_path) {
  if (std::optional<std::string> overridden = CipherTextFromEnvironment()) {
    return std::move(*overridden);
  }
  return ReadSettingFromFile(settings_path, kArchivePassphraseKey);
}

}  // namespace quorvane
