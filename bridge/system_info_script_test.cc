// System information from real JavaScript: digests against OpenSSL, GUIDs,
// font families against fc-list, error texts in two languages, the clocks
// (the 32-bit tick past 2^31 on a hand-driven clock), the program's version,
// and the desktop rows on a fake desktop and without one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "bridge/app_v8_handler.h"
#include "bridge/testing/script_install.h"
#include "common/exe_folder.h"
#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_desktop.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

using Event = FakeDesktop::InputEvent;

// Makes a JSON string literal, with quotes and escapes, that can be pasted into script or compared
// with EvaluateJson output.
std::string Js(const std::string& text) { return nlohmann::json(text).dump(); }

// Runs a shell command and returns what it wrote to stdout. If the pipe cannot be opened, the
// result is empty.
std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Reads in 4 KiB chunks until fread returns 0 at the end of the output.
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Saves the previous value before changing it. A null value unsets the variable, so a test can
  // model an environment without it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Puts back the saved value, or unsets the variable if there was none before.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object. The tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// 8-4-4-4-12 lower-case hexadecimal digits, version 4, RFC 4122 variant.
bool IsVersionFourGuid(const std::string& text) {
  // 36 characters: 32 hex digits plus hyphens at 8, 13, 18 and 23.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  // Index 14 holds the version digit. Index 19 holds the variant digit, whose top bits 10 allow
  // only 8, 9, a or b.
  return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

class SystemInfoScriptTest : public ::testing::Test {
 protected:
  // desktop_ is already built here, because member initializers run before the constructor body.
  // When with_desktop is false the handler simply gets null.
  explicit SystemInfoScriptTest(bool with_desktop = true) {
    handler_ = std::make_shared<AppV8Handler>(nullptr, with_desktop ? desktop_ : nullptr);
    InstallAppV8Handler(context_.get(), handler_);
  }

  std::string Eval(const std::string& code) { return context_.Evaluate(code); }
  std::string Json(const std::string& code) { return context_.EvaluateJson(code); }

  std::shared_ptr<FakeDesktop> desktop_ = std::make_shared<FakeDesktop>();
  std::shared_ptr<AppV8Handler> handler_;
  JscTestContext context_;
};

// A fixture whose handler has no desktop, for checking the fallback answers.
class NoDesktopScriptTest : public SystemInfoScriptTest {
 protected:
  NoDesktopScriptTest() : SystemInfoScriptTest(false) {}
};

// Each input is written to a file, encoded by the base64 tool and hashed by openssl. The inputs
// cover empty, NUL and high bytes, and a 1000-byte run.
TEST_F(SystemInfoScriptTest, Md5OfBase64AgreesWithOpenSsl) {
  ScopedTempDir dir;
  const std::string inputs[] = {"abc", "", std::string("\0\xff\x80 binary", 10),
                                std::string(1000, 'z')};
  int n = 0;
  for (const std::string& input : inputs) {
    const std::string file = dir.WriteFile("in" + std::to_string(n++), input);
    const std::string base64 = CommandOutput("base64 -w0 " + ShellQuote(file));
    std::string expected = CommandOutput("openssl md5 -r " + ShellQuote(file));
    // openssl md5 -r prints the digest first, so the first 32 characters are the hex digest.
    expected = expected.substr(0, 32);
    EXPECT_EQ(Json("App_GetBase64StringMD5(" + Js(base64) + ")"), Js(expected)) << base64;
  }
  EXPECT_EQ(Eval("App_GetBase64StringMD5('ab*c') === undefined"), "true");
  EXPECT_EQ(Eval("App_GetBase64StringMD5('YWJj\\u00e9') === undefined"), "true");
  EXPECT_EQ(Eval("App_GetBase64StringMD5(3) === undefined"), "true");
}

// Fifty calls, with arguments that are ignored, must give fifty distinct version-4 texts.
TEST_F(SystemInfoScriptTest, GuidsAreFreshVersionFourTexts) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string guid =
        nlohmann::json::parse(Json("App_CreateGUID('ignored', 1)")).get<std::string>();
    EXPECT_TRUE(IsVersionFourGuid(guid)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST_F(SystemInfoScriptTest, FontFamiliesAgreeWithFcList) {
  const auto fonts = nlohmann::json::parse(Json("App_GetFonts()")).get<std::vector<std::string>>();
  // Every font fc-list knows is listed under one of its family names, and
  // every listed name is a family name fc-list knows.
  std::set<std::string> known;
  std::vector<std::vector<std::string>> per_font;
  // fc-list prints one line per font, with that font's family names separated by commas.
  std::istringstream lines(CommandOutput("fc-list --format '%{family}\\n'"));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> names;
    std::istringstream parts(line);
    for (std::string name; std::getline(parts, name, ',');) {
      names.push_back(name);
      known.insert(name);
    }
    per_font.push_back(names);
  }
  ASSERT_FALSE(per_font.empty()) << "fc-list found no fonts";
  const std::set<std::string> listed(fonts.begin(), fonts.end());
  // A set the same size as the list shows that no name appears twice.
  EXPECT_EQ(listed.size(), fonts.size()) << "duplicates";
  for (const std::string& name : fonts) EXPECT_TRUE(known.count(name)) << name;
  for (const auto& names : per_font) {
    bool found = false;
    // At least one of each font's family names must be listed.
    for (const std::string& name : names) found = found || listed.count(name);
    EXPECT_TRUE(found) << names.front();
  }
  // Sorted by UTF-16 units: as UTF-8 bytes for these names (no astral characters).
  EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
}

TEST_F(SystemInfoScriptTest, ErrorTextsAndLanguage) {
  {
    // LC_ALL and LC_MESSAGES are cleared so that LANG decides. en_GB maps to 0x0809.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "en_GB.UTF-8");
    EXPECT_EQ(Json("App_GetErrorText(2)"), Js("The system cannot find the file specified.\r\n"));
    // A code with no text gives an empty string, not undefined.
    EXPECT_EQ(Json("App_GetErrorText(123456)"), Js(""));
    EXPECT_EQ(Json("App_GetLanguageID()"), std::to_string(0x0809));
  }
  {
    // LC_ALL set to Japanese gives the Japanese text and 0x0411. The extra arguments to
    // App_GetLanguageID are ignored.
    ScopedEnv all("LC_ALL", "ja_JP.UTF-8");
    EXPECT_EQ(Json("App_GetErrorText(2)"), Js("指定されたファイルが見つかりません。\r\n"));
    EXPECT_EQ(Json("App_GetLanguageID(1, 2)"), std::to_string(0x0411));
  }
  // "C", no locale and an unknown locale give 0x0409. LC_MESSAGES wins over LANG. Empty LC_ALL and
  // LC_MESSAGES fall through to LANG. A suffix after '@' and a bare language code are still
  // recognized.
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    int id;
  } cases[] = {
      {nullptr, nullptr, "C", 0x0409},           {nullptr, nullptr, nullptr, 0x0409},
      {nullptr, "de_DE.UTF-8", "ja_JP", 0x0407}, {"", "", "fr_CA", 0x0C0C},
      {nullptr, nullptr, "pt_BR@x", 0x0416},     {nullptr, nullptr, "xx_YY", 0x0409},
      {nullptr, nullptr, "zh", 0x0804},
  };
  for (const Case& c : cases) {
    ScopedEnv all("LC_ALL", c.all);
    ScopedEnv messages("LC_MESSAGES", c.messages);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(Json("App_GetLanguageID()"), std::to_string(c.id)) << (c.lang ? c.lang : "(none)");
  }
  // A string where an integer is wanted is a bad call, which answers undefined.
  EXPECT_EQ(Eval("App_GetErrorText('2') === undefined"), "true");
}

