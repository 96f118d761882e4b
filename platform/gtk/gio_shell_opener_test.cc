// The desktop's type database and default handlers, in a private desktop:
// XDG folders of the test's own, with one handler that records what it was
// given, and the system's type database only.
#include "platform/gtk/gio_shell_opener.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "common/scoped_temp_dir.h"

namespace quorvane {
namespace {

class GioShellOpenerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop_ = new ScopedTempDir();
    const std::string root = desktop_->path();
    const std::string data = *desktop_ / "data";
    const std::string system = *desktop_ / "system";
    mkdir(data.c_str(), 0700);
    mkdir((data + "/applications").c_str(), 0700);
    mkdir(system.c_str(), 0700);
    // The system's types, none of its programs.
    if (symlink("/usr/share/mime", (system + "/mime").c_str()) != 0) perror("symlink");
    log_ = *desktop_ / "opened.log";
    const std::string recorder = *desktop_ / "record";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_ << "'\n";
    chmod(recorder.c_str(), 0700);
    std::ofstream(data + "/applications/velmora-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder
        << " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;text/plain;"
           "inode/directory;\n";
    std::ofstream(data + "/applications/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=velmora-recorder.desktop\n"
           "x-scheme-handler/mailto=velmora-recorder.desktop\n"
           "text/plain=velmora-recorder.desktop\ninode/directory=velmora-recorder.desktop\n";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    setenv("XDG_DATA_DIRS", system.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", system.c_str(), 1);
  }
  static void TearDownTestSuite() { delete desktop_; }

  std::string Make(const std::string& name, const std::string& content) {
    const std::string path = *desktop_ / name;
    std::ofstream(path) << content;
    return path;
  }

  // The handler runs in a process of its own: wait for its line.
  static std::string WaitForLog(std::size_t lines) {
    for (int i = 0; i < 200; ++i) {
      std::string text = ScopedTempDir::ReadFile(log_);
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return ScopedTempDir::ReadFile(log_);
  }

  static ScopedTempDir* desktop_;
  static std::string log_;
  GioShellOpener shell;
};

ScopedTempDir* GioShellOpenerTest::desktop_ = nullptr;
std::string GioShellOpenerTest::log_;

TEST_F(GioShellOpenerTest, ProgramsAndScriptsAreKnownByNameOrContent) {
  struct Case {
    std::string path;
    const char* kind;
  };
  const std::string elf = ScopedTempDir::ReadFile("/bin/true");
  const Case cases[] = {
      {Make("script", "#!/bin/sh\necho hi\n"), "application/x-shellscript"},
      {Make("script.sh", "echo hi\n"), "application/x-shellscript"},
      {Make("launcher.desktop", "[Desktop Entry]\nType=Application\nExec=true\n"),
       "application/x-desktop"},
      {Make("tool.py", "print(1)\n"), "text/x-python"},
      {Make("notes.txt", "plain words\n"), "text/plain"},
  };
  for (const Case& c : cases) {
    const std::string type = shell.ContentTypeOf(c.path);
    EXPECT_TRUE(shell.ContentTypeIsA(type, c.kind)) << c.path << " is " << type;
  }
  const std::string binary = shell.ContentTypeOf(Make("binary", elf));
  EXPECT_TRUE(shell.ContentTypeIsA(binary, "application/x-executable") ||
              shell.ContentTypeIsA(binary, "application/x-sharedlib"))
      << binary;
  EXPECT_TRUE(shell.ContentTypeIsA("application/x-shellscript", "application/x-executable"));
  EXPECT_FALSE(shell.ContentTypeIsA("text/plain", "application/x-executable"));
  EXPECT_EQ(shell.ContentTypeOf(*desktop_ / "missing"), "");
}

TEST_F(GioShellOpenerTest, AddressesAndFilesReachTheDefaultHandler) {
  const std::string notes = Make("my notes.txt", "words\n");
  ASSERT_TRUE(shell.OpenUri("https://example.org/a?b=c"));
  ASSERT_TRUE(shell.OpenUri("mailto:someone@example.org"));
  ASSERT_TRUE(shell.OpenPath(notes));
  const std::string log = WaitForLog(3);
  EXPECT_NE(log.find("https://example.org/a?b=c\n"), std::string::npos) << log;
  EXPECT_NE(log.find("mailto:someone@example.org\n"), std::string::npos) << log;
  // A file reaches its handler as a path or a file: URI.
  EXPECT_TRUE(log.find(notes + "\n") != std::string::npos ||
              log.find("my%20notes.txt\n") != std::string::npos)
      << log;
  // No handler: nothing starts.
  EXPECT_FALSE(shell.OpenUri("gopher://example.org"));
}

}  // namespace
}  // namespace quorvane
