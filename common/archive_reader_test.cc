/*
 * Builds real ZIP archives with the zip tool, one plain and one with traditional encryption, from
 * member files written in SetUp. It then checks that ReadArchiveMemberText decodes each member by
 * its byte-order mark, and that bad passwords, damaged archives and oversized sizes fail with the
 * stated codes. It also checks that SplitArchivePath and LoadTextFromFileOrArchive handle the
 * archive path form and the built-in pass phrase from the settings file or the environment.
 * Finally it checks that CopyFromFileOrArchive extracts raw bytes and leaves the destination alone
 * on failure. The helpers shell out to zip and iconv, so both tools must be installed.
 */
#include "common/archive_reader.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/archive_passphrase.h"
#include "common/base64.h"
#include "common/exe_folder.h"
#include "common/file_system.h"
#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"
#include "common/text_file_loader.h"
#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

using namespace std::literals;

constexpr char kPassword[] = "s3cret pass!";

// Gives the base64 form that a password part must take, which ReadArchiveMemberText decodes once.
std::string CipherText(std::string_view password) {
  std::string text;
  Base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()),
               text);
  return text;
}

// Converts UTF-8 text through the iconv tool. The explicit UTF-16LE and UTF-16BE targets give no
// byte-order mark, so callers prepend the mark they want. A failed conversion throws, which fails
// the test that asked for it.
std::string Iconv(const ScopedTempDir& dir, const std::string& utf8, const std::string& charset) {
  const std::string source = dir.WriteFile("iconv.src", utf8);
  const std::string target = dir / "iconv.out";
  if (RunShell("iconv -f UTF-8 -t " + charset + " " + ShellQuote(source) + " > " +
               ShellQuote(target)) != 0) {
    throw std::runtime_error("iconv failed");
  }
  return ScopedTempDir::ReadFile(target);
}

class ArchiveReaderTest : public ::testing::Test {
 protected:
  // The variable is cleared so that a pass phrase set on the machine cannot open or spoil the
  // encrypted archive. Both archives are zipped from this one member folder, so every member
  // exists in both with the same content.
  void SetUp() override {
    ::unsetenv(kArchivePassphraseEnvironment);
    members_ = dir_ / "members/";
    ASSERT_EQ(RunShell("mkdir -p " + ShellQuote(members_)), 0);
    // CR LF pairs must become LF, while the lone CR before "line" stays.
    Member("Startup.JS", "startup();\r\nnext\rline\r\n");
    Member("utf8.txt", "日記の本文");
    // The NUL and everything after it are dropped from the decoded text, as the cases below expect
    // for this member and for the UTF-16BE one.
    Member("bom8.txt", "\xEF\xBB\xBF" "本文\0after"sv);
    Member("utf16le.txt", "\xFF\xFE" + Iconv(dir_, "ひらがな\r\n", "UTF-16LE"));
    Member("utf16be.txt", "\xFE\xFF" + Iconv(dir_, "カタカナ", "UTF-16BE") + "\0\0tail"s);
    Member("sjis.txt", Iconv(dir_, "シフトJIS\r\n", "CP932"));
    // Starts with the UTF-32 little-endian mark, which begins like the UTF-16 one; reading must
    // refuse it.
    Member("utf32.txt", "\xFF\xFE\0\0a\0\0\0"sv);
    // Starts with the UTF-7 byte-order mark, which reading must also refuse.
    Member("utf7.txt", "+/v8-abc");
    Member("日本語名.txt", "name");
    // Not text; only CopyExtractsBytesUnchanged uses it, to check byte-exact extraction.
    Member("binary.bin", "\x01\x00\xFF\xFE\x80 bytes"sv);
    plain_ = Zip("plain.zip", "");
    encrypted_ = Zip("encrypted.zip", kPassword);
  }

  // Undoes what ArchivePathsAndTheBuiltInPassPhrase changes, so later tests see neither a pass
  // phrase nor a program folder.
  void TearDown() override {
    ::unsetenv(kArchivePassphraseEnvironment);
    SetExeFolder("");
  }

  void Member(const std::string& name, std::string_view bytes) {
    dir_.WriteFile("members/" + name, bytes);
  }

