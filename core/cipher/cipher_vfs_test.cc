#include "core/cipher/cipher_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/cipher/crypto_bytes.h"
#include "core/cipher/page_cipher.h"
#include "core/cipher/test_diary_util.h"

namespace quorvane {
namespace {

using namespace testing_diary;

const std::string kPassword = "diary password";

// The stock header magic in the first 16 bytes means the file is stored in clear; an encrypted
// diary starts with its salt instead.
bool StartsWithSqliteMagic(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 16 && std::memcmp(bytes.data(), kSqliteFileMagic, 16) == 0;
}

// Byte search for a clear-text marker anywhere in a stored file, used to prove no unencoded page
// was written.
bool Contains(const std::vector<uint8_t>& haystack, const std::string& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

// Each test gets its own temporary folder, so file names such as diary.db never collide between
// tests.
class CipherVfsTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  std::string path_ = folder_.File("diary.db");
};

TEST_F(CipherVfsTest, CreateThenReopenWithRightAndWrongPasswords) {
  MakeDiary(path_, kPassword, 50);
  const auto bytes = ReadFile(path_);
  EXPECT_FALSE(StartsWithSqliteMagic(bytes));
  // With the default 4096-byte page, an encrypted file still grows in whole pages: nonce and tag
  // live in each page's reserved bytes, not in extra bytes.
  EXPECT_EQ(0u, bytes.size() % 4096);

  int rc = -1;
  sqlite3* db = OpenDiary(path_, kPassword, &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  EXPECT_EQ("50", Query(db, "SELECT count(*) FROM logs"));
  EXPECT_EQ("wal", Query(db, "PRAGMA journal_mode"));
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  sqlite3_close_v2(db);

  db = OpenDiary(path_, "wrong password", &rc, false);
  // A wrong password is reported as an authentication failure, distinct from the "not a database"
  // result an empty key gets on an encrypted file.
  EXPECT_EQ(kCipherAuth, rc);
  sqlite3_close_v2(db);

  db = OpenDiary(path_, "", &rc, false);
  EXPECT_EQ(SQLITE_NOTADB, rc) << "no key for an encrypted file";
  sqlite3_close_v2(db);

  // The stock engine without the VFS sees no database.
  sqlite3* plain = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path_.c_str(), &plain, SQLITE_OPEN_READWRITE, nullptr));
  // Without the VFS the engine reads the salt where its magic should be, so every statement fails
  // with code 26.
  EXPECT_EQ("<error 26>", Query(plain, "SELECT count(*) FROM logs"));
  sqlite3_close_v2(plain);
}

TEST_F(CipherVfsTest, SaltIsStoredInClearAndDiffersPerFile) {
  MakeDiary(path_, kPassword, 1);
  MakeDiary(folder_.File("other.db"), kPassword, 1);
  const auto a = ReadFile(path_);
  const auto b = ReadFile(folder_.File("other.db"));
  ASSERT_GE(a.size(), 4096u);
  // The first 16 bytes are the per-file salt, so two diaries with the same password still differ
  // there.
  EXPECT_NE(0, std::memcmp(a.data(), b.data(), 16));
  // The key is PBKDF2 over those 16 bytes: page 1 decodes with it.
  auto cipher = pageCipherNew(reinterpret_cast<const uint8_t*>(kPassword.data()),
                              static_cast<int>(kPassword.size()));
  EXPECT_EQ(4096, pageCipherFindPageSize(*cipher, a.data(), a.size()));
}

TEST_F(CipherVfsTest, EmptyKeyMakesAPlainFileAndAPasswordCannotOpenIt) {
  sqlite3* db = OpenDiary(path_, "");
  ASSERT_EQ(SQLITE_OK,
            Exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(7)"));
  sqlite3_close_v2(db);
  EXPECT_TRUE(StartsWithSqliteMagic(ReadFile(path_)));

  sqlite3* plain = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path_.c_str(), &plain, SQLITE_OPEN_READWRITE, nullptr));
  EXPECT_EQ("7", Query(plain, "SELECT x FROM t"));
  sqlite3_close_v2(plain);

