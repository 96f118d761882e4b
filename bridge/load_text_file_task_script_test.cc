// The data-file job from the page to App_PopTask: plain loads, the
// "update", "unite" and "copy" modes on real files and zip -P archives, and
// the disk access switch.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "bridge/testing/diary_script_fixture.h"
#include "common/disk_access_switch.h"
#include "common/file_system.h"
#include "common/shell_command_for_test.h"

namespace quorvane {
namespace {

constexpr char kPassword[] = "s3cret!";

class LoadTextFileTest : public testing::DiaryScriptTest {
 protected:
  void SetUp() override {
    DiaryScriptTest::SetUp();
    SetMultiAccessDisk(true);
  }
  void TearDown() override {
    SetMultiAccessDisk(true);
    DiaryScriptTest::TearDown();
  }

  // A zip -P archive holding `member` with `bytes`; its archive path with
  // the password part.
  std::string ShippedArchive(const std::string& member, const std::string& bytes) {
    const std::string staging = folder_ / "staging";
    RunShell("mkdir -p " + ShellQuote(staging));
    {
      std::ofstream out(staging + "/" + member, std::ios::binary);
      out << bytes;
    }
    const std::string archive = folder_ / "shipped.dat";
    std::remove(archive.c_str());
    EXPECT_EQ(RunShell("cd " + ShellQuote(staging) + " && zip -q -P " + ShellQuote(kPassword) +
                       " " + ShellQuote(archive) + " " + ShellQuote(member)),
              0);
    return archive;
  }

  static std::string PasswordPart() { return testing::Base64Of(kPassword); }

  // Starts the eight-argument form and pops its result as JSON.
  std::string Load8(const std::string& source, const std::string& member, const std::string& target,
                    const std::string& mode, bool as_json = true) {
    const std::string call = "App_BeginLoadTextFile(" + testing::JsString(source) + ", " +
                             testing::JsString(PasswordPart()) + ", " + testing::JsString(member) +
                             ", " + (as_json ? "true" : "false") + ", " +
                             testing::JsString(target) + ", " + testing::JsString(mode) +
                             ", 'tag8', false)";
    EXPECT_EQ(Run(call), "true") << call;
    return Json("popTask()");
  }

