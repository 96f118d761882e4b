// scripts/hexkey, which tells a person the key bytes a diary password gives
// (for the sqlite3 shell's hexkey=), against the core's own key function; and
// the stock sqlite3 shell opening a diary made with a password beyond ASCII
// with the script's answer, as the README shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/cipher_text.h"
#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/database_key.h"
#include "core/sql_write.h"
#include "core/testing/temp_diary.h"
#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string CoreKeyHex(const std::u16string& password) {
  SecretBytes key;
  KeyBytesFromPassword(password, key);
  return Hex(key.bytes());
}

// The command's standard output.
std::string Output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "<popen failed>";
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  pclose(pipe);
  return output;
}

std::vector<std::string> ScriptKeys(const std::vector<std::u16string>& passwords) {
  std::vector<std::string> keys;
  const std::string script = ShellQuote(testing::SourceFolder() + "/scripts/hexkey");
  std::size_t next = 0;
  while (next < passwords.size()) {
    // Batches that keep one command line well within what the system takes.
    std::string command = "python3 " + script;
    for (; next < passwords.size() && command.size() < 60000; ++next) {
      command += " " + ShellQuote(WideToUtf8(passwords[next]));
    }
    const std::string output = Output(command);
    for (std::size_t start = 0; start < output.size();) {
      const std::size_t end = output.find('\n', start);
      keys.push_back(output.substr(start, end - start));
      start = end == std::string::npos ? output.size() : end + 1;
    }
  }
  return keys;
}

// Every password a command line can carry: no NUL, no lone surrogate.
std::vector<std::u16string> Passwords() {
  std::vector<std::u16string> passwords = {
      u"diary",   u"日記パス",        u"以記パス", u"パスワード", u"ｶﾀｶﾅ",
      u"\u3000x", u"x\u3000y",        u"Ā",        u"😀",          u"a😀b",
      u"€uro",    u"\u00a5\u203e\\~", u"髙﨑",     u"①②③",        u"ﾞﾟ",
  };
  // Every byte pair of which the first could lead a Shift-JIS pair: the
  // characters U+0100 to U+01FF carry each low byte once.
  for (char16_t first = 0x80; first <= 0xFF; ++first) {
    for (char16_t second = 0x01; second <= 0xFF; ++second) {
      passwords.push_back({char16_t(0x100 | first), char16_t(0x100 | second)});
    }
  }
  for (char16_t single = 0x01; single <= 0xFF; ++single)
    passwords.push_back({char16_t(0x100 | single)});
  // Longer passwords of kana, kanji, Latin, full-width forms and emoji.
  std::mt19937 random(20240305);
  const std::u16string pieces[] = {u"a",  u"Z", u"7", u"あ", u"ア", u"ｱ", u"日",     u"記",
                                   u"齋", u"é", u"ß", u"Ｐ", u"😀",  u"€", u"\u3000", u"\u0100"};
  for (int i = 0; i < 2000; ++i) {
    std::u16string password;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int c = 0; c < length; ++c) password += pieces[random() % std::size(pieces)];
    passwords.push_back(password);
  }
  return passwords;
}

TEST(HexkeyScriptTest, TheScriptGivesTheKeyBytesOfTheCore) {
  const std::vector<std::u16string> passwords = Passwords();
  const std::vector<std::string> keys = ScriptKeys(passwords);
  ASSERT_EQ(keys.size(), passwords.size()) << "run scripts/setup: python3 is needed";
  int differences = 0;
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    if (keys[i] == CoreKeyHex(passwords[i])) continue;
    ADD_FAILURE() << WideToUtf8(passwords[i]) << ": the script says " << keys[i] << ", the core "
                  << CoreKeyHex(passwords[i]);
    if (++differences == 20) break;
  }
  // The examples the README gives.
  EXPECT_EQ(keys[1], "3f18d1b9");
  EXPECT_EQ(keys[2], keys[1]);
  EXPECT_EQ(keys[5], "") << "a character whose low byte is 0 ends the key";
}

TEST(HexkeyScriptTest, TheShellOpensADiaryOfAPasswordBeyondAsciiWithTheScriptsKey) {
  ScopedTempDir folder;
  const std::string file = folder / "diary.db";
  const std::u16string path = Utf8ToWide(file);
  AppCore core;
  ASSERT_TRUE(SQLCreate(core, path, EncodeBase64W(u"日記パス"), testing::DiarySchemaStatements(),
                        true, 1000));
  ASSERT_TRUE(SQLExeStatement(
      core, path, {{"INSERT INTO logs(date, guid, text) VALUES('2024-03-05', 'g1', '書いた')", {}}},
      true));
  ASSERT_TRUE(SQLClose(core, path));
  // Another password with the same low bytes opens it too.
  EXPECT_TRUE(SQLIsRightPassword(core, path, u"以記パス"));

  const std::string key = ScriptKeys({u"日記パス"}).at(0);
  auto shell = [&](const std::string& parameters) {
    const std::string commands = ".load " + testing::BuildFolder() + "/velmora-cipher\n" +
                                 ".open \"file:" + file + "?vfs=velmora_cipher&" + parameters +
                                 "\"\n" + "SELECT count(*), text FROM logs;\n";
    return Output("printf '%s' " + ShellQuote(commands) + " | sqlite3 2>&1");
  };
  EXPECT_EQ(shell("hexkey=" + key), "1|書いた\n");
  // The password's own UTF-8 is not the key.
  EXPECT_NE(shell("key=%E6%97%A5%E8%A8%98%E3%83%91%E3%82%B9").find("authorization denied"),
            std::string::npos);
}

}  // namespace
}  // namespace quorvane
