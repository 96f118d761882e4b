// Connections on worker threads share the process-wide parts of the cipher
// (the VFS registry and the random generator).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <thread>
#include <vector>

#include "core/cipher/cipher_random.h"
#include "core/cipher/cipher_vfs.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;

TEST(CipherThreadTest, ConnectionsOnSeveralThreadsWriteOneDiary) {
  TempFolder folder;
  const std::string path = folder.File("diary.db");
  MakeDiary(path, "pw", 1);
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                          kCipherVfsName) != SQLITE_OK ||
          sqlite3_busy_timeout(db, 10000) != SQLITE_OK || sqlite3_key(db, "pw", 2) != SQLITE_OK) {
        ++failures[t];
      }
      for (int i = 0; i < 25; ++i) {
        if (sqlite3_exec(db, "INSERT INTO logs(text) VALUES(hex(randomblob(500)))", nullptr,
                         nullptr, nullptr) != SQLITE_OK) {
          ++failures[t];
        }
      }
      sqlite3_close_v2(db);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::vector<int>(4, 0), failures);
  sqlite3* db = OpenDiary(path, "pw", nullptr, false);
  EXPECT_EQ("101", Query(db, "SELECT count(*) FROM logs"));
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  sqlite3_close_v2(db);
}

TEST(CipherThreadTest, RandomBytesAreNeverSharedBetweenThreads) {
  std::vector<std::vector<uint8_t>> outputs(4, std::vector<uint8_t>(4096));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&outputs, t] {
      for (size_t at = 0; at < outputs[t].size(); at += 16) cipherRandomBytes(&outputs[t][at], 16);
    });
  }
  for (auto& th : threads) th.join();
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(outputs[a], outputs[b]);
  }
}

}  // namespace
}  // namespace quorvane