  // The shell first enters the member folder, so members are stored under their bare names. -X
  // leaves out extra file attributes and -P applies the password. `options` is pasted in front of
  // the password flag and must end with a space, as "-0 " does.
  std::string Zip(const std::string& name, const std::string& password,
                  const std::string& options = "") {
    const std::string archive = dir_ / name;
    const std::string encryption = password.empty() ? "" : "-P " + ShellQuote(password) + " ";
    if (RunShell("cd " + ShellQuote(members_) + " && zip -q -X " + options + encryption +
                 ShellQuote(archive) + " *") != 0) {
      throw std::runtime_error("zip failed");
    }
    return archive;
  }

  std::u16string Text(const std::string& archive, const std::string& password,
                      const std::string& member, WinError expected = kErrorSuccess) {
    // Starts from a known value so the caller can see what the reader left behind; the code is
    // checked here and tagged with the member name.
    std::u16string text = u"unchanged";
    EXPECT_EQ(ReadArchiveMemberText(archive, password, member, &text), expected) << member;
    return text;
  }

  ScopedTempDir dir_;
  std::string members_;
  std::string plain_;
  std::string encrypted_;
};

TEST_F(ArchiveReaderTest, MembersDecodeByTheirMarks) {
  struct Case {
    std::string member;
    std::u16string text;
  } const cases[] = {
      {"startup.js", u"startup();\nnext\rline\n"},
      {"STARTUP.JS", u"startup();\nnext\rline\n"},
      {"utf8.txt", u"日記の本文"},
      {"bom8.txt", u"本文"},
      {"utf16le.txt", u"ひらがな\n"},
      {"utf16be.txt", u"カタカナ"},
      {"sjis.txt", u"シフトJIS\n"},
      {"日本語名.txt", u"name"},
  };
  // Every case runs against both archives; only the encrypted one gets the base64 password part.
  for (const std::string& archive : {plain_, encrypted_}) {
    const std::string password = archive == plain_ ? "" : CipherText(kPassword);
    for (const Case& c : cases) EXPECT_EQ(Text(archive, password, c.member), c.text) << c.member;
    // Each refusal, an absent member included, maps to the single failure code 30.
    Text(archive, password, "utf32.txt", kErrorReadFault);
    Text(archive, password, "utf7.txt", kErrorReadFault);
    Text(archive, password, "absent.txt", kErrorReadFault);
  }
}

TEST_F(ArchiveReaderTest, PasswordsAndBrokenArchives) {
  // No password, a wrong one, and a part that is not base64 all fail alike on an encrypted member.
  Text(encrypted_, "", "utf8.txt", kErrorReadFault);
  Text(encrypted_, CipherText("wrong"), "utf8.txt", kErrorReadFault);
  Text(encrypted_, "not base64!", "utf8.txt", kErrorReadFault);
  // A password for a member that needs none does no harm.
  EXPECT_EQ(Text(plain_, CipherText("unused"), "utf8.txt"), u"日記の本文");
  // A missing archive gives 2, while a file that starts like a ZIP but is not one gives 30.
  Text(dir_ / "missing.zip", "", "utf8.txt", kErrorFileNotFound);
  Text(dir_.WriteFile("not-a.zip", "PK but not really"), "", "utf8.txt", kErrorReadFault);
  // A folder given as the archive is reported like a missing file.
  Text(dir_.path(), "", "utf8.txt", kErrorFileNotFound);
}

// Flips one byte of a member's stored data: the CRC check must catch it.
TEST_F(ArchiveReaderTest, CorruptMemberFailsItsCrc) {
  // Stored with -0, these 4006 bytes sit uncompressed in the archive, so a single byte can be
  // changed at a known place.
  Member("long.txt", std::string(2000, 'L') + "MARKER" + std::string(2000, 'L'));
  for (const std::string& password : {std::string(), std::string(kPassword)}) {
    // The archive name takes the password's first character, so the plain run and the encrypted
    // run write different archives.
    const std::string archive = Zip("stored" + password.substr(0, 1) + ".zip", password, "-0 ");
    std::string bytes = ScopedTempDir::ReadFile(archive);
    const std::string cipher = password.empty() ? "" : CipherText(password);
    // The intact archive must read first: 2000 + 6 + 2000 = 4006 characters.
    ASSERT_EQ(Text(archive, cipher, "long.txt").size(), 4006u);
    // Stored data starts after the local header; change a byte in its middle.
    const auto header = bytes.find("long.txt");
    ASSERT_NE(header, std::string::npos);
    // find meets the name in the first local header, which precedes the central directory. The 8
    // skips the name, and 2003 more bytes still fall inside the 4006 data bytes, even behind a
    // 12-byte encryption header.
    bytes[header + 8 + 2003] ^= 0x01;
    dir_.WriteFile("corrupt.zip", bytes);
    Text(dir_ / "corrupt.zip", cipher, "long.txt", kErrorReadFault);
    // Extraction must fail too. Because the destination is placed only after the CRC check, no out
    // file may appear.
    EXPECT_FALSE(CopyFromFileOrArchive(dir_ / "corrupt.zip", cipher, "long.txt", dir_ / "out"));
    EXPECT_FALSE(PathFileExistsLongPath(dir_ / "out"));
  }
}

