/*
 * Turns the windows_version setting into a version record and compares that record against a
 * requested minimum. A missing, malformed or unknown value falls back to the WindowsVersion
 * defaults.
 */
#include "common/windows_version.h"

#include <charconv>
#include <string>
#include <utility>

#include "common/program_settings.h"

namespace quorvane {
namespace {

constexpr std::pair<std::string_view, std::uint32_t> kProductTypes[] = {
    {"workstation", 1}, {"domain_controller", 2}, {"server", 3}};

// Rejects empty text and any trailing characters, so "10a" fails. from_chars into an unsigned
// value also refuses a sign and anything that does not fit in 32 bits.
bool ReadNumber(std::string_view text, std::uint32_t* value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// "10.0 server" splits into "10.0" and "server", and "6.1" alone means workstation. "10.0.1" fails
// because the minor text "0.1" is not a number. A second space fails too: it leaves " server",
// which matches no name. Every failure returns the defaults.
WindowsVersion ParseWindowsVersion(std::string_view setting) {
  WindowsVersion version;
  const auto space = setting.find(' ');
  const std::string_view number = setting.substr(0, space);
  const std::string_view type =
      space == std::string_view::npos ? "workstation" : setting.substr(space + 1);
  const auto dot = number.find('.');
  if (dot == std::string_view::npos) return {};
  if (!ReadNumber(number.substr(0, dot), &version.major) ||
      !ReadNumber(number.substr(dot + 1), &version.minor)) {
    return {};
  }
  for (const auto& [name, code] : kProductTypes) {
    if (type == name) {
      version.product_type = code;
      return version;
    }
  }
  return {};
}

bool VersionIsAtLeast(const WindowsVersion& version, std::uint32_t major, std::uint32_t minor,
                      std::uint32_t product_type) {
  // Major and minor compare as one number, the product type on its own.
  const bool newer = version.major > major || (version.major == major && version.minor >= minor);
  // Because the type is compared numerically, a server (3) also passes a request for a workstation
  // (1).
  return newer && version.product_type >= product_type;
}

bool IsWindowsVersionAtLeast(std::uint32_t major, std::uint32_t minor, std::uint32_t product_type) {
  const std::string setting = ReadProgramSetting(kWindowsVersionKey);
  const WindowsVersion version = setting.empty() ? WindowsVersion{} : ParseWindowsVersion(setting);
  return VersionIsAtLeast(version, major, minor, product_type);
}

}  // namespace quorvane
