// The small desktop helpers that need no display: pointer-movement angles,
// the clipboard's HTML header and fragment, the Windows version setting and
// the start-up tick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/clipboard_html.h"
#include "common/exe_folder.h"
#include "common/scoped_temp_dir.h"
#include "common/startup_tick.h"
#include "common/vector_angle.h"
#include "common/windows_version.h"

namespace quorvane {
namespace {

// The expected angles repeat the function's formula with 3.14 in place of pi, so EXPECT_DOUBLE_EQ
// can match exactly; it also treats -0.0 and 0.0 as equal.
TEST(VectorAngleTest, Directions) {
  const double kDegreesPerRadian = 180.0 / 3.14;
  const struct {
    std::int32_t a, b;
    double degrees;
  } kCases[] = {
      {0, 0, 0.0},
      {3, 0, 270.0},
      {-3, 0, 90.0},
      {1, 2, 180.0},  // 1 / 2 is 0 in integer division
      {0, 5, 180.0},
      {4, 2, 180.0 - std::atan(-2.0) * kDegreesPerRadian},
      {4, -2, 360.0 - std::atan(2.0) * kDegreesPerRadian},
      {-4, -2, -std::atan(-2.0) * kDegreesPerRadian},
      {0, -1, -0.0},
      {INT32_MIN, -1, -std::atan(-2147483648.0) * kDegreesPerRadian},  // the quotient needs 64 bits
  };
  // The table shows that when b is zero the sign of a alone picks 270 or 90. Otherwise the angle
  // comes from the arctangent of the integer quotient a / b.
  for (const auto& test : kCases) {
    EXPECT_DOUBLE_EQ(VectorAngleDegrees(test.a, test.b), test.degrees) << test.a << ", " << test.b;
  }
  // The constant is 3.14, not pi: a quarter turn is a little over 90.
  EXPECT_NEAR(VectorAngleDegrees(-1000000, 1), 180.0 - std::atan(1000000.0) * kDegreesPerRadian,
              1e-9);
  // With 3.14 the factor is about 57.325 degrees per radian, so atan(1000000), about 1.5708
  // radians, gives about 90.045 degrees, not 90.
  EXPECT_GT(180.0 - VectorAngleDegrees(-1000000, 1), 90.0);
}

TEST(ClipboardHtmlTest, HeaderIsCutForOtherPrograms) {
  const struct {
    const char* text;
    const char* body;
  } kCases[] = {
      {"Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000170\r\nStartFragment:00000131\r\n"
       "EndFragment:00000134\r\n<html><body><!--StartFragment-->x<!--EndFragment--></body></html>",
       "<html><body><!--StartFragment-->x<!--EndFragment--></body></html>"},
      {"Version:1.0\nSourceURL:https://example.com/a:b\n<b>x</b>", "<b>x</b>"},
      {"Version:0.9\r\n<!--StartFragment-->y<!--EndFragment-->",
       "<!--StartFragment-->y<!--EndFragment-->"},
      {"<b>no header</b>", "<b>no header</b>"},
      {"Version:0.9\r\nnot a header line\r\n<b>x</b>", "not a header line\r\n<b>x</b>"},
      {"Version:0.9", "Version:0.9"},
  };
  // Leading lines with a letters-only name before a colon are cut. The first line that fails the
  // test is kept, and so is every line after it.
  for (const auto& test : kCases) EXPECT_EQ(HtmlClipboardBody(test.text), test.body) << test.text;
}

TEST(ClipboardHtmlTest, FragmentStopsAtTheFirstNul) {
  bool found = true;
  using namespace std::string_view_literals;
  const std::string_view text = "<!--StartFragment-->a<!--EndFragment-->\0<!--StartFragment-->b"sv;
  EXPECT_EQ(HtmlClipboardFragment(text, &found), "a");
  EXPECT_TRUE(found);
  // The markers after the NUL are never seen, so found is false and the text before the NUL comes
  // back whole.
  EXPECT_EQ(HtmlClipboardFragment("<b>\0<!--StartFragment-->b<!--EndFragment-->"sv, &found), "<b>");
  EXPECT_FALSE(found);
}

TEST(WindowsVersionTest, SettingAndComparison) {
  const struct {
    const char* setting;
    std::uint32_t major, minor, type;
  } kParsed[] = {
      {"10.0 workstation", 10, 0, 1},     {"6.1 server", 6, 1, 3},
      {"6.3 domain_controller", 6, 3, 2}, {"11.2", 11, 2, 1},
      {"10 workstation", 10, 0, 1},       {"x.y", 10, 0, 1},
      {"10.0 laptop", 10, 0, 1},          {"-1.0", 10, 0, 1},
  };
  // Per the table, a setting that does not parse falls back to 10.0 workstation, and a missing
  // minor version is 0. The product types read as workstation 1, domain_controller 2 and server 3;
  // an unknown or missing type gives 1.
  for (const auto& test : kParsed) {
    const WindowsVersion version = ParseWindowsVersion(test.setting);
    EXPECT_EQ(version.major, test.major) << test.setting;
    EXPECT_EQ(version.minor, test.minor) << test.setting;
    EXPECT_EQ(version.product_type, test.type) << test.setting;
  }
  const WindowsVersion ten{10, 0, 1};
  EXPECT_TRUE(VersionIsAtLeast(ten, 10, 0, 1));
  EXPECT_TRUE(VersionIsAtLeast(ten, 6, 3, 1));
  // Major versions are compared first, so 10.0 is at least 6.9 whatever the minor version.
  EXPECT_TRUE(VersionIsAtLeast(ten, 6, 9, 0));
  EXPECT_FALSE(VersionIsAtLeast(ten, 10, 1, 1));
  EXPECT_FALSE(VersionIsAtLeast(ten, 11, 0, 1));
  EXPECT_FALSE(VersionIsAtLeast(ten, 10, 0, 3));  // a workstation is no server
  // A server meets a request for type 1, while a workstation fails a request for type 3.
  EXPECT_TRUE(VersionIsAtLeast(WindowsVersion{6, 1, 3}, 6, 0, 1));
}

TEST(WindowsVersionTest, ReadsTheProgramFoldersSetting) {
  ScopedTempDir dir;
  SetExeFolder(dir.path());
  // With no velmora.conf in the program folder, the default of 10.0 workstation applies.
  EXPECT_TRUE(IsWindowsVersionAtLeast(10, 0, 1));  // no settings file: 10.0 workstation
  EXPECT_FALSE(IsWindowsVersionAtLeast(10, 0, 3));
  dir.WriteFile("velmora.conf", "# settings\nwindows_version = 6.1 server\n");
  // The file written after the first calls is read by the next call.
  EXPECT_TRUE(IsWindowsVersionAtLeast(6, 1, 3));
  EXPECT_FALSE(IsWindowsVersionAtLeast(6, 2, 1));
  // Clears the program folder so that later tests do not read this temporary directory.
  SetExeFolder("");
}

TEST(StartupTickTest, CountsFromLoadAndWraps) {
  const std::int32_t since = GetMsSinceStartup();
  EXPECT_GE(since, 0);
  EXPECT_LT(since, 60000);  // this test program was loaded moments ago
  EXPECT_EQ(TicksSince(StartupTick(), StartupTick() + 1234), 1234);
  // Across the 32-bit wrap, like timeGetTime.
  EXPECT_EQ(TicksSince(0xFFFFFF00u, 0x00000100u), 0x200);
  // A difference above INT32_MAX comes back as the negative int32 with the same bits.
  EXPECT_EQ(TicksSince(0x10u, 0x90000010u), static_cast<std::int32_t>(0x90000000u));
}

}  // namespace
}  // namespace quorvane
