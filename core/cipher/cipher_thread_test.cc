// Connections on worker threads share the process-wide parts of the cipher
// (the VFS registry and the random generator).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/cipher/cipher_random.h"
#include "core/cipher/cipher_vfs.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;

// Runs several threads of connections against one diary and checks that the cipher's process-wide
// parts hold up under them: all the writes land, frames decode while checkpoints restart the WAL,
// and the random generator never repeats output. Each test starts from a one-row diary and works
// out the expected count from the number of threads and iterations.
TEST(CipherThreadTest, ConnectionsOnSeveralThreadsWriteOneDiary) {
  TempFolder folder;
  const std::string path = folder.File("diary.db");
  MakeDiary(path, "pw", 1);
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      sqlite3* db = nullptr;
      // Each connection is serialized by FULLMUTEX. The 10,000 ms busy timeout makes writers wait
      // for one another's locks instead of failing with SQLITE_BUSY.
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
  // The one initial row plus 4 threads times 25 inserts gives 101.
  EXPECT_EQ("101", Query(db, "SELECT count(*) FROM logs"));
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  sqlite3_close_v2(db);
}

// Frequent checkpoints restart the log under the other connections' feet:
// every frame they read must still decode.
TEST(CipherThreadTest, ReadersAndWritersOnSeveralThreadsWithFrequentCheckpoints) {
  TempFolder folder;
  const std::string path = folder.File("diary.db");
  MakeDiary(path, "pw", 1);
  std::vector<std::thread> threads;
  std::vector<std::string> failures(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      int rc = -1;
      sqlite3* db = OpenDiary(path, "pw", &rc, false);
      if (db == nullptr || rc != SQLITE_OK) {
        failures[t] = "open";
        sqlite3_close_v2(db);
        return;
      }
      // An autocheckpoint threshold of 1 page checkpoints after nearly every commit, so the WAL
      // keeps restarting while the other threads read it.
      Exec(db, "PRAGMA wal_autocheckpoint=1");
      for (int i = 0; i < 40 && failures[t].empty(); ++i) {
        if (Exec(db, "INSERT INTO logs(text) VALUES(hex(randomblob(300)))") != SQLITE_OK) {
          failures[t] = "insert: " + std::string(sqlite3_errmsg(db));
        }
        const std::string count = Query(db, "SELECT count(*) FROM logs");
        // Query reports a failure as text beginning "<error", which is how a read failure is
        // caught here.
        if (count.rfind("<error", 0) == 0) failures[t] = "read: " + count;
      }
      sqlite3_close_v2(db);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::vector<std::string>(4), failures);
  sqlite3* db = OpenDiary(path, "pw", nullptr, false);
  // The one initial row plus 4 threads times 40 inserts gives 161.
  EXPECT_EQ("161", Query(db, "SELECT count(*) FROM logs"));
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
  // No 16-byte piece is handed out twice, within a thread or across threads.
  std::set<std::vector<uint8_t>> pieces;
  for (const auto& out : outputs) {
    for (size_t at = 0; at < out.size(); at += 16) {
      // The set's insert reports false on a duplicate, so any 16-byte piece seen twice fails the
      // test.
      EXPECT_TRUE(
          pieces
              .insert(std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(at),
                                           out.begin() + static_cast<std::ptrdiff_t>(at + 16)))
              .second);
    }
  }
}

}  // namespace
}  // namespace quorvane
