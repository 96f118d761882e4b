// The diary format seen from outside the program: the stock sqlite3 shell
// with the cipher extension loaded.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cipher/cipher_vfs.h"
#include "core/cipher/page_cipher.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;

const char* const kExtension = CipherExtensionPath();

// Runs the shell on `uri` with `sql`; stdout and stderr together.
std::string Shell(const std::string& uri, const std::string& sql) {
  return CommandOutput(std::string("sqlite3 -batch :memory: '.load ") + kExtension + "' '.open " +
                       uri + "' \"" + sql + "\"");
}

class CipherShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, kExtension) << "the shell extension is built with every build";
    VELMORA_REQUIRE_TOOL("sqlite3 -version");
  }
  TempFolder folder_;
  std::string path_ = folder_.File("diary.db");
};

// An extension reaches the engine only through the routine table it is
// handed: a direct reference binds to whatever engine the process happens to
// export, and a shell that exports none refuses to load it.
TEST_F(CipherShellTest, ExtensionNeedsNoEngineSymbolOfTheLoadingProcess) {
  const std::string command = std::string("nm -D --undefined-only '") + kExtension + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string undefined;
  char line[512];
  bool listed = false;
  while (fgets(line, sizeof(line), pipe) != nullptr) {
    listed = true;
    if (std::strstr(line, " sqlite3") != nullptr) undefined += line;
  }
  const int status = pclose(pipe);
  if (!listed || status != 0) GTEST_SKIP() << "no nm";
  EXPECT_EQ("", undefined);
}

TEST_F(CipherShellTest, ShellReadsADiaryTheProgramWrote) {
  MakeDiary(path_, "pass word", 30);
  const std::string uri = "file:" + path_ + "?vfs=" + kCipherVfsName;
  EXPECT_EQ("30", Shell(uri + "&key=pass%20word", "SELECT count(*) FROM logs;"));
  // "pass word" in hexadecimal.
  EXPECT_EQ("ok", Shell(uri + "&hexkey=7061737320776f7264", "PRAGMA integrity_check;"));
  EXPECT_NE(std::string::npos,
            Shell(uri + "&key=other", "SELECT count(*) FROM logs;").find("Error"));
}

TEST_F(CipherShellTest, KeyPragmasKeyAnExistingDiary) {
  MakeDiary(path_, "pass word", 12);
  const std::string uri = "file:" + path_ + "?vfs=" + kCipherVfsName;
  EXPECT_EQ("ok\n12", Shell(uri, "PRAGMA key='pass word'; SELECT count(*) FROM logs;"));
  EXPECT_EQ("ok\n12", Shell(uri, "PRAGMA hexkey='7061737320776f7264'; SELECT count(*) FROM logs;"));
  EXPECT_NE(std::string::npos,
            Shell(uri, "PRAGMA key='wrong'; SELECT count(*) FROM logs;").find("wrong key"));
  EXPECT_NE(std::string::npos,
            Shell(uri, "PRAGMA key='pass word'; PRAGMA rekey='new';").find("not available"));
}

// Python's sqlite3 takes the pragma's answer as a row like any other
// pragma's; a row with a null column name made it fail with MemoryError.
TEST_F(CipherShellTest, PythonKeysADiaryWithEachKeyPragma) {
  const std::string python = PythonLoadingExtensions();
  if (python.empty()) {
    if (std::getenv("VELMORA_SKIP_TOOL_TESTS") != nullptr) GTEST_SKIP() << "python3";
    FAIL() << "missing: a python3 whose sqlite3 loads extensions (run scripts/setup)";
  }
  MakeDiary(path_, "pass word", 7);
  for (const std::string pragma :
       {"key='pass word'", "hexkey='7061737320776f7264'", "textkey='pass word'"}) {
    SCOPED_TRACE(pragma);
    const std::string out = CommandOutput(
        python +
        " -c 'import sqlite3, sys\n"
        "c = sqlite3.connect(\":memory:\")\n"
        "c.enable_load_extension(True)\n"
        "c.load_extension(sys.argv[1])\n"
        "db = sqlite3.connect(\"file:\" + sys.argv[2] + \"?vfs=velmora_cipher\", uri=True)\n"
        "cursor = db.execute(\"PRAGMA \" + sys.argv[3])\n"
        "print(cursor.description[0][0], cursor.fetchall())\n"
        "print(db.execute(\"SELECT count(*) FROM logs\").fetchone()[0])' '" +
        kExtension + "' '" + path_ + "' \"" + pragma + "\"");
    EXPECT_EQ("ok [('ok',)]\n7", out);
  }
}

TEST_F(CipherShellTest, ProgramReadsADiaryTheShellWrote) {
  const std::string uri =
      "file:" + path_ + "?vfs=" + std::string(kCipherVfsName) + "&key=from%20shell";
  Shell(
      uri,
      "PRAGMA journal_mode=WAL; CREATE TABLE settings(version); INSERT INTO settings VALUES(42);");
  int rc = -1;
  sqlite3* db = OpenDiary(path_, "from shell", &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  EXPECT_EQ("42", Query(db, "SELECT version FROM settings"));
  EXPECT_EQ("wal", Query(db, "PRAGMA journal_mode"));
  sqlite3_close_v2(db);
  const auto bytes = ReadFile(path_);
  ASSERT_GE(bytes.size(), 4096u);
  EXPECT_NE(0, std::memcmp(bytes.data(), kSqliteFileMagic, 16));
}

}  // namespace
}  // namespace quorvane