  int rc = -1;
  db = OpenDiary(path_, kPassword, &rc, false);
  // A password applied to a plain file fails authentication instead of silently treating the clear
  // pages as ciphertext.
  EXPECT_EQ(kCipherAuth, rc);
  sqlite3_close_v2(db);
}

TEST_F(CipherVfsTest, ValidTagButBadHeaderGives26AndKeepsTheKey) {
  // Page 1 carries a valid tag, but its decoded header is not the engine's.
  auto keyed = pageCipherNew(reinterpret_cast<const uint8_t*>(kPassword.data()),
                             static_cast<int>(kPassword.size()));
  // The lambda returns null for every URI parameter, so the cipher keeps its defaults before the
  // page size is forced to 4096.
  ASSERT_EQ(0, pageCipherParseUri(keyed.get(), [](const char*) { return nullptr; }));
  keyed->page_size = 4096;
  pageCipherDeriveKey(keyed.get());
  std::vector<uint8_t> page(4096, 0);
  std::memcpy(page.data(), kSqliteFileMagic, 16);
  // A header that is valid except for byte 23. Byte 16 holds 0x10, which read big-endian as 16<<8
  // gives 4096. Bytes 20 to 22 give the reserve and the two payload fractions. Byte 96 holds the
  // version field.
  page[16] = 0x10;
  page[20] = 32;
  page[21] = 64;
  page[22] = 32;
  page[23] = 99;  // wrong leaf payload fraction
  StoreBe32(page.data() + 96, 3040001);
  std::vector<uint8_t> stored(4096);
  pageCipherEncodePage(*keyed, page.data(), 1, stored.data());
  WriteFile(path_, stored);

  int rc = -1;
  sqlite3* db = OpenDiary(path_, kPassword, &rc, false);
  // The tag checks, so the key is accepted, but the decoded header is rejected with code 26, and
  // later statements on that connection see the same code.
  EXPECT_EQ(kCipherNotADatabase, rc);
  EXPECT_EQ("<error 26>", Query(db, "SELECT count(*) FROM sqlite_master"));
  sqlite3_close_v2(db);
}

TEST_F(CipherVfsTest, PageSizeIsFoundFromTheTag) {
  for (int size : {512, 8192, 65536}) {
    const std::string path = folder_.File("size" + std::to_string(size) + ".db");
    sqlite3* db = OpenDiary(path, kPassword);
    ASSERT_EQ(SQLITE_OK, Exec(db, "PRAGMA page_size=" + std::to_string(size) +
                                      "; CREATE TABLE t(x); INSERT INTO t VALUES('at size')"));
    sqlite3_close_v2(db);
    EXPECT_EQ(0u, ReadFile(path).size() % static_cast<size_t>(size));
    int rc = -1;
    db = OpenDiary(path, kPassword, &rc, false);
    ASSERT_EQ(SQLITE_OK, rc) << size;
    EXPECT_EQ(std::to_string(size), Query(db, "PRAGMA page_size"));
    EXPECT_EQ("at size", Query(db, "SELECT x FROM t"));
    // The page size of an encrypted file stays the cipher's.
    EXPECT_EQ(SQLITE_OK, Exec(db, "PRAGMA page_size=1024; VACUUM"));
    EXPECT_EQ(std::to_string(size), Query(db, "PRAGMA page_size"));
    sqlite3_close_v2(db);
  }
}

// Page 1 of the stored file decoded with the password: its page size (0
// when no size fits) and its reserved-byte count.
std::pair<int, int> StoredPageSizeAndReserve(const std::string& path) {
  // Tries each page size until page 1's tag checks, then decodes page 1 and reads header byte 20,
  // the reserved-byte count.
  const auto stored = ReadFile(path);
  auto cipher = pageCipherNew(reinterpret_cast<const uint8_t*>(kPassword.data()),
                              static_cast<int>(kPassword.size()));
  const int size = pageCipherFindPageSize(*cipher, stored.data(), stored.size());
  // No size decodes page 1: the pair {0, 0} then fails every comparison with a real size.
  if (size == 0) return {0, 0};
  std::vector<uint8_t> page(stored.begin(), stored.begin() + size);
  pageCipherDecodePage(*cipher, page.data(), 1);
  return {size, page[20]};
}

sqlite3* OpenUri(const std::string& uri) {
  EXPECT_EQ(SQLITE_OK, RegisterCipherVfs());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                      kCipherVfsName) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

