// Logs found under the engine's own names beside an encrypted diary: this
// program's earlier logs are taken over under the cipher's names, logs whose
// checksums cover encrypted pages (as an engine with codec hooks writes
// them) or that the key cannot read are refused, never dropped.
#include "core/cipher/cipher_logs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cipher/crypto_bytes.h"
#include "core/cipher/page_cipher.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;
using cipher_internal::JournalChecksum;
using cipher_internal::WalChecksum;

const std::string kPassword = "pw";

// Each test starts from a ten-row diary with two more rows inserted through holder_, which stays
// open, so copies of db_ and wal_ read 12 rows only if the log is played.
class CipherLogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDiary(path_, kPassword, 10);
    holder_ = OpenDiary(path_, kPassword, nullptr, false);
    // With automatic checkpoints off, both inserts stay as frames in the log.
    ASSERT_EQ(SQLITE_OK, Exec(holder_,
                              "PRAGMA wal_autocheckpoint=0; INSERT INTO logs(text) "
                              "VALUES('a'); INSERT INTO logs(text) VALUES('b')"));
    db_ = ReadFile(path_);
    wal_ = ReadFile(path_ + kCipherWal);
    // The log written here must exist only under the cipher's name.
    ASSERT_FALSE(Exists(path_ + "-wal"));
  }
  void TearDown() override { sqlite3_close_v2(holder_); }

  // A copy of the diary with `wal` as its log under the name `suffix`.
  std::string Copy(const std::vector<uint8_t>& wal, const std::string& suffix = "-wal") {
    // Every copy goes to the same file, and a log is written beside it only when wal is not empty.
    const std::string copy = folder_.File("copy.db");
    WriteFile(copy, db_);
    if (!wal.empty()) WriteFile(copy + suffix, wal);
    return copy;
  }

  TempFolder folder_;
  std::string path_ = folder_.File("diary.db");
  sqlite3* holder_ = nullptr;
  std::vector<uint8_t> db_;
  std::vector<uint8_t> wal_;
};

// Recomputes every frame checksum over the stored (encrypted) page.
std::vector<uint8_t> WithChecksumsOverStoredPages(std::vector<uint8_t> wal) {
  const uint32_t size = LoadBe32(wal.data() + 8);
  const bool big_endian = (LoadBe32(wal.data()) & 1) != 0;
  uint32_t sums[2] = {LoadBe32(wal.data() + 24), LoadBe32(wal.data() + 28)};
  // Walks whole frames only, chaining the sums from the header's stored checksum, and stores each
  // result in the frame header's last 8 bytes.
  for (size_t at = 32; at + 24 + size <= wal.size(); at += 24 + size) {
    uint8_t* frame = wal.data() + at;
    WalChecksum(big_endian, frame, 8, sums);
    WalChecksum(big_endian, frame + 24, static_cast<int>(size), sums);
    StoreBe32(frame + 16, sums[0]);
    StoreBe32(frame + 20, sums[1]);
  }
  return wal;
}