// A central directory that claims a huge member is refused before any
// allocation of that size.
TEST_F(ArchiveReaderTest, DeclaredSizeAboveTheCapIsRefused) {
  // Each central directory entry, found by its signature, gets a new 4-byte uncompressed size at
  // offset 24, declaring more than the text cap.
  std::string bytes = ScopedTempDir::ReadFile(plain_);
  for (auto at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 4)) {
    bytes.replace(at + 24, 4, "\xF0\xFF\xFF\x7F");
  }
  dir_.WriteFile("huge.zip", bytes);
  Text(dir_ / "huge.zip", "", "utf8.txt", kErrorReadFault);
}

TEST_F(ArchiveReaderTest, ArchivePathsAndTheBuiltInPassPhrase) {
  ArchivePath parts;
  EXPECT_FALSE(SplitArchivePath("/plain/file.txt", &parts));
  ASSERT_TRUE(SplitArchivePath("\\\\?\\/a/b.dat?dir/m.txt:pa:ss", &parts));
  EXPECT_EQ(parts.archive, "/a/b.dat");
  EXPECT_EQ(parts.member, "dir/m.txt");
  EXPECT_EQ(parts.password, "pa:ss");
  EXPECT_TRUE(parts.has_password_part);
  // Without a colon there is no password part, and the reused `parts` must have its password
  // reset.
  ASSERT_TRUE(SplitArchivePath("/a.dat?m", &parts));
  EXPECT_FALSE(parts.has_password_part);
  EXPECT_EQ(parts.password, "");

  std::u16string text;
  // The case-blind member match and the CR LF conversion also apply through the archive path form.
  EXPECT_EQ(LoadTextFromFileOrArchive(plain_ + "?Startup.js", &text), kErrorSuccess);
  EXPECT_EQ(text, u"startup();\nnext\rline\n");
  EXPECT_EQ(LoadTextFromFileOrArchive(encrypted_ + "?utf8.txt", &text), kErrorReadFault);
  EXPECT_EQ(LoadTextFromFileOrArchive(encrypted_ + "?utf8.txt:" + CipherText(kPassword), &text),
            kErrorSuccess);
  EXPECT_EQ(text, u"日記の本文");
  // A trailing colon with nothing after it still reports the missing archive as 2.
  EXPECT_EQ(LoadTextFromFileOrArchive(dir_ / "none.zip?utf8.txt:", &text), kErrorFileNotFound);

  // The built-in pass phrase, from the settings file in the program folder...
  SetExeFolder(dir_.path());
  // With the program folder set but no settings file yet, an empty password part still fails.
  EXPECT_EQ(LoadTextFromFileOrArchive(encrypted_ + "?utf8.txt:", &text), kErrorReadFault);
  // The settings file has a comment, an indented other key and CR LF endings; the
  // archive_passphrase line must still be found.
  dir_.WriteFile(kSettingsFileName, "# settings\n other = 1\narchive_passphrase = " +
                                        CipherText(kPassword) + "\r\n");
  text.clear();
  // The empty part after the colon falls back to the setting; the prefix and the upper-case member
  // name are handled as above.
  EXPECT_EQ(LoadTextFromFileOrArchive("\\\\?\\" + encrypted_ + "?UTF8.TXT:", &text),
            kErrorSuccess);
  EXPECT_EQ(text, u"日記の本文");
  // ...which the environment overrides.
  ::setenv(kArchivePassphraseEnvironment, CipherText("wrong").c_str(), 1);
  // The environment value takes precedence over the setting, so a wrong value makes the same read
  // fail.
  EXPECT_EQ(LoadTextFromFileOrArchive(encrypted_ + "?utf8.txt:", &text), kErrorReadFault);
}

