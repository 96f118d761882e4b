// Helpers for the cipher VFS tests: diaries in a private folder.
#ifndef VELMORA_CORE_CIPHER_TEST_DIARY_UTIL_H_
#define VELMORA_CORE_CIPHER_TEST_DIARY_UTIL_H_

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/cipher/cipher_vfs.h"

namespace quorvane::testing_diary {

// Where an encrypted diary's logs live (the stock names stay for plain files).
inline const std::string kCipherWal = "-cipherwal";
inline const std::string kCipherJournal = "-cipherjournal";

class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "velmora-cipher-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  // In memory where the system offers it: tests of many killed processes
  // need no sync to reach a disk (a kill loses nothing the kernel holds).
  static std::filesystem::path MemoryBacked() {
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error)
               ? "/dev/shm"
               : std::filesystem::temp_directory_path();
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Opens through the cipher VFS and keys "main"; `key_result` receives the
// key call's result. Null when the open itself fails.
inline sqlite3* OpenDiary(const std::string& path, const std::string& password,
                          int* key_result = nullptr, bool create = true) {
  EXPECT_EQ(SQLITE_OK, RegisterCipherVfs());
  sqlite3* db = nullptr;
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &db, flags, kCipherVfsName) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  const int rc = sqlite3_key(db, password.data(), static_cast<int>(password.size()));
  if (key_result != nullptr) *key_result = rc;
  return db;
}

inline int Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// First column of the first row as text; "<error N>" when the query fails.
inline std::string Query(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  std::string out;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    } else if (rc == SQLITE_DONE) {
      out = "<none>";
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) out = "<error " + std::to_string(rc & 0xff) + ">";
  sqlite3_finalize(stmt);
  return out;
}

// A diary with `rows` rows of about 300 bytes each, WAL mode, in a file.
inline void MakeDiary(const std::string& path, const std::string& password, int rows) {
  sqlite3* db = OpenDiary(path, password);
  ASSERT_NE(nullptr, db);
  ASSERT_EQ(SQLITE_OK, Exec(db,
                            "PRAGMA journal_mode=WAL; CREATE TABLE logs(id INTEGER PRIMARY "
                            "KEY, text TEXT); CREATE TABLE settings(version INTEGER);"
                            "INSERT INTO settings VALUES(1);"));
  ASSERT_EQ(SQLITE_OK, Exec(db,
                            "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                            "FROM n WHERE i<" +
                                std::to_string(rows) +
                                ") INSERT INTO logs SELECT i, 'diary line ' || i || ' ' || "
                                "hex(zeroblob(140)) FROM n; COMMIT;"));
  sqlite3_close_v2(db);
}

// What `command` prints on stdout and stderr, trailing newlines dropped.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "<no shell>";
  char buffer[512];
  while (fgets(buffer, sizeof(buffer), pipe) != nullptr) out += buffer;
  pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The outside tools the format tests run (scripts/setup installs them): a
// missing one fails the test unless VELMORA_SKIP_TOOL_TESTS is set.
inline bool ToolMissing(const std::string& probe) {
  if (std::system((probe + " > /dev/null 2>&1").c_str()) == 0) return false;
  return true;
}
#define VELMORA_REQUIRE_TOOL(probe)                                                 \
  do {                                                                              \
    if (::quorvane::testing_diary::ToolMissing(probe)) {                            \
      if (std::getenv("VELMORA_SKIP_TOOL_TESTS") != nullptr) GTEST_SKIP() << probe; \
      FAIL() << "missing: " << (probe) << " (run scripts/setup)";                   \
    }                                                                               \
  } while (0)

// The cipher's loadable extension for the stock shell and Python (null in a
// test binary built without it).
inline const char* CipherExtensionPath() {
#ifdef VELMORA_CIPHER_EXTENSION_PATH
  return VELMORA_CIPHER_EXTENSION_PATH;
#else
  return nullptr;
#endif
}

// A python3 whose sqlite3 module loads extensions (some builds leave it out).
inline std::string PythonLoadingExtensions() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(python) +
                              " -c 'import sqlite3; sqlite3.Connection.enable_load_extension'"
                              " > /dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return "";
}

// A child process running `child(fd)`, which reports int32 values through
// `fd`; killed with SIGKILL by Kill() or at the latest on destruction.
class ReportingChild {
 public:
  template <typename Child>
  explicit ReportingChild(Child child) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      child(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    fd_ = fds[0];
  }
  ReportingChild(const ReportingChild&) = delete;
  ReportingChild& operator=(const ReportingChild&) = delete;
  ~ReportingChild() {
    Kill();
    if (fd_ >= 0) close(fd_);
  }

  // The next value reported; nothing once the child has ended and every
  // value was read.
  std::optional<int32_t> Next() {
    int32_t value = 0;
    if (fd_ < 0 || read(fd_, &value, sizeof(value)) != static_cast<ssize_t>(sizeof(value))) {
      return std::nullopt;
    }
    return value;
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
};

// Runs `child(fd)` in a child process and kills it as soon as it has
// reported one value (it should then wait, e.g. in pause()), or when it
// ends. Returns the value, or -1 when the child ended first.
template <typename Child>
int32_t KillAfterReport(Child child) {
  ReportingChild process(child);
  const std::optional<int32_t> value = process.Next();
  process.Kill();
  return value.value_or(-1);
}

// The random kill delays of a crash test come from a seed printed with the
// test; VELMORA_CRASH_SEED=N replays a run.
inline uint32_t CrashSeed() {
  const char* given = std::getenv("VELMORA_CRASH_SEED");
  const uint32_t seed = given != nullptr ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10))
                                         : std::random_device{}();
  std::printf("crash seed: VELMORA_CRASH_SEED=%u\n", seed);
  return seed;
}

inline void Report(int fd, int32_t value) {
  if (write(fd, &value, sizeof(value)) != static_cast<ssize_t>(sizeof(value))) _exit(3);
}

// Leaves a hot WAL: `rows` more rows committed one per transaction after
// the last checkpoint, then the writer killed.
inline void LeaveHotWal(const std::string& path, const std::string& password, int rows) {
  const int32_t done = KillAfterReport([&](int fd) {
    sqlite3* db = OpenDiary(path, password, nullptr, false);
    if (db == nullptr ||
        Exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0") != SQLITE_OK)
      _exit(1);
    for (int i = 0; i < rows; ++i) {
      if (Exec(db, "INSERT INTO logs(text) VALUES('in the hot log " + std::to_string(i) + "')") !=
          SQLITE_OK) {
        _exit(2);
      }
    }
    Report(fd, rows);
    pause();
  });
  ASSERT_EQ(rows, done);
}

// Leaves a hot rollback journal: every row rewritten in one transaction with
// a page cache small enough that changed pages reach the file, then the
// writer killed before COMMIT.
inline void LeaveHotJournal(const std::string& path, const std::string& password) {
  const int32_t done = KillAfterReport([&](int fd) {
    sqlite3* db = OpenDiary(path, password, nullptr, false);
    if (db == nullptr || Exec(db, "PRAGMA journal_mode=DELETE") != SQLITE_OK) _exit(1);
    if (Exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE logs SET text = upper(text) || 'x'") !=
        SQLITE_OK) {
      _exit(2);
    }
    Report(fd, 1);
    pause();
  });
  ASSERT_EQ(1, done);
}

}  // namespace quorvane::testing_diary

#endif  // VELMORA_CORE_CIPHER_TEST_DIARY_UTIL_H_