TEST_F(SystemInfoScriptTest, ClocksAndMemory) {
  // Memory only has to be a nonzero number, because the real size depends on the test process.
  EXPECT_EQ(Eval("typeof App_GetMemory() === 'number' && App_GetMemory() !== 0"), "true");
  EXPECT_EQ(Eval("Number.isInteger(App_GetStartupTime()) && App_GetStartupTime() >= 0"), "true");
  EXPECT_EQ(Eval("Number.isInteger(App_GetTickTime())"), "true");

  FakeClock clock;  // starts at 1000 ms
  handler_->SetTickClock(&clock);
  EXPECT_EQ(Json("App_GetTickTime()"), "1000");
  // 1000 + 2^31 - 1000 = 2^31, whose low 32 bits read as signed give -2147483648.
  clock.Advance((std::uint64_t{1} << 31) - 1000);
  EXPECT_EQ(Json("App_GetTickTime()"), "-2147483648");
  clock.Advance(std::uint64_t{1} << 31);
  EXPECT_EQ(Json("App_GetTickTime()"), "0");  // wrapped after 2^32
  // The clock is a local, so it is detached before it goes out of scope.
  handler_->SetTickClock(nullptr);
}

TEST_F(SystemInfoScriptTest, VersionOnlyForTheProgramItself) {
  ScopedTempDir dir;
  dir.WriteFile("velmora", "program");
  dir.WriteFile("other", "file");
  // Points the executable folder at the temporary directory, so the "velmora" file there counts as
  // the program.
  SetExeFolder(dir.path());
  EXPECT_EQ(Json("App_GetVersion(" + Js(dir / "velmora") + ")"), Js("1.0.0.0"));
  EXPECT_EQ(Json("App_GetVersion(" + Js(dir / "other") + ")"), "null");
  // A path to a file that does not exist also answers null.
  EXPECT_EQ(Json("App_GetVersion(" + Js(dir / "missing") + ")"), "null");
  // After the folder is cleared, the call without its string argument is a bad call and answers
  // undefined.
  SetExeFolder("");
  EXPECT_EQ(Eval("App_GetVersion() === undefined"), "true");
}

