// The files the build writes where a person may put their own, run as the
// build runs them at every build: the demo page packed with the real packer
// (cmake/PackPage.cmake) and the settings copied into the program folder
// (cmake/CopyOwnedFile.cmake). Each is written where missing or still the
// build's own, never over a person's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

constexpr char kPacker[] = VELMORA_PACK_PATH;
constexpr char kCMake[] = VELMORA_CMAKE_COMMAND;
constexpr char kPassPhrase[] = "a pass phrase for the test";
constexpr char kPassPhraseBase64[] = "YSBwYXNzIHBocmFzZSBmb3IgdGhlIHRlc3Q=";

// Runs one of the build's scripts with `definitions` as the build does; what
// it printed goes to `output`.
void RunBuildScript(const ScopedTempDir& dir, const std::string& script,
                    const std::vector<std::string>& definitions, std::string& output) {
  output = dir / "output";
  std::string command = ShellQuote(kCMake);
  for (const std::string& definition : definitions) command += " " + ShellQuote("-D" + definition);
  command += " -P " + ShellQuote(testing::SourceFolder() + "/cmake/" + script) + " >" +
             ShellQuote(output) + " 2>&1";
  ASSERT_EQ(RunShell(command), 0) << ScopedTempDir::ReadFile(output);
}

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

  // One build's packing step.
  void Build() {
    RunBuildScript(dir_, "PackPage.cmake",
                   {"PACKER=" + std::string(kPacker), "SETTINGS=" + (dir_ / "velmora.conf"),
                    "PAGE=" + (dir_ / "demo"), "ARCHIVE=" + archive_, "STAMP=" + (dir_ / "stamp")},
                   output_);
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
  EXPECT_NE(ScopedTempDir::ReadFile(output_).find("was not made by this build: left as it is"),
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

// The settings beside the program: copied while they are the build's copy,
// left alone once a person edited them.
class SettingsFileBuildTest : public ::testing::Test {
 protected:
  void Build() {
    RunBuildScript(dir_, "CopyOwnedFile.cmake",
                   {"SOURCE=" + (dir_ / "resources.conf"), "TARGET=" + settings_,
                    "STAMP=" + (dir_ / "stamp")},
                   output_);
  }

  ScopedTempDir dir_;
  std::string settings_ = dir_ / "program/velmora.conf";
  std::string output_;
};

TEST_F(SettingsFileBuildTest, CopiedUntilEditedThenLeftAlone) {
  dir_.WriteFile("resources.conf", "archive_passphrase=Zmlyc3Q=\n");
  Build();
  EXPECT_EQ(ScopedTempDir::ReadFile(settings_), "archive_passphrase=Zmlyc3Q=\n");

  dir_.WriteFile("resources.conf", "archive_passphrase=c2Vjb25k\n");
  Build();
  EXPECT_EQ(ScopedTempDir::ReadFile(settings_), "archive_passphrase=c2Vjb25k\n");

  // A person's own pass phrase survives the source's settings changing.
  dir_.WriteFile("program/velmora.conf", "archive_passphrase=bWluZQ==\n");
  dir_.WriteFile("resources.conf", "# a later version\narchive_passphrase=c2Vjb25k\n");
  Build();
  EXPECT_EQ(ScopedTempDir::ReadFile(settings_), "archive_passphrase=bWluZQ==\n");
  EXPECT_NE(ScopedTempDir::ReadFile(output_).find("was not made by this build: left as it is"),
            std::string::npos)
      << ScopedTempDir::ReadFile(output_);

  // Deleted, it is the build's to copy again.
  std::filesystem::remove(settings_);
  Build();
  EXPECT_EQ(ScopedTempDir::ReadFile(settings_), "# a later version\narchive_passphrase=c2Vjb25k\n");
}

}  // namespace
}  // namespace quorvane
