// Helpers for the cipher VFS tests: diaries in a private folder.
#ifndef VELMORA_CORE_CIPHER_TEST_DIARY_UTIL_H_
#define VELMORA_CORE_CIPHER_TEST_DIARY_UTIL_H_

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/cipher/cipher_vfs.h"

namespace quorvane::testing_diary {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-cipher-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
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
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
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
  ASSERT_EQ(SQLITE_OK, Exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE logs(id INTEGER PRIMARY "
                                "KEY, text TEXT); CREATE TABLE settings(version INTEGER);"
                                "INSERT INTO settings VALUES(1);"));
  ASSERT_EQ(SQLITE_OK, Exec(db, "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                                "FROM n WHERE i<" + std::to_string(rows) +
                                ") INSERT INTO logs SELECT i, 'diary line ' || i || ' ' || "
                                "hex(zeroblob(140)) FROM n; COMMIT;"));
  sqlite3_close_v2(db);
}

}  // namespace quorvane::testing_diary

#endif  // VELMORA_CORE_CIPHER_TEST_DIARY_UTIL_H_