TEST_F(SystemInfoScriptTest, SmallAnswers) {
  EXPECT_EQ(Json("App_IsDebug()"), "false");
  EXPECT_EQ(Json("App_IsWindowsVersionGreaterEqual(6, 1, 1)"), "true");
  EXPECT_EQ(Json("App_IsWindowsVersionGreaterEqual(10, 0, 0x101)"), "true");  // low 8 bits
  EXPECT_EQ(Json("App_IsWindowsVersionGreaterEqual(11, 0, 1)"), "false");
  // A missing third argument is a bad call, and for this row a bad call answers false.
  EXPECT_EQ(Json("App_IsWindowsVersionGreaterEqual(6, 1)"), "false");
  EXPECT_EQ(Json("App_GetCipher('abc')"), Js("YWJj"));
  EXPECT_EQ(Eval("App_ReleaseCapture() === undefined"), "true");
  EXPECT_EQ(Eval("typeof App_GetGlobalCipher()"), "string");
}

TEST_F(SystemInfoScriptTest, DesktopRowsOnAFakeDesktop) {
  // Each monitor gives its whole area first and its work area second. The expected results below
  // read bounds and work_area from them.
  desktop_->SetMonitors({
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true},
      {{1920, -200, 4480, 1240}, {1920, -200, 4480, 1200}, 2.0, false},
  });
  // A rectangle inside the first monitor, with true, gives that monitor's whole area.
  EXPECT_EQ(Json("App_GetNearestMonitorRect(100, 100, 200, 200, true)"),
            R"({"left":0,"top":0,"right":1920,"bottom":1080,"width":1920,"height":1080})");
  // A rectangle beyond every monitor resolves to the second monitor. False gives its work area,
  // 2560 by 1400.
  EXPECT_EQ(Json("App_GetNearestMonitorRect(9000, 100, 9100, 200, false)"),
            R"({"left":1920,"top":-200,"right":4480,"bottom":1200,"width":2560,"height":1400})");
  // Four arguments, or the number 1 in place of the boolean, are bad calls.
  EXPECT_EQ(Eval("App_GetNearestMonitorRect(1, 2, 3, 4) === undefined"), "true");
  EXPECT_EQ(Eval("App_GetNearestMonitorRect(1, 2, 3, 4, 1) === undefined"), "true");

  EXPECT_EQ(Json("App_IsFullscreenGameRunning()"), "false");
  EXPECT_EQ(Json("App_IsScreenSaverRunning()"), "false");
  desktop_->SetOtherProgramFullscreen(true);
  desktop_->SetScreenSaverActive(true);
  EXPECT_EQ(Json("App_IsFullscreenGameRunning('x')"), "true");
  EXPECT_EQ(Json("App_IsScreenSaverRunning()"), "true");

  Eval("App_MessageBeep(0x30)");
  // 'no' is not an integer, so only the first beep reaches the desktop as a bell event.
  Eval("App_MessageBeep('no')");
  EXPECT_EQ(desktop_->TakeEvents(), (std::vector<Event>{{Event::Kind::kBell, 0, false, {}}}));
  Eval("App_PlaySound('/sounds/ding.wav')");
  // PlaySound without a path is a bad call and plays nothing.
  Eval("App_PlaySound()");
  EXPECT_EQ(desktop_->TakeSounds(), (std::vector<std::string>{"/sounds/ding.wav"}));

  // The fake desktop answers by exact path, so the file need not exist.
  desktop_->SetFileTypeIcon("/no/such/note.txt", "data:image/x-icon;base64,AAAB");
  EXPECT_EQ(Json("App_GetIconBase64('/no/such/note.txt')"), Js("data:image/x-icon;base64,AAAB"));
  EXPECT_EQ(Json("App_GetIconBase64('other')"), "null");
}

