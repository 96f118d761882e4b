// The Windows version test the page asks for. There is no Windows here: the
// answer comes from the setting
//   windows_version=<major>.<minor> <workstation|domain_controller|server>
// in velmora.conf, "10.0 workstation" when absent or unreadable.
#ifndef VELMORA_COMMON_WINDOWS_VERSION_H_
#define VELMORA_COMMON_WINDOWS_VERSION_H_

#include <cstdint>
#include <string_view>

namespace quorvane {

inline constexpr char kWindowsVersionKey[] = "windows_version";

struct WindowsVersion {
  std::uint32_t major = 10;
  std::uint32_t minor = 0;
  std::uint32_t product_type = 1;  // 1 workstation, 2 domain controller, 3 server
};

// The setting's value read; the default for a malformed value.
WindowsVersion ParseWindowsVersion(std::string_view setting);

// True when `version` is at least major.minor and its product type is at
// least `product_type`, each compared "greater or equal" as Windows does.
bool VersionIsAtLeast(const WindowsVersion& version, std::uint32_t major, std::uint32_t minor,
                      std::uint32_t product_type);

// The test against the configured version.
bool IsWindowsVersionAtLeast(std::uint32_t major, std::uint32_t minor, std::uint32_t product_type);

}  // namespace quorvane

#endif  // VELMORA_COMMON_WINDOWS_VERSION_H_
