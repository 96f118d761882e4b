// The file rows aimed at odd paths from real JavaScript: a path holding NUL
// in each path argument of each row, and a symbolic link planted at each
// name a save derives from the caller's path. Every case checks the answer
// and that nothing around changed: names, kinds, contents and modes of the
// folder, of the link's target and of the Trash.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/testing/script_install.h"
#include "common/scoped_temp_dir.h"
#include "common/testing/temporary_home_test.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

// Every entry below a folder: kind, mode and content (a link's text).
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st;
    const std::string path = it->path().string();
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::string facts = std::to_string(st.st_mode) + ":";
    if (S_ISREG(st.st_mode)) facts += ScopedTempDir::ReadFile(path);
    if (S_ISLNK(st.st_mode)) facts += std::filesystem::read_symlink(path).string();
    entries[path.substr(root.size())] = facts;
  }
  return entries;
}

// A recycled file would land in the temporary home's Trash, which the
// snapshot covers.
class FileOddPathsScriptTest : public testing::TemporaryHomeTest {
 protected:
  FileOddPathsScriptTest() {
    InstallPageBridge(context_.get(), nullptr);
    context_.Evaluate("var D = " + nlohmann::json(dir_.path()).dump() + ";");
  }

  // "typeof:JSON" of the call's answer.
  std::string Answer(const std::string& call) {
    return context_.Evaluate("(function () { const r = " + call +
                             "; return typeof r + ':' + JSON.stringify(r); })()");
  }

  std::map<std::string, std::string> World() const {
    std::map<std::string, std::string> world = Snapshot(dir_.path());
    for (const auto& [name, facts] : Snapshot(home_->path())) world["~/" + name] = facts;
    return world;
  }

  JscTestContext context_;
  ScopedTempDir dir_;
};

TEST_F(FileOddPathsScriptTest, APathHoldingNulIsRefusedAndTouchesNothing) {
  // The same files before each case.
  const auto lay_out = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::filesystem::remove_all(entry.path());
    }
    std::filesystem::remove_all(*home_ / "data");
    dir_.WriteFile("a.txt", "keep a");
    dir_.WriteFile("b.txt", "keep b");
    std::filesystem::create_directories(dir_ / "full");
    std::filesystem::create_directories(dir_ / "empty");
    dir_.WriteFile("full/x.txt", "keep x");
    return World();
  };
  // Each NUL path names a.txt (or the folders) before its NUL.
  const std::string a = "D + 'a.txt\\u0000.evil'";
  const std::string b = "D + 'b.txt'";
  const std::string c = "D + 'c.txt'";
  struct Case {
    std::string call;
    std::string answer;
  };
  const Case cases[] = {
      {"App_SaveText(" + a + ", 'x', false)", "number:82"},
      {"App_SaveText(" + a + ", 'x', true)", "number:82"},
      {"App_SaveText(D + 'a.txt\\u0000x', 'x', true)", "number:82"},
      {"App_SaveText(D + 'new\\u0000/a.txt', 'x', false)", "number:82"},
      {"App_SaveJson(" + a + ", {k: 1}, false)", "number:82"},
      {"App_SaveJson(" + a + ", [1], true)", "number:82"},
      {"App_SaveTextWithEncode(" + a + ", 'x', 'UTF-8', true)", "boolean:false"},
      {"App_SaveTextWithEncode(" + a + ", 'x', 'utf-16le', true)", "boolean:false"},
      {"App_SaveTextWithEncode(" + a + ", 'x', 'Shift_JIS', false)", "boolean:false"},
      {"App_SaveBase64Image(" + a + ", 'eHg=')", "number:123"},
      {"App_CopyFile(" + a + ", " + c + ", false)", "number:123"},
      {"App_CopyFile(" + b + ", " + a + ", false)", "number:82"},
      {"App_CopyFromFileOrArchive('', '', '', " + a + ", " + c + ", true)", "number:123"},
      {"App_CopyFromFileOrArchive('', '', '', " + b + ", " + a + ", true)", "number:82"},
      {"App_MoveFile(" + a + ", " + c + ")", "undefined:undefined"},
      {"App_MoveFile(" + b + ", " + a + ")", "undefined:undefined"},
      {"App_MoveFileEx(" + a + ", " + c + ", 1)", "number:123"},
      {"App_MoveFileEx(" + b + ", " + a + ", 1)", "number:82"},
      {"App_DeleteFile(" + a + ")", "undefined:undefined"},
      {"App_DeleteFile(" + a + ", false)", "undefined:undefined"},
      {"App_DeleteFile(" + a + ", true)", "undefined:undefined"},
      {"App_DeleteFolderIfEmpty(D + 'empty\\u0000x')", "undefined:undefined"},
      {"App_DeleteFolderIfEmpty(D + 'empty\\u0000x', true)", "undefined:undefined"},
      {"App_DeleteFolderIfEmpty(D + 'full\\u0000x')", "undefined:undefined"},
      {"App_CreateFolder(D + 'new\\u0000x')", "number:82"},
      {"App_CreateFolder(D + 'new\\u0000/y')", "number:82"},
      {"App_CreateFolderWithLongName(D + 'new\\u0000x')", "boolean:false"},
      {"App_CreateFolderWithLongName(D + 'new\\u0000/y')", "boolean:false"},
      {"App_LoadText(" + a + ")", "object:null"},
      {"App_LoadCSS(" + a + ")", "undefined:undefined"},
      {"App_LoadJson(" + a + ")", "object:null"},
      {"App_LoadTextBytes(" + a + ", -1)", "object:null"},
      {"App_GetMD5(" + a + ")", "string:\"\""},
      {"App_GetFileBase64(" + a + ")", "undefined:undefined"},
      {"App_LoadIcon(" + a + ")", "string:\"data:image/x-icon;base64,\""},
      {"App_GetFileSize(" + a + ")", "object:null"},
      {"App_GetFileTimeStamp(" + a + ")", "undefined:undefined"},
      {"App_IsFileExist(" + a + ")", "boolean:false"},
      {"App_IsDirectory(D + 'empty\\u0000x')", "boolean:false"},
      {"App_IsSameFile(" + a + ", D + 'a.txt')", "boolean:false"},
      {"App_IsSameDirectory(D + 'empty\\u0000x', D)", "boolean:false"},
      {"App_EnumFileName(D + 'full\\u0000x')", "object:null"},
      {"App_EnumFolderName(D + '\\u0000x')", "object:null"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.call);
    const auto before = lay_out();
    EXPECT_EQ(Answer(test.call), test.answer);
    EXPECT_EQ(World(), before);
  }
}

