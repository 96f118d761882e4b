// The stored format checked from outside: diaries the VFS writes are decoded
// page by page with OpenSSL alone, and diaries encoded with OpenSSL alone
// open through the VFS. Nothing of the cipher's own code decodes here.
#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/cipher/cipher_vfs.h"
#include "core/cipher/test_diary_util.h"
#include "core/cipher/test_openssl_oracle.h"

namespace quorvane {
namespace {

using namespace testing_diary;

const std::string kPassword = "format password";
const uint8_t kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                            'o', 'r', 'm', 'a', 't', ' ', '3', 0};

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// ChaCha20 whose 32-bit block counter wraps to 0 without touching the nonce
// (OpenSSL would carry into the nonce, so the stream is split at the wrap).
void Keystream(uint8_t* data, size_t n, const uint8_t* key, const uint8_t* nonce,
               uint32_t counter) {
  const uint64_t before_wrap = (uint64_t{1} << 32) - counter;
  const size_t first = static_cast<size_t>(std::min<uint64_t>(n, before_wrap * 64));
  oracle::ChaCha20Xor(data, first, key, nonce, counter);
  if (first < n) oracle::ChaCha20Xor(data + first, n - first, key, nonce, 0);
}

struct Layout {
  int skip = 0;  // clear bytes at the start of page 1
};

// One-time block of page n: Poly1305 key, then payload key.
void OneTimeBlock(const uint8_t* key, const uint8_t* nonce, uint32_t n, uint8_t block[64]) {
  std::memset(block, 0, 64);
  Keystream(block, 64, key, nonce, Le32(nonce + 12) ^ n);
}

// Checks the tag of stored page n and decodes it in place; the engine sees
// its own header on page 1 and zeros in the reserved bytes.
bool OracleDecode(const uint8_t* key, uint8_t* page, size_t size, uint32_t n, Layout layout = {}) {
  const uint8_t* nonce = page + size - 32;
  uint8_t block[64];
  OneTimeBlock(key, nonce, n, block);
  uint8_t tag[16];
  oracle::Poly1305(page, size - 16, block, tag);
  if (std::memcmp(tag, page + size - 16, 16) != 0) return false;
  const size_t start = n == 1 ? static_cast<size_t>(layout.skip) : 0;
  if (start < size - 32) {
    Keystream(page + start, size - 32 - start, block + 32, nonce, (Le32(nonce + 12) ^ n) + 1);
  }
  if (n == 1) std::memcpy(page, kMagic, 16);
  std::memset(page + size - 32, 0, 32);
  return true;
}

// Encodes clear page n in place with a fresh nonce; page 1 carries `header`.
void OracleEncode(const uint8_t* key, uint8_t* page, size_t size, uint32_t n,
                  const uint8_t header[16], Layout layout = {}) {
  uint8_t* nonce = page + size - 32;
  ASSERT_EQ(1, RAND_bytes(nonce, 16));
  uint8_t block[64];
  OneTimeBlock(key, nonce, n, block);
  const size_t start = n == 1 ? static_cast<size_t>(layout.skip) : 0;
  if (start < size - 32) {
    Keystream(page + start, size - 32 - start, block + 32, nonce, (Le32(nonce + 12) ^ n) + 1);
  }
  if (n == 1) std::memcpy(page, header, 16);
  oracle::Poly1305(page, size - 16, block, page + size - 16);
}

std::vector<uint8_t> DeriveKey(const std::string& password, const uint8_t* salt) {
  std::vector<uint8_t> key(32);
  oracle::Pbkdf2(reinterpret_cast<const uint8_t*>(password.data()), password.size(), salt, 16,
                 12345, key.data(), key.size());
  return key;
}

class CipherFormatTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

// Rows spread over leaf, interior and overflow pages.
const char kFill[] =
    "CREATE TABLE logs(id INTEGER PRIMARY KEY, text TEXT); CREATE INDEX logs_text ON logs(text);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) "
    "INSERT INTO logs SELECT i, 'line ' || i || ' ' || hex(randomblob(40 + (i % 7) * 300)) FROM n;";

TEST_F(CipherFormatTest, DiaryTheVfsWroteDecodesPageByPageWithOpenSslAlone) {
  for (int page_size : {512, 4096, 65536}) {
    SCOPED_TRACE(page_size);
    const std::string path = folder_.File("diary" + std::to_string(page_size) + ".db");
    sqlite3* db = OpenDiary(path, kPassword);
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(SQLITE_OK, Exec(db, "PRAGMA page_size=" + std::to_string(page_size) +
                                      "; PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;" +
                                      kFill + "PRAGMA wal_checkpoint(TRUNCATE);"));
    // These stay in the log, which is copied while the connection holds it.
    ASSERT_EQ(SQLITE_OK, Exec(db,
                              "UPDATE logs SET text = 'changed ' || id WHERE id % 3 = 0;"
                              "DELETE FROM logs WHERE id % 10 = 0;"
                              "INSERT INTO logs(text) VALUES ('only in the log');"));
    const std::string expected = Query(db, "SELECT group_concat(id || ':' || text, '|') FROM logs");
    std::vector<uint8_t> file = ReadFile(path);
    std::vector<uint8_t> wal = ReadFile(path + kCipherWal);
    sqlite3_close_v2(db);

    const size_t size = static_cast<size_t>(page_size);
    ASSERT_GE(file.size(), 2 * size);
    ASSERT_EQ(0u, file.size() % size);
    const std::vector<uint8_t> key = DeriveKey(kPassword, file.data());
    // Only the right page size authenticates page 1.
    for (size_t trial = 512; trial <= 65536 && trial <= file.size(); trial *= 2) {
      std::vector<uint8_t> page(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(trial));
      EXPECT_EQ(trial == size, OracleDecode(key.data(), page.data(), trial, 1)) << trial;
    }
    for (size_t n = 1; n <= file.size() / size; ++n) {
      ASSERT_TRUE(
          OracleDecode(key.data(), file.data() + (n - 1) * size, size, static_cast<uint32_t>(n)))
          << "page " << n;
    }
    EXPECT_EQ(page_size == 65536 ? 1u : size, uint32_t{file[16]} << 8 | file[17]);
    EXPECT_EQ(32, file[20]) << "reserved bytes";

    ASSERT_GT(wal.size(), 32u);
    ASSERT_EQ(size, Be32(wal.data() + 8));
    const size_t frame = size + 24;
    ASSERT_EQ(0u, (wal.size() - 32) % frame);
    for (size_t at = 32; at + frame <= wal.size(); at += frame) {
      const uint32_t n = Be32(wal.data() + at);
      ASSERT_TRUE(OracleDecode(key.data(), wal.data() + at + 24, size, n)) << "frame at " << at;
    }

    // The decoded file and log are an ordinary database: the stock engine
    // recovers the log (its checksums cover the clear pages) and finds
    // every row.
    const std::string clear = folder_.File("clear" + std::to_string(page_size) + ".db");
    WriteFile(clear, file);
    WriteFile(clear + "-wal", wal);  // decoded: a plain database's log
    sqlite3* plain = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(clear.c_str(), &plain, SQLITE_OPEN_READWRITE, nullptr));
    EXPECT_EQ("ok", Query(plain, "PRAGMA integrity_check"));
    EXPECT_EQ(expected, Query(plain, "SELECT group_concat(id || ':' || text, '|') FROM logs"));
    EXPECT_EQ("only in the log", Query(plain, "SELECT text FROM logs ORDER BY id DESC LIMIT 1"));
    sqlite3_close_v2(plain);
  }
}

