/*
 * Checks which URLs and paths ShellOpenCommands hands to a FakeShellOpener. Each case makes one
 * OpenURL or BrowseFile call, compares its result, and checks that the fake recorded one opening
 * on success and none on failure. The BrowseFile cases build real files, folders and symlinks with
 * chosen contents and modes in a temporary directory, and tell the fake the content type of some
 * paths.
 */
#include "windows/shell_open_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "common/scoped_temp_dir.h"
#include "platform/fake/fake_shell_opener.h"

namespace quorvane {
namespace {

// Expected outcomes: http or https with '//' after the scheme (in any case) and mailto with a
// recipient open; other schemes, bare paths and hosts, and an address holding a newline do not.
TEST(ShellOpenTest, OnlyWebAndMailAddressesOpen) {
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.org/a?b=c", true},
      {"HTTP://example.org", true},
      {"mailto:someone@example.org", true},
      {"", false},
      {"http:", false},
      {"http:example.org", false},
      {"mailto:", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"/usr/bin/xterm", false},
      {"example.org", false},
      {"https://example.org/\n--help", false},
      {"smb://server/share", false},
  };
  for (const Case& c : cases) {
    // A fresh fake per case makes the opened count start at zero before each call.
    FakeShellOpener shell;
    ShellOpenCommands commands(shell);
    EXPECT_EQ(commands.OpenURL(c.url), c.opens) << c.url;
    EXPECT_EQ(shell.opened.size(), c.opens ? 1u : 0u) << c.url;
  }
}

class BrowseFileTest : public ::testing::Test {
 protected:
  // The stream is a temporary, so it is flushed and closed before chmod, which then sets the exact
  // mode whatever the umask gave the new file.
  std::string Make(const std::string& name, const std::string& content, mode_t mode) {
    const std::string path = dir / name;
    std::ofstream(path) << content;
    chmod(path.c_str(), mode);
    return path;
  }

  ScopedTempDir dir;
  FakeShellOpener shell;
  // Declared after shell so the reference it binds is to an already constructed object.
  ShellOpenCommands commands{shell};
};

TEST_F(BrowseFileTest, DocumentsAndFoldersOpenProgramsAndScriptsDoNot) {
  shell.subclasses["application/x-shellscript"] = "application/x-executable";
  shell.subclasses["application/x-pie-executable"] = "application/x-executable";
  const std::string document = Make("diary.txt", "text", 0644);
  const std::string tool = Make("tool", "\x7f" "ELF", 0755);
  // Only the owner execute bit is set, and the case still expects refusal despite the document
  // name and content.
  const std::string user_exec = Make("u.pdf", "%PDF", 0744);
  const std::string launcher = Make("app.desktop", "[Desktop Entry]", 0644);
  const std::string launcher_upper = Make("APP.DESKTOP", "[Desktop Entry]", 0644);
  const std::string script = Make("notes.txt.sh", "#!/bin/sh", 0644);
  shell.content_types[script] = "application/x-shellscript";
  const std::string pie = Make("prog.bin", "\x7f" "ELF", 0644);
  shell.content_types[pie] = "application/x-pie-executable";
  const std::string python = Make("do.py", "print()", 0644);
  shell.content_types[python] = "text/x-python3";
  const std::string unknown = Make("odd", "?", 0644);
  shell.content_types[unknown] = "";
  // Both symlinks are expected to be refused: one points at a program, the other points at a
  // document but has a launcher name.
  const std::string link_to_tool = dir / "link.txt";
  ASSERT_EQ(symlink(tool.c_str(), link_to_tool.c_str()), 0);
  const std::string link_named_launcher = dir / "doc.desktop";
  ASSERT_EQ(symlink(document.c_str(), link_named_launcher.c_str()), 0);

  struct Case {
    std::string path;
    bool opens;
  };
  const Case cases[] = {
      {document, true},
      {dir.path(), true},
      {"", false},
      {dir / "missing.txt", false},
      {tool, false},
      {user_exec, false},
      {launcher, false},
      {launcher_upper, false},
      {script, false},
      {pie, false},
      {python, false},
      {unknown, false},
      {link_to_tool, false},
      {link_named_launcher, false},
      {"/dev/null", false},
  };
  for (const Case& c : cases) {
    // The fixture's fake persists across cases, so its record is cleared before each call.
    shell.opened.clear();
    EXPECT_EQ(commands.BrowseFile(c.path), c.opens) << c.path;
    EXPECT_EQ(shell.opened.size(), c.opens ? 1u : 0u) << c.path;
  }
}

}  // namespace
}  // namespace quorvane