TEST_F(CipherVfsTest, EveryPageSizeThroughTheFileName) {
  // Doubles from the smallest to the largest allowed page size. At small sizes the 6000-character
  // value spills into overflow pages, so chains of encoded pages are read back.
  for (int size = kMinPageSize; size <= kMaxPageSize; size *= 2) {
    SCOPED_TRACE(size);
    const std::string path = folder_.File("uri" + std::to_string(size) + ".db");
    sqlite3* db =
        OpenUri("file:" + path + "?key=diary%20password&page_size=" + std::to_string(size));
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(SQLITE_OK,
              Exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(hex(randomblob(3000)))"));
    EXPECT_EQ(std::to_string(size), Query(db, "PRAGMA page_size"));
    sqlite3_close_v2(db);
    // Every size keeps the same reserve, the room the cipher needs for nonce and tag.
    EXPECT_EQ(std::make_pair(size, kPageReserve), StoredPageSizeAndReserve(path));
    int rc = -1;
    db = OpenDiary(path, kPassword, &rc, false);
    ASSERT_EQ(SQLITE_OK, rc);
    EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
    EXPECT_EQ("6000", Query(db, "SELECT length(x) FROM t"));
    sqlite3_close_v2(db);
  }
}

// Before the first write of a new file the pragma is honoured where the
// engine can still change the size, else refused with a message.
TEST_F(CipherVfsTest, PageSizePragmaOnANewDiary) {
  struct Case {
    const char* what;
    bool keyed_by_name;
    const char* name_size;  // "" = not given
    int pragma_size;
    int expected;  // 0 = refused
  } cases[] = {
      {"keyed by sqlite3_key", false, "", 8192, 8192},
      {"keyed by sqlite3_key, smallest", false, "", 512, 512},
      {"keyed by name", true, "", 8192, 0},
      {"keyed by name, default size", true, "", 4096, 4096},
      {"keyed by name with a size, same", true, "16384", 16384, 16384},
      {"keyed by name with a size, other", true, "16384", 1024, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path =
        folder_.File(std::string("pragma") + std::to_string(&c - cases) + ".db");
    sqlite3* db = nullptr;
    if (c.keyed_by_name) {
      std::string uri = "file:" + path + "?key=diary%20password";
      if (*c.name_size != 0) uri += std::string("&page_size=") + c.name_size;
      db = OpenUri(uri);
    } else {
      db = OpenDiary(path, kPassword);
    }
    ASSERT_NE(nullptr, db);
    const int rc = Exec(db, "PRAGMA page_size=" + std::to_string(c.pragma_size));
    if (c.expected == 0) {
      EXPECT_EQ(SQLITE_ERROR, rc);
      // The refusal text names the URI parameter, so the user learns where the size must be given.
      EXPECT_NE(nullptr, std::strstr(sqlite3_errmsg(db), "page_size=N")) << sqlite3_errmsg(db);
    } else {
      EXPECT_EQ(SQLITE_OK, rc);
    }
    ASSERT_EQ(SQLITE_OK, Exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)"));
    sqlite3_close_v2(db);
    const int size =
        c.expected != 0 ? c.expected : (*c.name_size != 0 ? std::atoi(c.name_size) : 4096);
    EXPECT_EQ(std::make_pair(size, kPageReserve), StoredPageSizeAndReserve(path));
  }
}

TEST_F(CipherVfsTest, AFlippedByteAnywhereMakesThatPageFail) {
  MakeDiary(path_, kPassword, 200);
  const auto good = ReadFile(path_);
  ASSERT_GE(good.size(), 5u * 4096);
  const std::string copy = folder_.File("damaged.db");
  for (size_t page = 0; page < good.size() / 4096; page += 2) {
    for (size_t within : {20u, 2000u, 4064u, 4090u}) {  // content, nonce, tag
      auto damaged = good;
      damaged[page * 4096 + within] ^= 0x10;
      WriteFile(copy, damaged);
      // The old log and shared memory are removed so the open reads only the damaged file, not a
      // frame that could hide the flipped page.
      std::filesystem::remove(copy + kCipherWal);
      std::filesystem::remove(copy + "-shm");
      int rc = -1;
      sqlite3* db = OpenDiary(copy, kPassword, &rc, false);
      // Damage to page 1 fails keying itself, since that page is checked when the key is applied.
      // Damage to any later page only shows up when that page is read, here by the integrity
      // check.
      if (page == 0) {
        EXPECT_EQ(kCipherAuth, rc) << within;
      } else {
        ASSERT_EQ(SQLITE_OK, rc);
        EXPECT_NE("ok", Query(db, "PRAGMA integrity_check")) << page << "/" << within;
      }
      sqlite3_close_v2(db);
    }
  }
}

TEST_F(CipherVfsTest, NoClearPageReachesTheFileTheLogOrTheJournal) {
  const std::string marker = "MARKER-IN-CLEAR-TEXT";
  sqlite3* db = OpenDiary(path_, kPassword);
  ASSERT_EQ(SQLITE_OK, Exec(db,
                            "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                            "CREATE TABLE t(x); INSERT INTO t VALUES('" +
                                marker + "')"));
  // With auto-checkpoint off the insert stays in the log, so the log itself must hold no clear
  // page.
  EXPECT_FALSE(Contains(ReadFile(path_ + kCipherWal), marker));
  // The truncating checkpoint moves the pages into the main file, and DELETE mode makes the next
  // transaction use a rollback journal.
  ASSERT_EQ(SQLITE_OK, Exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE"));
  EXPECT_FALSE(Contains(ReadFile(path_), marker));
  // A rollback journal holds the old page with the marker.
  ASSERT_EQ(SQLITE_OK, Exec(db, "BEGIN; UPDATE t SET x = 'changed'"));
  // A one-page cache forces the engine to spill dirty pages into the main file before commit. That
  // creates the journal and writes "changed" into the file, and both must be encoded.
  ASSERT_EQ(SQLITE_OK, Exec(db,
                            "PRAGMA cache_size=1; INSERT INTO t SELECT hex(zeroblob(3000)) "
                            "FROM (SELECT 1 UNION SELECT 2 UNION SELECT 3)"));
  ASSERT_TRUE(Exists(path_ + kCipherJournal));
  EXPECT_FALSE(Contains(ReadFile(path_ + kCipherJournal), marker));
  EXPECT_FALSE(Contains(ReadFile(path_), "changed"));
  // Rolling back plays the encoded journal back.
  ASSERT_EQ(SQLITE_OK, Exec(db, "ROLLBACK"));
  EXPECT_EQ(marker, Query(db, "SELECT x FROM t"));
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  sqlite3_close_v2(db);
}

TEST_F(CipherVfsTest, TwoConnectionsShareOneFile) {
  MakeDiary(path_, kPassword, 3);
  int rc1 = -1, rc2 = -1;
  sqlite3* a = OpenDiary(path_, kPassword, &rc1, false);
  sqlite3* b = OpenDiary(path_, kPassword, &rc2, false);
  ASSERT_EQ(SQLITE_OK, rc1);
  ASSERT_EQ(SQLITE_OK, rc2);
  for (int i = 0; i < 20; ++i) {
    sqlite3* writer = i % 2 == 0 ? a : b;
    sqlite3* reader = i % 2 == 0 ? b : a;
    ASSERT_EQ(SQLITE_OK,
              Exec(writer, "INSERT INTO logs(text) VALUES('from " + std::to_string(i) + "')"));
    // Each writer's insert is visible to the other connection at once: the count starts at 3 and
    // grows by one per round, so round i expects 4 + i.
    EXPECT_EQ(std::to_string(4 + i), Query(reader, "SELECT count(*) FROM logs"));
  }
  EXPECT_EQ(SQLITE_OK, Exec(a, "PRAGMA wal_checkpoint(TRUNCATE)"));
  EXPECT_EQ("23", Query(b, "SELECT count(*) FROM logs"));
  // A connection without the key cannot join while the log is in use.
  int rc = -1;
  // A keyless open while the other connections hold the encrypted log must fail, and must not
  // disturb them, as the insert after it shows.
  sqlite3* keyless = OpenDiary(path_, "", &rc, false);
  EXPECT_NE(SQLITE_OK, rc);
  sqlite3_close_v2(keyless);
  EXPECT_EQ(SQLITE_OK, Exec(a, "INSERT INTO logs(text) VALUES('after')"));
  EXPECT_EQ("24", Query(b, "SELECT count(*) FROM logs"));
  sqlite3_close_v2(a);
  sqlite3_close_v2(b);
}

TEST_F(CipherVfsTest, AFrameAnotherConnectionWroteAfterARestartOfTheLogDecodes) {
  MakeDiary(path_, kPassword, 3);
  int rc1 = -1, rc2 = -1;
  sqlite3* a = OpenDiary(path_, kPassword, &rc1, false);
  sqlite3* b = OpenDiary(path_, kPassword, &rc2, false);
  ASSERT_EQ(SQLITE_OK, rc1);
  ASSERT_EQ(SQLITE_OK, rc2);
  // a writes the first frame of the log (a page of "logs"); b empties the
  // log and writes a different page into that same first frame.
  ASSERT_EQ(SQLITE_OK,
            Exec(a, "PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO logs(text) VALUES('a')"));
  ASSERT_EQ(SQLITE_OK, Exec(b, "PRAGMA wal_checkpoint(TRUNCATE); UPDATE settings SET version = 2"));
  EXPECT_EQ("2", Query(a, "SELECT version FROM settings"));
  EXPECT_EQ("4", Query(a, "SELECT count(*) FROM logs"));
  sqlite3_close_v2(a);
  sqlite3_close_v2(b);
}

// Copies of a log that another connection holds open, as a crash leaves it.
class HotLogTest : public CipherVfsTest {
 protected:
  void SetUp() override {
    MakeDiary(path_, kPassword, 10);
    // The holder stays open until TearDown, so closing never checkpoints and the log keeps all six
    // transactions.
    holder_ = OpenDiary(path_, kPassword, nullptr, false);
    ASSERT_EQ(SQLITE_OK, Exec(holder_, "PRAGMA wal_autocheckpoint=0"));
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(SQLITE_OK, Exec(holder_, "INSERT INTO logs(text) VALUES('in the log " +
                                             std::to_string(i) + "')"));
    }
    // The last transaction spans several frames (overflow pages).
    ASSERT_EQ(SQLITE_OK, Exec(holder_, "INSERT INTO logs(text) VALUES(hex(randomblob(6000)))"));
    db_ = ReadFile(path_);
    wal_ = ReadFile(path_ + kCipherWal);
    // A 32-byte log header followed by at least five frames, each a 24-byte frame header plus a
    // 4096-byte page.
    ASSERT_GE(wal_.size(), 32u + 5 * (4096 + 24));
  }
  void TearDown() override { sqlite3_close_v2(holder_); }

  std::string Copy(const std::vector<uint8_t>& wal) {
    const std::string copy = folder_.File("copy.db");
    // Without the old shared-memory file the copy must rebuild its index from the log, as after a
    // crash.
    std::filesystem::remove(copy + "-shm");
    WriteFile(copy, db_);
    WriteFile(copy + kCipherWal, wal);
    return copy;
  }

  // The copy opens with the key, holds `rows` entries and is sound.
  static void ExpectOpensWithRows(const std::string& copy, const char* rows) {
    int rc = -1;
    sqlite3* db = OpenDiary(copy, kPassword, &rc, false);
    ASSERT_EQ(SQLITE_OK, rc);
    EXPECT_EQ(rows, Query(db, "SELECT count(*) FROM logs"));
    EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
    sqlite3_close_v2(db);
  }

  sqlite3* holder_ = nullptr;
  std::vector<uint8_t> db_;
  std::vector<uint8_t> wal_;
};

TEST_F(HotLogTest, RecoveryWithTheKeyKeepsEveryCommittedRow) {
  const std::string copy = Copy(wal_);
  // Ten rows from MakeDiary plus six committed inserts: 16.
  ExpectOpensWithRows(copy, "16");
}

TEST_F(HotLogTest, ConnectionsWithoutTheRightKeyNeverRecoverTheLog) {
  const std::string copy = Copy(wal_);
  for (const std::string& password : {std::string(), std::string("not the password")}) {
    int rc = -1;
    sqlite3* db = OpenDiary(copy, password, &rc, false);
    EXPECT_NE(SQLITE_OK, rc) << password;
    // Keep the failed connection open: it must not have marked the log empty.
    int rc2 = -1;
    sqlite3* right = OpenDiary(copy, kPassword, &rc2, false);
    ASSERT_EQ(SQLITE_OK, rc2);
    EXPECT_EQ("16", Query(right, "SELECT count(*) FROM logs")) << password;
    sqlite3_close_v2(right);
    sqlite3_close_v2(db);
  }
}

// Recovery ends the log at the first frame whose salt, checksum or tag
// fails, and keeps the transactions before it, as the engine does for a
// plain database: a frame that did not land whole before a cut (at
// synchronous NORMAL frames land in any order) is the end of the log.
TEST_F(HotLogTest, ADamagedFrameEndsTheLogThere) {
  constexpr size_t kFrame = 4096 + 24;
  const size_t frames = (wal_.size() - 32) / kFrame;
  auto frame_at = [](size_t i) { return 32 + i * kFrame; };
  // In each frame header, bytes 4 to 7 hold the database size after commit; it is nonzero only on
  // a commit frame.
  auto is_commit = [&](size_t i) { return LoadBe32(wal_.data() + frame_at(i) + 4) != 0; };
  ASSERT_TRUE(is_commit(frames - 1));
  ASSERT_FALSE(is_commit(frames - 2)) << "the last transaction spans several frames";
  size_t last_start = frames - 1;
  while (!is_commit(last_start - 1)) --last_start;

  struct Case {
    const char* what;
    size_t frame;
    size_t byte;  // within the frame; flipped unless `zero`
    bool zero;
    const char* count;
  } cases[] = {
      {"salt of the first frame", 0, 8, false, "10"},
      {"checksum of the first frame", 0, 19, false, "10"},
      {"page of the first frame", 0, 24 + 100, false, "10"},
      {"tag of the first frame", 0, kFrame - 1, false, "10"},
      {"first frame zeroed, later ones whole", 0, 0, true, "10"},
      {"second transaction's frame", 1, 24 + 100, false, "11"},
      {"salt, last transaction", last_start, 12, false, "15"},
      {"checksum, last transaction", last_start, 16, false, "15"},
      {"page, last transaction, its commit whole", last_start, 24 + 100, false, "15"},
      {"last transaction's first frame zeroed, its commit whole", last_start, 0, true, "15"},
      {"torn commit frame", frames - 1, 24 + 2000, false, "15"},
  };
  for (const Case& c : cases) {
    auto damaged = wal_;
    uint8_t* at = damaged.data() + frame_at(c.frame);
    if (c.zero) {
      std::memset(at, 0, kFrame);
    } else {
      at[c.byte] ^= 0x04;
    }
    SCOPED_TRACE(c.what);
    ExpectOpensWithRows(Copy(damaged), c.count);
  }
}

// Frames an unfinished transaction left beyond the end of the log carry
// the log's salt and valid tags, commit frames too, but do not chain to the
// log's checksums: the log ends there without an error. Here the last two
// transactions trade places, so neither chains to the one before it.
TEST_F(HotLogTest, TransactionsThatDoNotChainEndTheLogWithoutAnError) {
  constexpr size_t kFrame = 4096 + 24;
  const size_t frames = (wal_.size() - 32) / kFrame;
  std::vector<size_t> commits;
  for (size_t i = 0; i < frames; ++i) {
    if (LoadBe32(wal_.data() + 32 + i * kFrame + 4) != 0) commits.push_back(i);
  }
  ASSERT_GE(commits.size(), 3u);
  // The third commit from the end is the fourth insert's, so the fifth transaction starts after it
  // and the sixth after the next commit.
  const size_t fifth_start = commits[commits.size() - 3] + 1;
  const size_t sixth_start = commits[commits.size() - 2] + 1;
  auto swapped = wal_;
  auto frame_bytes = [&](size_t from, size_t to) {
    return std::vector<uint8_t>(wal_.begin() + 32 + from * kFrame, wal_.begin() + 32 + to * kFrame);
  };
  auto sixth = frame_bytes(sixth_start, frames);
  auto fifth = frame_bytes(fifth_start, sixth_start);
  // The sixth transaction's frames are moved to where the fifth began, and the fifth follows them.
  // Neither then chains to the fourth, so the log ends after four inserts: 10 + 4 = 14.
  std::copy(sixth.begin(), sixth.end(), swapped.begin() + 32 + fifth_start * kFrame);
  std::copy(fifth.begin(), fifth.end(),
            swapped.begin() + 32 + (fifth_start + sixth.size() / kFrame) * kFrame);
  const std::string copy = Copy(swapped);
  ExpectOpensWithRows(copy, "14");
}

// Page 1 as stored is ciphertext past the salt; where its bytes 16 and 17
// happen to spell a page size, an engine reading the header before the key
// would keep that size and read page 1 from the log in pieces. The diary
// still opens with every row.
TEST_F(HotLogTest, StoredHeaderThatLooksLikeAnotherPageSize) {
  bool page_one_in_log = false;
  for (size_t at = 32; at + 24 <= wal_.size(); at += 4096 + 24) {
    // Bytes 0 to 3 of a frame header hold its page number; page 1 must be in the log for the
    // page-size confusion to matter.
    page_one_in_log = page_one_in_log || LoadBe32(wal_.data() + at) == 1;
  }
  ASSERT_TRUE(page_one_in_log);
  auto cipher = pageCipherNew(reinterpret_cast<const uint8_t*>(kPassword.data()),
                              static_cast<int>(kPassword.size()));
  ASSERT_EQ(4096, pageCipherFindPageSize(*cipher, db_.data(), db_.size()));
  std::vector<uint8_t> clear(db_.begin(), db_.begin() + 4096);
  ASSERT_TRUE(pageCipherDecodePage(*cipher, clear.data(), 1));
  for (const int seeming : {1024, 65536}) {
    SCOPED_TRACE(seeming);
    auto stored = db_;
    int tries = 0;
    for (;; ++tries) {
      // Bounds the search, since only two bytes must match a chosen pair of values.
      ASSERT_LT(tries, 1 << 22);
      pageCipherEncodePage(*cipher, clear.data(), 1, stored.data());
      // The engine's header rule: 1024 needs byte 16 = 4 and byte 17 = 0, and 65536 needs byte 16
      // = 0 and byte 17 = 1, which gives 1 << 16.
      if ((stored[16] << 8 | stored[17] << 16) == seeming) break;
    }
    const std::string copy = folder_.File("copy.db");
    std::filesystem::remove(copy + "-shm");
    WriteFile(copy, stored);
    WriteFile(copy + kCipherWal, wal_);
    ExpectOpensWithRows(copy, "16");
  }
}

TEST_F(HotLogTest, TornLastFrameEndsTheLogThere) {
  // Cut the log inside its last frame: the last transaction is lost, as with
  // the plain engine, and everything before it stays.
  auto torn = wal_;
  // Removing 100 bytes cuts inside the last commit frame, so only the sixth insert is lost.
  torn.erase(torn.end() - 100, torn.end());
  const std::string copy = Copy(torn);
  ExpectOpensWithRows(copy, "15");
}

// A backup from a plain database would lower the reserve to 0: pages
// without room for nonce and tag are refused, in the log as in the file,
// and the diary keeps what it had.
TEST_F(CipherVfsTest, PagesWithoutRoomForNonceAndTagAreRefused) {
  for (const char* mode : {"WAL", "DELETE"}) {
    MakeDiary(path_, kPassword, 20);
    const std::string plain_path = folder_.File("plain.db");
    sqlite3* plain = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(plain_path.c_str(), &plain,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
    // The engine creates this plain source with a reserve of 0, so its pages have no room for a
    // nonce and tag.
    ASSERT_EQ(SQLITE_OK, Exec(plain,
                              "CREATE TABLE logs(id INTEGER PRIMARY KEY, text TEXT);"
                              "INSERT INTO logs(text) SELECT hex(randomblob(200)) FROM "
                              "(SELECT 1 UNION SELECT 2 UNION SELECT 3)"));
    sqlite3* db = OpenDiary(path_, kPassword, nullptr, false);
    ASSERT_EQ(SQLITE_OK, Exec(db, std::string("PRAGMA journal_mode=") + mode));
    sqlite3_backup* backup = sqlite3_backup_init(db, "main", plain, "main");
    ASSERT_NE(nullptr, backup);
    // The copy must stop before finishing; both after it and on reopen, the diary still holds its
    // 20 rows.
    EXPECT_NE(SQLITE_DONE, sqlite3_backup_step(backup, -1)) << mode;
    sqlite3_backup_finish(backup);
    EXPECT_EQ("20", Query(db, "SELECT count(*) FROM logs")) << mode;
    EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check")) << mode;
    sqlite3_close_v2(db);
    sqlite3_close_v2(plain);

    int rc = -1;
    db = OpenDiary(path_, kPassword, &rc, false);
    EXPECT_EQ(SQLITE_OK, rc) << mode;
    EXPECT_EQ("20", Query(db, "SELECT count(*) FROM logs")) << mode;
    sqlite3_close_v2(db);
    // Clears both the stock and the cipher's log names, so the next mode starts from a fresh
    // diary.
    for (const std::string& suffix : {std::string(), std::string("-wal"), std::string("-shm"),
                                      std::string("-journal"), kCipherWal, kCipherJournal}) {
      std::filesystem::remove(path_ + suffix);
      std::filesystem::remove(plain_path + suffix);
    }
  }
}

TEST_F(CipherVfsTest, AttachWithoutAKeyAttachesAPlainFile) {
  MakeDiary(path_, kPassword, 2);
  const std::string import_path = folder_.File("import.db");
  sqlite3* plain = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(import_path.c_str(), &plain,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
  ASSERT_EQ(SQLITE_OK, Exec(plain,
                            "CREATE TABLE import_logs(text TEXT);"
                            "INSERT INTO import_logs VALUES('imported 1'),('imported 2')"));
  sqlite3_close_v2(plain);

  sqlite3* db = OpenDiary(path_, kPassword, nullptr, false);
  // The attachment names no key, so it opens as a plain file beside the encrypted main schema.
  ASSERT_EQ(SQLITE_OK, Exec(db, "ATTACH DATABASE '" + import_path + "' AS import_db"));
  ASSERT_EQ(SQLITE_OK, Exec(db,
                            "BEGIN IMMEDIATE; INSERT INTO logs(text) SELECT text FROM "
                            "import_db.import_logs; COMMIT; DETACH DATABASE import_db"));
  EXPECT_EQ("4", Query(db, "SELECT count(*) FROM logs"));
  sqlite3_close_v2(db);
  // Reading through the keyed connection left the attached file in clear.
  EXPECT_TRUE(StartsWithSqliteMagic(ReadFile(import_path)));
}

TEST_F(CipherVfsTest, KeyParametersOfAUriFileName) {
  EXPECT_EQ(SQLITE_OK, RegisterCipherVfs());
  const std::string uri = "file:" + path_ + "?hexsalt=00112233445566778899aabbccddeeff";
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(uri.c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                                       kCipherVfsName));
  ASSERT_EQ(SQLITE_OK, sqlite3_key(db, kPassword.data(), static_cast<int>(kPassword.size())));
  ASSERT_EQ(SQLITE_OK, Exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)"));
  sqlite3_close_v2(db);
  const auto bytes = ReadFile(path_);
  // A hexsalt parameter fixes the stored salt: the file starts with the given first byte and ends
  // the 16 with the given last byte.
  EXPECT_EQ(0x00, bytes[0]);
  EXPECT_EQ(0xff, bytes[15]);

  const std::string bad = "file:" + path_ + "?salt=a&hexsalt=00";
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(bad.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                                       kCipherVfsName));
  // Giving both salt and hexsalt makes keying fail with misuse rather than pick one.
  EXPECT_EQ(SQLITE_MISUSE, sqlite3_key(db, "x", 1));
  sqlite3_close_v2(db);

  // A key in the name keys the file at open, with %20 decoded to a space, so no sqlite3_key call
  // precedes the query.
  const std::string keyed = "file:" + path_ + "?key=" + std::string("diary%20password");
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(keyed.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                                       kCipherVfsName));
  EXPECT_EQ("1", Query(db, "SELECT x FROM t"));
  sqlite3_close_v2(db);
}

}  // namespace
}  // namespace quorvane
