// Settings of the installation: "key=value" lines of "velmora.conf" in the
// program folder ("#" starts a comment line). Read at each use, never cached.
#ifndef VELMORA_COMMON_PROGRAM_SETTINGS_H_
#define VELMORA_COMMON_PROGRAM_SETTINGS_H_

#include <string>
#include <string_view>

namespace quorvane {

inline constexpr char kSettingsFileName[] = "velmora.conf";

// The value of `key` in settings text, trimmed; empty when absent.
std::string FindSetting(std::string_view content, std::string_view key);

// The value of `key` in the settings file at `path`; empty when the file or
// the key is missing. The file's bytes are wiped after reading.
std::string ReadSettingFromFile(const std::string& path, std::string_view key);

// The same for the program folder's settings file.
std::string ReadProgramSetting(std::string_view key);

}  // namespace quorvane

#endif  // VELMORA_COMMON_PROGRAM_SETTINGS_H_
