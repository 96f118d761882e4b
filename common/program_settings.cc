/*
 * Finds one setting's value: ReadProgramSetting joins the executable's folder with the settings
 * file name, ReadSettingFromFile reads that file's bytes and wipes them once the value has been
 * copied out, and FindSetting scans the text line by line for the key.
 */
#include "common/program_settings.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "common/exe_folder.h"
#include "common/file_system.h"
#include "common/secure_wipe.h"

namespace quorvane {
namespace {

constexpr std::uint64_t kMaxSettingsFileBytes = 64 << 10;

// Strips spaces, tabs and carriage returns from both ends, so CRLF files read like LF ones; an
// all-blank line becomes empty and is skipped.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string FindSetting(std::string_view content, std::string_view key) {
  while (!content.empty()) {
    const auto end = content.find('\n');
    const std::string_view line = Trim(content.substr(0, end));
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    // Only the first "=" splits the line, so a value may itself hold "="; the first line with the
    // key wins over later duplicates.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)) != key) continue;
    return std::string(Trim(line.substr(equals + 1)));
  }
  return {};
}

std::string ReadProgramSetting(std::string_view key) {
  const std::string folder = GetExeFolder();
  if (folder.empty()) return {};
  return ReadSettingFromFile(folder + kSettingsFileName, key);
}

std::string ReadSettingFromFile(const std::string& path, std::string_view key) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path, kMaxSettingsFileBytes);
  } catch (const std::exception&) {
    // A failed read gives an empty value, the same answer as a missing key.
    return {};
  }
  std::string value =
      FindSetting(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), key);
  SecureWipe(bytes);
  return value;
}

}  // namespace quorvane