struct EncodeCase {
  int page_size;
  const char* uri_params;  // extra URI parameters of the reading connection
  bool kdf_none;
  Layout layout;
};

TEST_F(CipherFormatTest, DiaryEncodedWithOpenSslAloneOpensThroughTheVfs) {
  const std::string raw_key(32, '\x5a');
  for (const EncodeCase& c : {EncodeCase{4096, "", false, {}}, EncodeCase{65536, "", false, {}},
                              EncodeCase{1024, "&kdf=none&skip=24", true, {24}}}) {
    SCOPED_TRACE(c.page_size);
    // A plain database with 32 reserved bytes per page, built by the stock engine.
    const std::string path = folder_.File("oracle" + std::to_string(c.page_size) + ".db");
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
    int reserve = 32;
    ASSERT_EQ(SQLITE_OK, sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve));
    ASSERT_EQ(SQLITE_OK, Exec(db, "PRAGMA page_size=" + std::to_string(c.page_size) + ";" + kFill));
    const std::string expected = Query(db, "SELECT group_concat(id || ':' || text, '|') FROM logs");
    sqlite3_close_v2(db);

    std::vector<uint8_t> file = ReadFile(path);
    const size_t size = static_cast<size_t>(c.page_size);
    ASSERT_EQ(32, file[20]);
    uint8_t salt[16];
    ASSERT_EQ(1, RAND_bytes(salt, sizeof(salt)));
    const std::vector<uint8_t> key = c.kdf_none
                                         ? std::vector<uint8_t>(raw_key.begin(), raw_key.end())
                                         : DeriveKey(kPassword, salt);
    for (size_t n = 1; n <= file.size() / size; ++n) {
      OracleEncode(key.data(), file.data() + (n - 1) * size, size, static_cast<uint32_t>(n), salt,
                   c.layout);
    }
    WriteFile(path, file);

    ASSERT_EQ(SQLITE_OK, RegisterCipherVfs());
    const std::string uri = "file:" + path + "?vfs=" + kCipherVfsName + c.uri_params;
    ASSERT_EQ(SQLITE_OK,
              sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr));
    const std::string& password = c.kdf_none ? raw_key : kPassword;
    ASSERT_EQ(SQLITE_OK, sqlite3_key(db, password.data(), static_cast<int>(password.size())));
    EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
    EXPECT_EQ(expected, Query(db, "SELECT group_concat(id || ':' || text, '|') FROM logs"));
    sqlite3_close_v2(db);
    EXPECT_EQ(0, std::memcmp(ReadFile(path).data(), salt, 16)) << "the header stays";
  }
}

}  // namespace
}  // namespace quorvane
