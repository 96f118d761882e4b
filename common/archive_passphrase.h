// The built-in archive pass phrase: the password of the page archive shipped
// beside the program, as cipher text (base64 of the pass phrase's bytes).
//
// It is a setting, not part of the program: the line
//   archive_passphrase=<base64 text>
// of "velmora.conf" in the program folder, which the environment variable
// VELMORA_ARCHIVE_PASSPHRASE overrides. It is read at each use and never
// logged or kept.
#ifndef VELMORA_COMMON_ARCHIVE_PASSPHRASE_H_
#define VELMORA_COMMON_ARCHIVE_PASSPHRASE_H_

#include <string>

#include "common/program_settings.h"

namespace quorvane {

inline constexpr char kArchivePassphraseKey[] = "archive_passphrase";
inline constexpr char kArchivePassphraseEnvironment[] = "VELMORA_ARCHIVE_PASSPHRASE";

// The cipher text as the setting holds it (ASCII base64); empty when neither
// the environment nor the settings file gives one. The caller wipes its copy
// when done.
std::string GetGlobalCipherText();

// The same for an archive packed with the settings file at `settings_path`
// (the environment still overrides it).
std::string GetArchiveCipherText(const std::string& settings_path);

}  // namespace quorvane

#endif  // VELMORA_COMMON_ARCHIVE_PASSPHRASE_H_
