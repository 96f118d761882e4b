// No copy of a password or a derived key is handed back to the allocator
// unwiped: every block the program frees is searched for them.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/cipher/cipher_vfs.h"
#include "core/cipher/test_diary_util.h"
#include "core/cipher/test_openssl_oracle.h"

namespace {

constexpr size_t kProbeSize = 12;
std::atomic<bool> g_watching{false};
uint8_t g_probes[2][kProbeSize];
std::atomic<int> g_found{0};

void Inspect(void* p, size_t size) {
  if (p == nullptr || !g_watching.load()) return;
  for (const auto& probe : g_probes) {
    if (size >= kProbeSize && memmem(p, size, probe, kProbeSize) != nullptr) ++g_found;
  }
}

}  // namespace

// Plain malloc underneath, so that sized and unsized deletes can both be
// inspected (and the address sanitizer sees matching calls).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size) {
  if (void* p = operator new(size, std::nothrow)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
  if (p != nullptr) Inspect(p, malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t size) noexcept {
  Inspect(p, size);
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace quorvane {
namespace {

using namespace testing_diary;

// 40 bytes: long enough to live on the heap in any string.
const std::string kPassword = "a long diary password of forty bytes ...";

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(CipherKeyCopiesTest, FreedMemoryHoldsNoPasswordOrKey) {
  ASSERT_EQ(40u, kPassword.size());
  TempFolder folder;
  const std::string path = folder.File("diary.db");
  MakeDiary(path, kPassword, 5);
  const std::vector<uint8_t> file = ReadFile(path);
  uint8_t key[32];
  oracle::Pbkdf2(reinterpret_cast<const uint8_t*>(kPassword.data()), kPassword.size(), file.data(),
                 16, 12345, key, sizeof(key));
  std::memcpy(g_probes[0], kPassword.data() + 4, kProbeSize);
  std::memcpy(g_probes[1], key, kProbeSize);
  const std::string hex = Hex(kPassword);

  // Every text holding the password is made before watching and kept
  // until after.
  const std::string uri = "file:" + path + "?vfs=" + kCipherVfsName + "&";
  const std::vector<std::string> uris = {
      uri + "hexkey=" + hex, uri + "key=a%20long%20diary%20password%20of%20forty%20bytes%20..."};
  const std::vector<std::string> pragmas = {"PRAGMA hexkey='" + hex + "'",
                                            "PRAGMA key='" + kPassword + "'"};
  std::vector<std::string> leaks;

  g_watching = true;
  // The key parameter of a URI file name, in both forms.
  for (const std::string& name : uris) {
    const int before = g_found.load();
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK,
              sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr));
    EXPECT_EQ("5", Query(db, "SELECT count(*) FROM logs")) << name;
    sqlite3_close_v2(db);
    if (g_found.load() != before) leaks.push_back(name);
  }
  // The key pragmas.
  for (const std::string& pragma : pragmas) {
    const int before = g_found.load();
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, kCipherVfsName));
    EXPECT_EQ(SQLITE_OK, Exec(db, pragma)) << pragma;
    EXPECT_EQ("5", Query(db, "SELECT count(*) FROM logs")) << pragma;
    sqlite3_close_v2(db);
    if (g_found.load() != before) leaks.push_back(pragma);
  }
  // The entry points, and a re-key away from the key.
  const int before = g_found.load();
  int rc = -1;
  sqlite3* db = OpenDiary(path, kPassword, &rc, false);
  ASSERT_EQ(SQLITE_OK, rc);
  EXPECT_EQ(SQLITE_OK, sqlite3_rekey(db, "another one", 11));
  sqlite3_close_v2(db);
  if (g_found.load() != before) leaks.push_back("sqlite3_key, sqlite3_rekey");
  g_watching = false;
  for (const std::string& leak : leaks) ADD_FAILURE() << "unwiped copy after " << leak;
}

}  // namespace
}  // namespace quorvane
