// The page packer run as the build runs it: what it writes, unzip (given the
// pass phrase by this test) lists and extracts byte for byte, and the
// program's own archive reader opens; the pass phrase appears on no command
// line, in no output and in no child process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/archive_reader.h"
#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

constexpr char kPacker[] = VELMORA_PACK_PATH;
// Printable ASCII, with what a shell or a settings line could trip on.
constexpr char kPassPhrase[] = "c0rrect horse: 'battery' $HOME = staple";
constexpr char kPassPhraseBase64[] = "YzBycmVjdCBob3JzZTogJ2JhdHRlcnknICRIT01FID0gc3RhcGxl";
constexpr char kOtherPhrase[] = "another pass phrase";
constexpr char kOtherPhraseBase64[] = "YW5vdGhlciBwYXNzIHBocmFzZQ==";

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Bytes that deflate cannot shrink much, and a long text that it can.
std::string NoiseBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 2463534242u;
  for (char& c : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state);
  }
  return bytes;
}

class VelmoraPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("VELMORA_ARCHIVE_PASSPHRASE");
    for (const auto& [name, bytes] : files_) {
      std::filesystem::create_directories(
          std::filesystem::path(dir_ / ("page/" + name)).parent_path());
      dir_.WriteFile("page/" + name, bytes);
    }
    settings_ = dir_.WriteFile("velmora.conf", std::string("# settings\narchive_passphrase = ") +
                                                   kPassPhraseBase64 + "\r\nother=1\n");
    archive_ = dir_ / "velmora-source.dat";
  }
  void TearDown() override { ::unsetenv("VELMORA_ARCHIVE_PASSPHRASE"); }

  // The packer's exit status; its standard output and error go to `output`.
  int Pack(const std::string& extra = "") {
    return RunShell(ShellQuote(kPacker) + " " + ShellQuote(settings_) + " " +
                    ShellQuote(dir_ / "page") + " " + ShellQuote(archive_) + extra + " >" +
                    ShellQuote(dir_ / "output") + " 2>&1");
  }
  std::string Output() { return ReadAll(dir_ / "output"); }

  // What unzip extracts of `member` with `password`; "<failed>" when unzip fails.
  std::string Unzip(const std::string& password, const std::string& member) {
    const std::string into = dir_ / "unzipped";
    if (RunShell("unzip -P " + ShellQuote(password) + " -p " + ShellQuote(archive_) + " " +
                 ShellQuote(member) + " >" + ShellQuote(into) + " 2>/dev/null") != 0) {
      return "<failed>";
    }
    return ReadAll(into);
  }

  ScopedTempDir dir_;
  const std::map<std::string, std::string> files_ = {
      {"startup.js", "document.title = 'packed';\r\n// 日本語のコメント\n"},
      {"css/style.css", std::string(20000, 'a') + "body { color: red; }"},
      {"img/noise.bin", NoiseBytes(300000)},
      {"日本語/メモ.txt", "メモ"},
      {"empty.txt", ""},
  };
  std::string settings_;
  std::string archive_;
};

TEST_F(VelmoraPackTest, UnzipListsAndExtractsEveryFileWithThePassPhraseOnly) {
  ASSERT_EQ(Pack(), 0) << Output();
  EXPECT_EQ(Output(), "");
  ASSERT_EQ(RunShell("unzip -Z1 " + ShellQuote(archive_) + " >" + ShellQuote(dir_ / "list")), 0);
  std::string expected_list;
  for (const auto& [name, bytes] : files_) expected_list += name + "\n";
  EXPECT_EQ(ReadAll(dir_ / "list"), expected_list);
  for (const auto& [name, bytes] : files_) {
    EXPECT_EQ(Unzip(kPassPhrase, name), bytes) << name;
    // Every member is encrypted, the empty one too.
    EXPECT_EQ(Unzip("wrong", name), "<failed>") << name;
  }
  EXPECT_EQ(RunShell("unzip -qq -P " + ShellQuote(kPassPhrase) + " -t " + ShellQuote(archive_)), 0);
  // Only the archive is left: no temporary file beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"list", "output", "page", "unzipped",
                                             "velmora-source.dat", "velmora.conf"}));
}