TEST_F(SystemInfoScriptTest, BadCallsAnswerTheirDefaults) {
  desktop_->SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 560}, 1.0, true}});
  // Missing and extra arguments, fractions, strings, null and numbers in place of strings are all
  // bad calls for these rows.
  const char* undefined_calls[] = {
      "App_GetBase64StringMD5()",
      "App_GetBase64StringMD5(1)",
      "App_GetCipher()",
      "App_GetCipher(null)",
      "App_GetErrorText()",
      "App_GetErrorText(1.5)",
      "App_GetNearestMonitorRect()",
      "App_GetNearestMonitorRect(0, 0, 1, 1, true, 1)",
      "App_GetNearestMonitorRect(0, 0, '1', 1, true)",
      "App_GetVersion(1)",
      "App_MessageBeep()",
      "App_MessageBeep(1, 2)",
      "App_PlaySound(1)",
      "App_PlaySound('a', 'b')",
  };
  for (const char* call : undefined_calls)
    EXPECT_EQ(Eval(std::string(call) + " === undefined"), "true") << call;
  const char* false_calls[] = {
      "App_IsWindowsVersionGreaterEqual()",
      "App_IsWindowsVersionGreaterEqual(10, 0, '1')",
      "App_IsWindowsVersionGreaterEqual(10, 0, 1, 1)",
  };
  for (const char* call : false_calls) EXPECT_EQ(Json(call), "false") << call;
  // Functions that ignore their arguments answer whatever they are given.
  EXPECT_EQ(Eval("typeof App_CreateGUID({}, [])"), "string");
  EXPECT_EQ(Eval("Array.isArray(App_GetFonts(1))"), "true");
  EXPECT_EQ(Eval("typeof App_GetMemory('x')"), "number");
  EXPECT_EQ(Json("App_IsDebug(true)"), "false");
  // None of the bad beep or sound calls reached the desktop.
  EXPECT_TRUE(desktop_->TakeEvents().empty());
  EXPECT_TRUE(desktop_->TakeSounds().empty());
}

// Without a desktop, every desktop row answers its fallback value: undefined, false or null.
TEST_F(NoDesktopScriptTest, DesktopRowsGiveFailureValues) {
  EXPECT_EQ(Eval("App_GetNearestMonitorRect(0, 0, 10, 10, true) === undefined"), "true");
  EXPECT_EQ(Json("App_IsFullscreenGameRunning()"), "false");
  EXPECT_EQ(Json("App_IsScreenSaverRunning()"), "false");
  EXPECT_EQ(Eval("App_MessageBeep(0)"), "undefined");
  EXPECT_EQ(Eval("App_PlaySound('x.wav')"), "undefined");
  EXPECT_EQ(Json("App_GetIconBase64('a.txt')"), "null");
}

}  // namespace
}  // namespace quorvane