// A link at "P.backup" (and at the name a replacing save would use) must
// neither be written through nor wiped through.
TEST_F(FileOddPathsScriptTest, ALinkPlantedAtADerivedNameKeepsItsTarget) {
  ScopedTempDir elsewhere;
  struct Case {
    std::string call;
    std::string content;  // of P afterwards
  };
  const Case cases[] = {
      {"App_SaveText(P, 'new text', true)", "\xEF\xBB\xBFnew text"},
      {"App_SaveText(P, 'new text', false)", "\xEF\xBB\xBFnew text"},
      {"App_SaveJson(P, ['a<b'], true)", ""},
      {"App_SaveJson(P, ['a<b'], false)", ""},
      {"App_SaveTextWithEncode(P, 'new text', 'UTF-8', false)", "new text"},
      {"App_SaveBase64Image(P, 'bmV3IHRleHQ=')", "new text"},
      {"App_CopyFile(D + 'source.txt', P, false)", "new text"},
  };
  dir_.WriteFile("source.txt", "new text");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.call);
    const std::string victim = elsewhere.WriteFile("victim", "private words");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string p = dir_.WriteFile("p.txt", "old text");
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    std::filesystem::remove(p + ".backup");
    std::filesystem::create_symlink(victim, p + ".backup");
    context_.Evaluate("var P = " + nlohmann::json(p).dump() + ";");
    EXPECT_EQ(context_.Evaluate("String(" + test.call + ")"),
              test.call.find("WithEncode") != std::string::npos ? "true" : "0");
    if (!test.content.empty()) {
      EXPECT_EQ(ScopedTempDir::ReadFile(p), test.content);
    }
    EXPECT_EQ(ScopedTempDir::ReadFile(victim), "private words");
    struct stat st;
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Nothing is left beside P but what the test made (the link may go).
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "p.txt" || name == "p.txt.backup" || name == "source.txt") << name;
    }
  }
}

// A ".backup" name held by a folder cannot take the copy: the save with its
// backup fails and leaves the file and the folder as they were.
TEST_F(FileOddPathsScriptTest, ABackupNameHeldByAFolderFailsTheSaveAndKeepsTheFile) {
  const std::string p = dir_.WriteFile("p.txt", "old text");
  std::filesystem::create_directories(p + ".backup");
  dir_.WriteFile("p.txt.backup/inside", "kept");
  const auto before = World();
  context_.Evaluate("var P = " + nlohmann::json(p).dump() + ";");
  EXPECT_NE(context_.Evaluate("String(App_SaveText(P, 'new', true))"), "0");
  EXPECT_EQ(World(), before);
}

}  // namespace
}  // namespace quorvane