  std::string SourcePath(const std::string& archive, const std::string& member) {
    return archive + "?" + member + ":" + PasswordPart();
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    return folder_.WriteFile(name, bytes);
  }
};

// The user's copy as the job writes it: UTF-8 with a byte-order mark.
std::string WithoutMark(const std::string& bytes) {
  return bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
}

TEST_F(LoadTextFileTest, FourArgumentLoads) {
  const std::string file = Write("plain.json", R"({"b": [1, 2], "a": "\u65e5<"})");
  EXPECT_EQ(Run("App_BeginLoadTextFile(" + testing::JsString(file) + ", true, 'T', false)"),
            "true");
  EXPECT_EQ(Json("popTask()"),
            R"({"type":4,"filepath":)" + testing::JsString(file) +
                R"(,"loadAs":"","tag":"T","error":0,"json":{"a":"日<","b":[1,2]}})");

  EXPECT_EQ(Run("App_BeginLoadTextFile(" + testing::JsString(file) + ", false, 'T', false)"),
            "true");
  EXPECT_EQ(Json("popTask().text"), testing::JsString(R"({"b": [1, 2], "a": "\u65e5<"})"));

  const std::string broken = Write("broken.json", "{\"a\": 1,}");
  EXPECT_EQ(Run("App_BeginLoadTextFile(" + testing::JsString(broken) + ", true, 'T', false)"),
            "true");
  EXPECT_EQ(Json("var r = popTask(); [r.error, r.json]"), "[0,null]");

  const std::string missing = folder_ / "missing.json";
  EXPECT_EQ(Run("App_BeginLoadTextFile(" + testing::JsString(missing) + ", true, 'T', false)"),
            "true");
  EXPECT_EQ(Json("var r = popTask(); [r.error, r.json]"), "[30,null]");
}

TEST_F(LoadTextFileTest, MissingSourceTouchesNoTarget) {
  const std::string target = folder_ / "user/data.json";
  EXPECT_EQ(Load8(folder_ / "none.dat?data.json:", "data.json", target, "loadupdate"),
            R"({"type":4,"filepath":)" + testing::JsString(folder_ / "none.dat?data.json:") +
                R"(,"loadAs":"","tag":"tag8","error":2,"json":null})");
  EXPECT_FALSE(FileExists(folder_ / "user"));
}

TEST_F(LoadTextFileTest, UpdateExtractsWhenMissingOrOlder) {
  const std::string shipped = R"({"__version": 4, "list": ["<b>"]})";
  const std::string archive = ShippedArchive("data.json", shipped);
  const std::string target = folder_ / "user/deep/data.json";

  // Missing: the shipped document, and the member extracted, folders made.
  std::string popped = Load8(SourcePath(archive, "data.json"), "data.json", target, "loadupdate");
  EXPECT_NE(popped.find(R"("error":0,"json":{"__version":4,"list":["<b>"]})"), std::string::npos)
      << popped;
  EXPECT_EQ(ScopedTempDir::ReadFile(target), shipped);

  struct Case {
    const char* user;
    bool replaced;
  };
  const Case cases[] = {
      {R"({"__version": 4, "mine": 1})", false},
      {R"({"__version": 3, "mine": 1})", true},
      {R"({"mine": 1})", true},
      {R"({"__version": 5})", false},
      {"not json", true},
  };
  for (const Case& c : cases) {
    Write("user/deep/data.json", c.user);
    popped = Load8(SourcePath(archive, "data.json"), "data.json", target, "loadupdate");
    EXPECT_EQ(ScopedTempDir::ReadFile(target), c.replaced ? shipped : c.user) << c.user;
    EXPECT_NE(popped.find(R"("error":0)"), std::string::npos) << popped;
    const bool shows_shipped = popped.find(R"("list":["<b>"])") != std::string::npos;
    EXPECT_EQ(shows_shipped, c.replaced) << popped;
  }
}

TEST_F(LoadTextFileTest, UpdateWithoutVersionsOnEitherSideKeepsTheCopy) {
  const std::string archive = ShippedArchive("v.json", R"({"a": 1})");
  const std::string target = Write("v.json", R"({"b": 2})");
  EXPECT_NE(Load8(SourcePath(archive, "v.json"), "v.json", target, "update")
                .find(R"("error":0,"json":null)"),
            std::string::npos);
  EXPECT_EQ(ScopedTempDir::ReadFile(target), R"({"b": 2})");
}

TEST_F(LoadTextFileTest, UniteAddsWhatTheCopyLacks) {
  const std::string archive = ShippedArchive(
      "u.json", R"({"a": 1, "b": {"c": 2, "d": 3}, "html": "<p>", "list": [1, 2, 3]})");
  const std::string target = Write("u.json", R"({"a": 5, "b": {"c": 9}, "e": true, "list": [7]})");
  const std::string popped = Load8(SourcePath(archive, "u.json"), "u.json", target, "unite");
  EXPECT_NE(
      popped.find(
          R"("error":0,"json":{"a":5,"b":{"c":9,"d":3},"e":true,"html":"<p>","list":[7,2,3]})"),
      std::string::npos)
      << popped;
  const std::string written = ScopedTempDir::ReadFile(target);
  EXPECT_EQ(written.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_NE(written.find("\"<p>\""), std::string::npos) << written;
  EXPECT_NE(written.find('\n'), std::string::npos) << "pretty-printed: " << written;
  EXPECT_EQ(
      nlohmann::json::parse(WithoutMark(written)),
      nlohmann::json::parse(R"({"a":5,"b":{"c":9,"d":3},"e":true,"html":"<p>","list":[7,2,3]})"));

  // Now complete: nothing is written again.
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(Load8(SourcePath(archive, "u.json"), "u.json", target, "unite").find(R"("error":0)"),
            std::string::npos);
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(ScopedTempDir::ReadFile(target), written);
}

TEST_F(LoadTextFileTest, UniteWithoutCopyExtractsAndGivesNull) {
  const std::string archive = ShippedArchive("u.json", R"({"a": 1})");
  const std::string target = folder_ / "new/u.json";
  EXPECT_NE(Load8(SourcePath(archive, "u.json"), "u.json", target, "unite")
                .find(R"("error":0,"json":null)"),
            std::string::npos);
  EXPECT_EQ(ScopedTempDir::ReadFile(target), R"({"a": 1})");
}

TEST_F(LoadTextFileTest, ShippedTextThatIsNoJsonNeverEmptiesTheCopy) {
  const std::string archive = ShippedArchive("u.json", "not json");
  const std::string target = Write("u.json", "my own notes");
  EXPECT_NE(Load8(SourcePath(archive, "u.json"), "u.json", target, "unite")
                .find(R"("error":0,"json":null)"),
            std::string::npos);
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "my own notes");
}

TEST_F(LoadTextFileTest, CopyMode) {
  const std::string archive = ShippedArchive("c.json", "[1]");
  const std::string existing = Write("c.json", "mine");
  EXPECT_NE(Load8(SourcePath(archive, "c.json"), "c.json", existing, "copy")
                .find(R"("error":0,"json":null)"),
            std::string::npos);
  EXPECT_EQ(ScopedTempDir::ReadFile(existing), "mine");

  struct Case {
    const char* name;
    std::string source;
    std::string member;
    std::string target;
    int error;
    bool written;
  };
  Write("blocker", "a file where a folder should be");
  const Case cases[] = {
      {"extracts", SourcePath(archive, "c.json"), "c.json", folder_ / "a/b/c.json", 0, true},
      {"empty member", SourcePath(archive, "c.json"), "", folder_ / "x/c.json", 29, false},
      {"member not there", SourcePath(archive, "c.json"), "other.json", folder_ / "y/c.json", 29,
       false},
      {"long path form", "\\\\?\\" + SourcePath(archive, "c.json"), "c.json", folder_ / "z/c.json",
       0, true},
      {"folder cannot be made", SourcePath(archive, "c.json"), "c.json",
       folder_ / "blocker/sub/c.json", 82, false},
  };
  for (const Case& c : cases) {
    const std::string popped = Load8(c.source, c.member, c.target, "copy");
    EXPECT_NE(popped.find("\"error\":" + std::to_string(c.error) + ","), std::string::npos)
        << c.name << popped;
    EXPECT_EQ(ScopedTempDir::ReadFile(c.target), c.written ? "[1]" : "") << c.name;
  }
}

TEST_F(LoadTextFileTest, LoadsReadUnderTheDatabaseLockOnlyWhenTheSwitchIsOff) {
  const std::string file = Write("slow.json", "[1]");
  const std::string call =
      "App_BeginLoadTextFile(" + testing::JsString(file) + ", true, 'T', false)";
  for (const bool multi_access : {true, false}) {
    Run(std::string("App_SetMultiSccessDisk(") + (multi_access ? "true" : "false") + ")");
    SetMultiAccessDisk(multi_access);  // until the page function is in this branch
    core().LockDatabase();
    EXPECT_EQ(Run(call), "true");
    bool finished_while_locked = false;
    for (int i = 0; i < 300 && !finished_while_locked; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      finished_while_locked = core().GetCompleteTaskCount() > 0;
    }
    EXPECT_EQ(finished_while_locked, multi_access);
    core().UnlockDatabase();
    EXPECT_EQ(Json("popTask().json"), "[1]");
  }
}

}  // namespace
}  // namespace quorvane