TEST_F(CipherLogsTest, OurOwnLogOpens) {
  int rc = -1;
  // The log already has the cipher's name, so the open needs no takeover.
  sqlite3* db = OpenDiary(Copy(wal_, kCipherWal), kPassword, &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  EXPECT_EQ("12", Query(db, "SELECT count(*) FROM logs"));
  sqlite3_close_v2(db);
}

// Earlier builds kept the encrypted log under the engine's name.
TEST_F(CipherLogsTest, EarlierBuildsLogIsTakenOverUnderTheCipherName) {
  const std::string copy = Copy(wal_);
  int rc = -1;
  sqlite3* db = OpenDiary(copy, kPassword, &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  // After the open only the cipher's name holds the log, and all 12 rows come back from it.
  EXPECT_FALSE(Exists(copy + "-wal"));
  EXPECT_TRUE(Exists(copy + kCipherWal));
  EXPECT_EQ("12", Query(db, "SELECT count(*) FROM logs"));
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  sqlite3_close_v2(db);
}

// Taking over needs the diary to itself: another process holding a shared
// lock (as any open connection in WAL mode does) makes the open fail and
// leaves the files alone until it is gone.
TEST_F(CipherLogsTest, TakeOverWaitsUntilNoOtherConnectionHasTheDiary) {
  const std::string copy = Copy(wal_);
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  const pid_t pid = fork();
  // The child takes a read lock on the shared-lock range from another process, reports on the
  // pipe, and waits to be killed.
  if (pid == 0) {
    const int fd = open(copy.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000 + 2;  // the engine's shared-lock range
    lock.l_len = 510;
    if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
    Report(ready[1], 1);
    pause();
    _exit(0);
  }
  int32_t locked = 0;
  // Blocks until the child holds its lock.
  ASSERT_EQ(static_cast<ssize_t>(sizeof(locked)), read(ready[0], &locked, sizeof(locked)));
  int rc = -1;
  sqlite3* db = OpenDiary(copy, kPassword, &rc, false);
  // EXCLUSIVE cannot be had, so the open fails and the stock log stays byte for byte.
  EXPECT_NE(SQLITE_OK, rc);
  sqlite3_close_v2(db);
  EXPECT_EQ(wal_, ReadFile(copy + "-wal"));
  EXPECT_FALSE(Exists(copy + kCipherWal));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  // Once the child is gone the same open succeeds and takes the log over.
  db = OpenDiary(copy, kPassword, &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  EXPECT_EQ("12", Query(db, "SELECT count(*) FROM logs"));
  sqlite3_close_v2(db);
}

TEST_F(CipherLogsTest, LogsTheKeyCannotReadOrUnderBothNamesAreRefusedAndKept) {
  auto damaged = wal_;
  // Byte 100 of the first frame's stored page: 32 bytes of WAL header plus 24 of frame header come
  // before it.
  damaged[32 + 24 + 100] ^= 0x01;  // the first frame's tag fails
  struct Case {
    const char* what;
    std::vector<uint8_t> stock;
    std::vector<uint8_t> cipher;
  } cases[] = {
      {"first frame damaged", damaged, {}},
      {"both names", wal_, wal_},
  };
  for (const Case& c : cases) {
    const std::string copy = Copy(c.stock);
    // Each case starts with nothing under the cipher's name unless it supplies a file.
    std::filesystem::remove(copy + kCipherWal);
    if (!c.cipher.empty()) WriteFile(copy + kCipherWal, c.cipher);
    int rc = -1;
    sqlite3* db = OpenDiary(copy, kPassword, &rc, false);
    EXPECT_NE(SQLITE_OK, rc) << c.what;
    sqlite3_close_v2(db);
    // A refused log stays byte for byte under both names.
    EXPECT_EQ(c.stock, ReadFile(copy + "-wal")) << c.what;
    EXPECT_EQ(c.cipher, ReadFile(copy + kCipherWal)) << c.what;
    std::filesystem::remove(copy + "-wal");
    std::filesystem::remove(copy + kCipherWal);
    // Clears any shared-memory file so that the next case starts from the copy alone.
    std::filesystem::remove(copy + "-shm");
  }
}

TEST_F(CipherLogsTest, EarlierBuildsHotJournalIsTakenOverAndPlayedBack) {
  const std::string path = folder_.File("large.db");
  MakeDiary(path, kPassword, 400);
  sqlite3* check = OpenDiary(path, kPassword, nullptr, false);
  const std::string before = Query(check, "SELECT group_concat(text) FROM logs");
  sqlite3_close_v2(check);
  LeaveHotJournal(path, kPassword);
  ASSERT_FALSE(Exists(path + "-journal"));
  ASSERT_NE(0, ReadFile(path + kCipherJournal).at(0)) << "the journal is hot";
  // The journal is renamed to the engine's name so that the open must take it over before playing
  // it back.
  std::filesystem::rename(path + kCipherJournal, path + "-journal");
  int rc = -1;
  sqlite3* db = OpenDiary(path, kPassword, &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  // Playback restores the rows read before the interrupted change.
  EXPECT_EQ(before, Query(db, "SELECT group_concat(text) FROM logs"));
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  sqlite3_close_v2(db);
  // After playback no journal remains under either name.
  EXPECT_FALSE(Exists(path + "-journal"));
  EXPECT_FALSE(Exists(path + kCipherJournal));
}

TEST_F(CipherLogsTest, LogWithChecksumsOverEncryptedPagesIsRefusedAndKept) {
  // The same frames with checksums over encrypted pages; the ASSERT_NE confirms the rewrite
  // changed bytes.
  const auto old_format = WithChecksumsOverStoredPages(wal_);  // under the engine's name
  ASSERT_NE(old_format, wal_);
  const std::string copy = Copy(old_format);
  int rc = -1;
  sqlite3* db = OpenDiary(copy, kPassword, &rc, false);
  // Judged as written with codec hooks, so the open fails and the log is kept unchanged.
  EXPECT_EQ(SQLITE_CANTOPEN, rc);
  sqlite3_close_v2(db);
  EXPECT_EQ(old_format, ReadFile(copy + "-wal")) << "the log is left as it was";
}

TEST_F(CipherLogsTest, HotJournalWithChecksumsOverEncryptedPagesIsRefusedAndKept) {
  // holder_ is closed so that the switch out of WAL mode finds the diary to itself.
  sqlite3_close_v2(holder_);
  holder_ = nullptr;
  {
    sqlite3* db = OpenDiary(path_, kPassword, nullptr, false);
    ASSERT_EQ(SQLITE_OK, Exec(db, "PRAGMA journal_mode=DELETE"));
    sqlite3_close_v2(db);
  }
  const auto stored = ReadFile(path_);
  ASSERT_GE(stored.size(), 2u * 4096);
  // Page 2 as stored, and the checksum the engine takes over 20 sampled bytes.
  std::vector<uint8_t> page(stored.begin() + 4096, stored.begin() + 8192);
  auto cipher = pageCipherNew(reinterpret_cast<const uint8_t*>(kPassword.data()), 2);
  ASSERT_EQ(4096, pageCipherFindPageSize(*cipher, stored.data(), stored.size()));
  auto clear = page;
  ASSERT_TRUE(pageCipherDecodePage(*cipher, clear.data(), 2));
  const uint32_t init = 0x12345678;
  // When both sums agree, JudgeJournal would find the journal ours, since it tries the clear page
  // first, and the formats could not be told apart.
  if (JournalChecksum(init, clear.data(), 4096) == JournalChecksum(init, page.data(), 4096)) {
    GTEST_SKIP() << "sampled bytes agree by chance";
  }
  // A one-sector header of 4096 bytes: magic, one record at 8, seed at 12, page count at 16,
  // sector size at 20, page size at 24.
  std::vector<uint8_t> journal(4096, 0);
  const uint8_t magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::memcpy(journal.data(), magic, 8);
  StoreBe32(journal.data() + 8, 1);
  StoreBe32(journal.data() + 12, init);
  StoreBe32(journal.data() + 16, static_cast<uint32_t>(stored.size() / 4096));
  StoreBe32(journal.data() + 20, 4096);
  StoreBe32(journal.data() + 24, 4096);
  // The record follows that sector: page number 2, the stored page, and its checksum over the
  // stored bytes.
  uint8_t number[4];
  StoreBe32(number, 2);
  journal.insert(journal.end(), number, number + 4);
  journal.insert(journal.end(), page.begin(), page.end());
  StoreBe32(number, JournalChecksum(init, page.data(), 4096));
  journal.insert(journal.end(), number, number + 4);
  WriteFile(path_ + "-journal", journal);

  int rc = -1;
  sqlite3* db = OpenDiary(path_, kPassword, &rc, false);
  // The checksum over stored bytes marks the journal as codec hooks, so the open fails and the
  // journal stays as written.
  EXPECT_EQ(SQLITE_CANTOPEN, rc);
  sqlite3_close_v2(db);
  EXPECT_EQ(journal, ReadFile(path_ + "-journal"));
}

}  // namespace
}  // namespace quorvane
