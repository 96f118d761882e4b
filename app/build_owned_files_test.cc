// The build's packing of the demo page (cmake/PackPage.cmake, run by the
// build at every build with the real packer): it packs where the archive is
// missing or is the one it packed, and never over an archive someone else
// packed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

constexpr char kPacker[] = VELMORA_PACK_PATH;
constexpr char kCMake[] = VELMORA_CMAKE_COMMAND;
constexpr char kPassPhrase[] = "a pass phrase for the test";
constexpr char kPassPhraseBase64[] = "YSBwYXNzIHBocmFzZSBmb3IgdGhlIHRlc3Q=";

class PageArchiveBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("VELMORA_ARCHIVE_PASSPHRASE");
    std::filesystem::create_directories(dir_ / "demo");
    std::filesystem::create_directories(dir_ / "mine");
    dir_.WriteFile("demo/startup.js", "// the demo, first version\n");
    dir_.WriteFile("mine/startup.js", "// my own page\n");
    dir_.WriteFile("velmora.conf", std::string("archive_passphrase=") + kPassPhraseBase64 + "\n");
  }

  // One build's packing step; its output goes to `output_`.
  void Build() {
    output_ = dir_ / "output";
    ASSERT_EQ(
        RunShell(ShellQuote(kCMake) + " -DPACKER=" + ShellQuote(kPacker) + " -DSETTINGS=" +
                 ShellQuote(dir_ / "velmora.conf") + " -DPAGE=" + ShellQuote(dir_ / "demo") +
                 " -DARCHIVE=" + ShellQuote(archive_) + " -DSTAMP=" + ShellQuote(dir_ / "stamp") +
                 " -P " + ShellQuote(testing::SourceFolder() + "/cmake/PackPage.cmake") + " >" +
                 ShellQuote(output_) + " 2>&1"),
        0)
        << ScopedTempDir::ReadFile(output_);
  }

  // What a person does to run a page of their own.
  void PackMyOwnPage() {
    ASSERT_EQ(RunShell(ShellQuote(kPacker) + " " + ShellQuote(dir_ / "velmora.conf") + " " +
                       ShellQuote(dir_ / "mine") + " " + ShellQuote(archive_) + " >/dev/null 2>&1"),
              0);
  }

  // The archive's start-up script as unzip reads it; "<failed>" when it cannot.
  std::string StartupScript() {
    const std::string into = dir_ / "unzipped";
    if (RunShell("unzip -P " + ShellQuote(kPassPhrase) + " -p " + ShellQuote(archive_) +
                 " startup.js >" + ShellQuote(into) + " 2>/dev/null") != 0) {
      return "<failed>";
    }
    return ScopedTempDir::ReadFile(into);
  }

  ScopedTempDir dir_;
  std::string archive_ = dir_ / "program/velmora-source.dat";
  std::string output_;
};

TEST_F(PageArchiveBuildTest, PacksWhereNoArchiveIsAndOnlyAgainWhenTheDemoChanges) {
  Build();
  EXPECT_EQ(StartupScript(), "// the demo, first version\n");
  const std::string packed = ScopedTempDir::ReadFile(archive_);

  // Nothing changed: the archive is not written again (each packing draws
  // fresh encryption headers, so a new one would differ in its bytes).
  Build();
  EXPECT_EQ(ScopedTempDir::ReadFile(archive_), packed);

  dir_.WriteFile("demo/startup.js", "// the demo, second version\n");
  Build();
  EXPECT_EQ(StartupScript(), "// the demo, second version\n");

  dir_.WriteFile("demo/more.txt", "a new file of the demo\n");
  const std::string before_new_file = ScopedTempDir::ReadFile(archive_);
  Build();
  EXPECT_NE(ScopedTempDir::ReadFile(archive_), before_new_file);
}

TEST_F(PageArchiveBuildTest, AnArchiveThePersonPackedSurvivesABuildAfterTheDemoChanged) {
  Build();
  PackMyOwnPage();
  const std::string mine = ScopedTempDir::ReadFile(archive_);
  ASSERT_EQ(StartupScript(), "// my own page\n");

  dir_.WriteFile("demo/startup.js", "// the demo, second version\n");
  Build();
  EXPECT_EQ(ScopedTempDir::ReadFile(archive_), mine);
  EXPECT_NE(ScopedTempDir::ReadFile(output_).find("was not packed by this build: left as it is"),
            std::string::npos)
      << ScopedTempDir::ReadFile(output_);

  // Deleted, it is the build's to pack again.
  std::filesystem::remove(archive_);
  Build();
  EXPECT_EQ(StartupScript(), "// the demo, second version\n");
}

TEST_F(PageArchiveBuildTest, AnArchiveFoundBeforeTheBuildPackedAnyIsLeftAlone) {
  std::filesystem::create_directories(dir_ / "program");
  PackMyOwnPage();
  const std::string mine = ScopedTempDir::ReadFile(archive_);
  Build();
  EXPECT_EQ(ScopedTempDir::ReadFile(archive_), mine);

  // Nor does the settings file changing make it the build's.
  dir_.WriteFile("velmora.conf",
                 std::string("# edited\narchive_passphrase=") + kPassPhraseBase64 + "\n");
  Build();
  EXPECT_EQ(ScopedTempDir::ReadFile(archive_), mine);
}

}  // namespace
}  // namespace quorvane
