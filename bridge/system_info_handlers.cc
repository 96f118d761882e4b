/*
 * Implements the page's system-information functions; system_info_table.cc maps each one to a row
 * and an argument signature. Each handler reads the arguments it needs from the AppCall. It takes
 * one value from a common helper, the clock, the executable folder or the call's desktop, and
 * returns it as a PageValue. Handlers that use the desktop first check that the call carries one,
 * and answer undefined, null or false when it does not. Values that can exceed 32 bits pass
 * through Signed32 on the way out.
 */
#include "bridge/system_info_handlers.h"

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/app_v8_handler.h"
#include "common/archive_passphrase.h"
#include "common/base64.h"
#include "common/cipher_text.h"
#include "common/exe_folder.h"
#include "common/file_system.h"
#include "common/guid.h"
#include "common/md5.h"
#include "common/secure_wipe.h"
#include "common/startup_tick.h"
#include "common/system_info.h"
#include "common/text_conversion.h"
#include "common/windows_version.h"
#include "platform/clock.h"
#include "platform/desktop.h"

namespace quorvane {
namespace {

// The language id of Japanese.
constexpr std::uint16_t kJapanese = 0x0411;
// The executable whose version the page may ask for.
constexpr char kExecutableName[] = "velmora";

// Keeps the low 32 bits and reads them as a signed int. For example, 2^31 becomes -2147483648 and
// 2^32 becomes 0, which the tick test relies on.
PageValue Signed32(std::uint64_t value) {
  return PageValue::Int(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

}  // namespace

// Arguments are never read, so App_CreateGUID('ignored', 1) works like a plain call.
PageValue CreateGUIDHandler(AppCall&) { return PageValue::String(NewGuidString()); }

PageValue GetBase64StringMD5Handler(AppCall& call) {
  const std::u16string& text = call.String(0);
  std::string narrow;
  narrow.reserve(text.size());
  // Base64 is pure ASCII, so any UTF-16 unit above 0x7F answers undefined before decoding.
  // Narrowing the remaining units one per byte loses nothing.
  for (char16_t unit : text) {
    if (unit > 0x7F) return {};  // outside the alphabet
    narrow.push_back(static_cast<char>(unit));
  }
  std::vector<std::uint8_t> bytes;
  // A character outside the alphabet, such as '*' in 'ab*c', fails the decode and answers
  // undefined.
  if (!Base64Decode(narrow, bytes)) return {};
  Md5 md5;
  md5.Update(bytes.data(), bytes.size());
  md5.Final();
  // The decoded bytes are overwritten after hashing. Only the hex digest is returned.
  SecureWipe(bytes);
  return PageValue::StringUtf8(md5.hex_digest());
}

PageValue GetCipherHandler(AppCall& call) {
  // The test expects 'abc' to give 'YWJj'.
  return PageValue::String(EncodeBase64W(call.String(0)));
}

PageValue GetErrorTextHandler(AppCall& call) {
  // The signed page value is reinterpreted as an unsigned error code. The Japanese text is chosen
  // only when the language id is exactly 0x0411. Codes with no text give an empty string.
  return PageValue::String(
      ErrorText(static_cast<std::uint32_t>(call.Int(0)), UserLanguageId() == kJapanese));
}

PageValue GetFontsHandler(AppCall&) {
  PageValue names = PageValue::NewArray();
  // Names are moved into the array in the order GetFontFamilies returns them. This handler does no
  // sorting or deduplication.
  for (std::u16string& name : GetFontFamilies()) names.Append(PageValue::String(std::move(name)));
  return names;
}

PageValue GetGlobalCipherHandler(AppCall&) {
  std::string text = GetGlobalCipherText();
  PageValue result = PageValue::StringUtf8(text);
  // The wipe has to follow the PageValue construction, because the result is built from this
  // buffer.
  SecureWipe(text);
  return result;
}

PageValue GetLanguageIDHandler(AppCall&) { return PageValue::Int(UserLanguageId()); }

PageValue GetMemoryHandler(AppCall&) {
  const std::optional<std::uint64_t> bytes = ResidentMemoryBytes();
  // Null when no reading is available. Sizes of 2 GiB or more wrap, so 3221225472 bytes (3 GiB)
  // would read as -1073741824.
  return bytes ? Signed32(*bytes) : PageValue::Null();
}

// Device pixels of the monitor nearest to the rectangle: its whole area or
// its work area.
PageValue GetNearestMonitorRectHandler(AppCall& call) {
  // Without a desktop the call answers undefined, the same as a bad call.
  if (call.desktop == nullptr) return {};
  const std::vector<MonitorArea> monitors = call.desktop->Monitors();
  const ScreenRect rect{call.Int(0), call.Int(1), call.Int(2), call.Int(3)};
  const std::optional<std::size_t> index = NearestMonitorIndex(rect, monitors);
  // If no monitor is chosen, the answer is also undefined.
  if (!index) return {};
  // True picks the whole monitor and false its work area. In the test, a rectangle at x 9000
  // resolves to the second monitor, and false gives 1920..4480 by -200..1200.
  const ScreenRect& area = call.Bool(4) ? monitors[*index].bounds : monitors[*index].work_area;
  return PageValue::NewObject({
      {"left", PageValue::Int(area.left)},
      {"top", PageValue::Int(area.top)},
      {"right", PageValue::Int(area.right)},
      {"bottom", PageValue::Int(area.bottom)},
      {"width", Signed32(static_cast<std::uint64_t>(area.width()))},
      {"height", Signed32(static_cast<std::uint64_t>(area.height()))},
  });
}

PageValue GetStartupTimeHandler(AppCall&) { return PageValue::Int(GetMsSinceStartup()); }

// The monotonic clock's milliseconds cut to 32 bits, read as signed.
PageValue GetTickTimeHandler(AppCall& call) {
  const Clock* clock = call.handler != nullptr ? call.handler->tick_clock() : nullptr;
  // With a fake clock at 1000 that is advanced by 2^31 - 1000, the result is -2147483648.
  return Signed32(clock != nullptr ? clock->NowMilliseconds() : TickCount32());
}

// Only the program's own executable carries a version here.
PageValue GetVersionHandler(AppCall& call) {
  const std::string folder = GetExeFolderA();
  // An empty executable folder answers null. Otherwise the argument must name the same file as the
  // folder joined with kExecutableName, so any other file or a missing one answers null.
  if (folder.empty() || !IsSameFile(WideToUtf8(call.String(0)), folder + kExecutableName)) {
    return PageValue::Null();
  }
  // The version is a build constant and is not read from the file.
  return PageValue::StringUtf8(VELMORA_VERSION);
}

PageValue IsDebugHandler(AppCall&) { return PageValue::Bool(false); }

PageValue IsFullscreenGameRunningHandler(AppCall& call) {
  // False when the call carries no desktop.
  return PageValue::Bool(call.desktop != nullptr && call.desktop->IsOtherProgramFullscreen());
}

PageValue IsScreenSaverRunningHandler(AppCall& call) {
  return PageValue::Bool(call.desktop != nullptr && call.desktop->IsScreenSaverActive());
}

PageValue IsWindowsVersionGreaterEqualHandler(AppCall& call) {
  // Only the low 8 bits of the third value are used, so 0x101 acts as 1.
  return PageValue::Bool(IsWindowsVersionAtLeast(static_cast<std::uint32_t>(call.Int(0)),
                                                 static_cast<std::uint32_t>(call.Int(1)),
                                                 static_cast<std::uint32_t>(call.Int(2)) & 0xFF));
}

// Every sound type rings the display's bell.
PageValue MessageBeepHandler(AppCall& call) {
  // The integer argument is never read. Without a desktop nothing happens, and the call still
  // answers undefined.
  if (call.desktop != nullptr) call.desktop->Bell();
  return {};
}

PageValue PlaySoundHandler(AppCall& call) {
  // The UTF-16 path is converted to UTF-8 before the desktop gets it.
  if (call.desktop != nullptr) call.desktop->PlaySound(WideToUtf8(call.String(0)));
  return {};
}

// No pointer capture lives in this process.
PageValue ReleaseCaptureHandler(AppCall&) { return {}; }

PageValue GetIconBase64Handler(AppCall& call) {
  if (call.desktop == nullptr) return PageValue::Null();
  const std::optional<std::string> icon = call.desktop->FileTypeIcon(WideToUtf8(call.String(0)));
  // Null both without a desktop and when the desktop has no icon for the path. The desktop's text,
  // such as a data: URL, is passed through as it is.
  return icon ? PageValue::StringUtf8(*icon) : PageValue::Null();
}

}  // namespace quorvane