TEST_F(VelmoraPackTest, TheProgramsReaderOpensWhatItPacked) {
  ASSERT_EQ(Pack(), 0) << Output();
  std::u16string text;
  ASSERT_EQ(ReadArchiveMemberText(archive_, kPassPhraseBase64, "Startup.JS", &text), 0);
  EXPECT_EQ(WideToUtf8(text), "document.title = 'packed';\n// 日本語のコメント\n");
  EXPECT_EQ(ReadArchiveMemberText(archive_, kOtherPhraseBase64, "startup.js", &text), 30);
  for (const auto& [name, bytes] : files_) {
    const std::string copy = dir_ / "copy";
    ASSERT_TRUE(CopyFromFileOrArchive(archive_, kPassPhraseBase64, name, copy)) << name;
    EXPECT_EQ(ReadAll(copy), bytes) << name;
  }
}

TEST_F(VelmoraPackTest, TheEnvironmentOverridesTheSettingsFileAsInTheProgram) {
  ::setenv("VELMORA_ARCHIVE_PASSPHRASE", (std::string("  ") + kOtherPhraseBase64 + " ").c_str(), 1);
  ASSERT_EQ(Pack(), 0) << Output();
  EXPECT_EQ(Unzip(kOtherPhrase, "startup.js"), files_.at("startup.js"));
  EXPECT_EQ(Unzip(kPassPhrase, "startup.js"), "<failed>");
}

TEST_F(VelmoraPackTest, AFailureSaysWhyAndLeavesTheEarlierArchive) {
  ASSERT_EQ(Pack(), 0) << Output();
  const std::string earlier = ReadAll(archive_);
  struct Case {
    const char* name;
    std::string settings;  // written to the settings file, when not empty
    std::string page;      // the folder packed
    const char* says;
  } cases[] = {
      {"NoSetting", "other=1\n", "page", "no archive_passphrase in"},
      {"NotBase64", "archive_passphrase=%%%\n", "page", "is not the base64 text"},
      {"NoFolder", "", "missing", "not a folder"},
  };
  for (const Case& c : cases) {
    if (!c.settings.empty()) dir_.WriteFile("bad.conf", c.settings);
    const std::string settings = c.settings.empty() ? settings_ : dir_ / "bad.conf";
    const int status = RunShell(ShellQuote(kPacker) + " " + ShellQuote(settings) + " " +
                                ShellQuote(dir_ / c.page) + " " + ShellQuote(archive_) + " >" +
                                ShellQuote(dir_ / "output") + " 2>&1");
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_NE(Output().find(c.says), std::string::npos) << c.name << ": " << Output();
    EXPECT_EQ(Output().find(kPassPhrase), std::string::npos) << c.name;
    EXPECT_EQ(ReadAll(archive_), earlier) << c.name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 5) << "leftovers";
}

// A page the program cannot start is refused before anything is written:
// one without startup.js at its top, and one whose startup.js does not parse
// (the packer names the file and the line, with JavaScriptCore's message).
TEST_F(VelmoraPackTest, APageWithoutAStartupScriptThatParsesIsRefused) {
  ASSERT_EQ(Pack(), 0) << Output();
  const std::string earlier = ReadAll(archive_);
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string says;  // after the page folder's path
  } cases[] = {
      {"NoStartup", {{"index.html", "<p>page</p>"}}, ": the program starts the page with it"},
      {"StartupOnlyBelowTheTop", {{"js/startup.js", "var a = 1;\n"}}, ": the program starts"},
      {"UnclosedCall",
       {{"startup.js", "var a = 1;\nalert(a;\nvar b = 2;\n"}},
       "/startup.js:2: SyntaxError: "},
      {"UnclosedFunction",
       {{"startup.js", "window.startup = function () {\n  document.title = 'x';\n"}},
       "/startup.js:3: SyntaxError: "},
      // Line ends and the name's case as the program takes them.
      {"UnterminatedString", {{"Startup.JS", "// one\r\n// two\r\nvar s = 'open;\r\n"}},
       "/Startup.JS:3: SyntaxError: "},
      // A module's syntax is no script's: the program runs a classic script.
      {"ModuleSyntax", {{"startup.js", "\nimport {a} from './a.js';\n"}},
       "/startup.js:2: SyntaxError: "},
  };
  for (const Case& c : cases) {
    const std::string page = dir_ / c.name;
    for (const auto& [name, bytes] : c.files) {
      std::filesystem::create_directories(std::filesystem::path(page + "/" + name).parent_path());
      dir_.WriteFile(std::string(c.name) + "/" + name, bytes);
    }
    const int status = RunShell(ShellQuote(kPacker) + " " + ShellQuote(settings_) + " " +
                                ShellQuote(page) + " " + ShellQuote(archive_) + " >" +
                                ShellQuote(dir_ / "output") + " 2>&1");
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_NE(Output().find("velmora-pack: "), std::string::npos) << c.name << ": " << Output();
    EXPECT_NE(Output().find(page + c.says), std::string::npos) << c.name << ": " << Output();
    EXPECT_TRUE(ReadAll(archive_) == earlier) << c.name << ": the earlier archive changed";
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names.size(), std::size(cases) + 4) << "leftovers beside the archive";
}