TEST_F(ArchiveReaderTest, CopyExtractsBytesUnchanged) {
  const std::string target = dir_.WriteFile("target.bin", "old content");
  const std::string cipher = CipherText(kPassword);
  EXPECT_FALSE(CopyFromFileOrArchive(encrypted_, CipherText("wrong"), "binary.bin", target));
  EXPECT_FALSE(CopyFromFileOrArchive(encrypted_, "", "binary.bin", target));
  EXPECT_FALSE(CopyFromFileOrArchive(encrypted_, cipher, "absent", target));
  EXPECT_FALSE(CopyFromFileOrArchive(dir_ / "none.zip", cipher, "binary.bin", target));
  // A NUL in any name would reach what its part before the NUL names.
  EXPECT_FALSE(CopyFromFileOrArchive(encrypted_, cipher, "binary.bin\0.x"s, target));
  EXPECT_FALSE(CopyFromFileOrArchive(encrypted_ + "\0.x"s, cipher, "binary.bin", target));
  EXPECT_FALSE(CopyFromFileOrArchive(encrypted_, cipher, "binary.bin", target + "\0.x"s));
  // None of the seven failed copies above touched the existing target.
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "old content");

  // The name matches without regard to case, and the bytes come out unchanged, NULs and high bytes
  // included.
  EXPECT_TRUE(CopyFromFileOrArchive(encrypted_, cipher, "BINARY.BIN", target));
  EXPECT_EQ(ScopedTempDir::ReadFile(target), "\x01\x00\xFF\xFE\x80 bytes"sv);
  // Copying does no text decoding, so the UTF-32 member that reading refuses is extracted as it
  // is.
  EXPECT_TRUE(CopyFromFileOrArchive("\\\\?\\" + plain_, "", "utf32.txt", dir_ / "new.txt"));
  EXPECT_EQ(ScopedTempDir::ReadFile(dir_ / "new.txt"), "\xFF\xFE\0\0a\0\0\0"sv);
  // No folder is created for the destination.
  EXPECT_FALSE(CopyFromFileOrArchive(plain_, "", "utf8.txt", dir_ / "no/such/folder.txt"));
}

TEST(ArchivePassphraseTest, ShippedSettingHoldsAPrintablePassPhrase) {
  ::unsetenv(kArchivePassphraseEnvironment);
  SetExeFolder(testing::SourceFolder() + "/resources");
  std::string cipher = GetGlobalCipherText();
  // The folder is reset before any assertion can stop the test, so no state leaks into later
  // tests.
  SetExeFolder("");
  // Checked without ever printing the value.
  EXPECT_EQ(cipher.size(), 104u);
  // 104 base64 characters decode to 104 / 4 * 3 = 78 bytes, so there is no padding; each byte must
  // be printable ASCII.
  std::vector<std::uint8_t> phrase;
  EXPECT_TRUE(Base64Decode(cipher, phrase));
  EXPECT_EQ(phrase.size(), 78u);
  bool printable = true;
  for (std::uint8_t b : phrase) printable = printable && b >= 0x20 && b < 0x7F;
  EXPECT_TRUE(printable);
}

// Neither a missing settings file nor a key that only begins like archive_passphrase yields a
// value; the environment variable is returned as given.
TEST(ArchivePassphraseTest, MissingSettingIsEmpty) {
  ScopedTempDir dir;
  ::unsetenv(kArchivePassphraseEnvironment);
  SetExeFolder(dir.path());
  EXPECT_EQ(GetGlobalCipherText(), "");
  dir.WriteFile(kSettingsFileName, "archive_passphrase_other=x\n");
  EXPECT_EQ(GetGlobalCipherText(), "");
  ::setenv(kArchivePassphraseEnvironment, "QUJD", 1);
  EXPECT_EQ(GetGlobalCipherText(), "QUJD");
  ::unsetenv(kArchivePassphraseEnvironment);
  SetExeFolder("");
}

}  // namespace
}  // namespace quorvane