// A start-up script that parses is packed however the program would read it:
// UTF-16 with a byte-order mark, a capitalised name, CR LF line ends.
TEST_F(VelmoraPackTest, AStartupScriptThatParsesAsTheProgramReadsItIsPacked) {
  struct Case {
    const char* name;
    std::string member;
    std::string bytes;
  } cases[] = {
      {"Utf16", "startup.js",
       std::string("\xFF\xFE" "v\0a\0r\0 \0s\0=\0'\0\xE5\x65'\0;\0\n\0", 24)},
      {"CapitalName", "STARTUP.JS", "window.startup = function () {\r\n  var a = 1;\r\n};\r\n"},
  };
  for (const Case& c : cases) {
    const std::string page = dir_ / c.name;
    std::filesystem::create_directories(page);
    dir_.WriteFile(std::string(c.name) + "/" + c.member, c.bytes);
    std::filesystem::remove(archive_);
    const int status = RunShell(ShellQuote(kPacker) + " " + ShellQuote(settings_) + " " +
                                ShellQuote(page) + " " + ShellQuote(archive_) + " >" +
                                ShellQuote(dir_ / "output") + " 2>&1");
    EXPECT_EQ(status, 0) << c.name << ": " << Output();
    EXPECT_EQ(Unzip(kPassPhrase, c.member), c.bytes) << c.name;
  }
}

// The pass phrase is taken only from the settings file or the environment:
// the packer refuses a further argument, and under strace it runs no other
// program, so no process's arguments carry the pass phrase.
TEST_F(VelmoraPackTest, NoProcessCarriesThePassPhraseInItsArguments) {
  EXPECT_EQ(Pack(std::string(" ") + ShellQuote(kPassPhrase)), 2);
  EXPECT_NE(Output().find("usage:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(archive_));

  // Any program a child ran would show as an execve of another file; a
  // child that runs none carries the packer's own arguments.
  // LeakSanitizer cannot run under ptrace; in a sanitized build it would
  // fail the packer at exit, so it is turned off for this one run.
  const std::string log = dir_ / "trace";
  ASSERT_EQ(RunShell("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                     "strace -f -qq -s 65535 -e trace=execve -o " +
                     ShellQuote(log) + " " + ShellQuote(kPacker) + " " + ShellQuote(settings_) +
                     " " + ShellQuote(dir_ / "page") + " " + ShellQuote(archive_) + " 2>&1"),
            0);
  ASSERT_TRUE(std::filesystem::exists(archive_));
  const std::string trace = ReadAll(log);
  std::istringstream lines(trace);
  int programs = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("execve(") == std::string::npos) continue;
    ++programs;
    EXPECT_NE(line.find(std::string("execve(\"") + kPacker + "\""), std::string::npos) << line;
  }
  EXPECT_GE(programs, 1) << trace;
  EXPECT_EQ(trace.find(kPassPhrase), std::string::npos);
  EXPECT_EQ(trace.find(kPassPhraseBase64), std::string::npos);
}

}  // namespace
}  // namespace quorvane
