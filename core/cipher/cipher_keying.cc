// Keying a database file: the checks against page 1 and the entry points.
#include <cstring>
#include <string>
#include <vector>

#include "core/cipher/cipher_file.h"
#include "core/cipher/cipher_vfs.h"
#include "core/cipher/crypto_bytes.h"
#include "core/cipher/sqlite_api.h"

namespace quorvane {
namespace cipher_internal {

int InstallCipher(CipherFile* f, std::unique_ptr<PageCipher> cipher, bool* empty) {
  MainState* m = f->main;
  PageOne page = PageOneFor(f, *cipher);
  if (empty != nullptr) *empty = page.state == PageOne::kEmpty;
  switch (page.state) {
    case PageOne::kEmpty:
      if (!cipher->key_derived()) pageCipherDeriveKey(cipher.get());
      // The first page the engine writes fixes the size.
      if ((cipher->flags & kCipherPageSizeGiven) == 0) cipher->page_size = 0;
      m->SetKeyed(std::move(cipher));
      return kCipherOk;
    case PageOne::kRefused:
      m->SetPlain();
      return kCipherAuth;
    case PageOne::kFound:
      break;
  }
  pageCipherDecodePage(*cipher, page.stored.data(), 1);
  const int rc = pageCipherCheckPage1(page.stored.data(), cipher->page_size);
  WipeBytes(page.stored.data(), page.stored.size());
  m->SetKeyed(std::move(cipher));
  return rc;
}

// The schema with exactly this name, else schema 0 ("main").
const char* SchemaName(sqlite3* db, const char* schema) {
  if (schema != nullptr) {
    for (int i = 0;; ++i) {
      const char* name = sqlite3_db_name(db, i);
      if (name == nullptr) break;
      if (std::strcmp(name, schema) == 0) return name;
    }
  }
  return "main";
}

int ExecOnSchema(sqlite3* db, const char* format, const char* schema) {
  char* sql = sqlite3_mprintf(format, schema);
  if (sql == nullptr) return SQLITE_NOMEM;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_free(sql);
  return rc;
}

// Drops cached pages and makes the engine read page 1 (running any journal
// rollback or log recovery) with the key now installed.
int EngineReadsPage1(sqlite3* db, const char* schema) {
  sqlite3_db_release_memory(db);
  return ExecOnSchema(db, "PRAGMA \"%w\".schema_version", schema);
}

namespace {

// The key bytes of a "key" (text) or "hexkey" (hexadecimal) value.
bool KeyBytes(const char* text, const char* hex, std::string* key) {
  key->clear();
  if (text != nullptr) {
    *key = text;
    return true;
  }
  const size_t n = std::strlen(hex);
  if (n % 2 != 0) return false;
  key->reserve(n / 2);  // growing would free partial copies unwiped
  auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  for (size_t i = 0; i < n; i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    key->push_back(static_cast<char>(hi << 4 | lo));
  }
  return true;
}

// Keys the main file with `key` and the URI parameters of its name.
int KeyFile(CipherFile* f, const std::string& key) {
  auto cipher =
      pageCipherNew(reinterpret_cast<const uint8_t*>(key.data()), static_cast<int>(key.size()));
  const char* name = f->name;
  int rc = pageCipherParseUri(cipher.get(),
                              [name](const char* p) { return sqlite3_uri_parameter(name, p); });
  if (rc != SQLITE_OK) return rc;
  if (cipher->flags & kCipherSaltGiven) pageCipherDeriveKey(cipher.get());
  return InstallCipher(f, std::move(cipher));
}

}  // namespace

// "key" or "hexkey" of a URI file name keys the file as it opens.
int KeyFromUri(CipherFile* f) {
  const char* text = sqlite3_uri_parameter(f->name, "key");
  const char* hex = sqlite3_uri_parameter(f->name, "hexkey");
  if (text == nullptr && hex == nullptr) return SQLITE_OK;
  if (text != nullptr && hex != nullptr) return SQLITE_MISUSE;
  std::string key;
  int rc = KeyBytes(text, hex, &key) ? SQLITE_OK : SQLITE_MISUSE;
  if (rc == SQLITE_OK && !key.empty()) {
    rc = KeyFile(f, key);
    if (rc == kCipherNotADatabase) rc = SQLITE_OK;  // the engine reports it on first read
  }
  WipeBytes(key.data(), key.size());
  return rc;
}

// "PRAGMA key", "hexkey" and "textkey" key an existing file before its first
// read (mostly typed in the sqlite3 shell). A new file takes its key from
// the file name instead, which lets the engine reserve room for nonce and
// tag; re-keying runs whole transactions, which a pragma being compiled
// cannot, so the re-key pragmas only say where to go.
int KeyPragma(CipherFile* f, char** args) {
  const char* pragma = args[1];
  const char* value = args[2];
  const bool hex = sqlite3_stricmp(pragma, "hexkey") == 0;
  if (hex || sqlite3_stricmp(pragma, "key") == 0 || sqlite3_stricmp(pragma, "textkey") == 0) {
    if (value == nullptr) return SQLITE_NOTFOUND;
    std::string key;
    if (!KeyBytes(hex ? nullptr : value, hex ? value : nullptr, &key)) {
      args[0] = sqlite3_mprintf("%s: not hexadecimal bytes", pragma);
      return SQLITE_ERROR;
    }
    int rc = SQLITE_OK;
    if (key.empty()) {
      f->main->SetPlain();
    } else if (RealSize(f) == 0) {
      args[0] = sqlite3_mprintf(
          "a new encrypted file takes its key in its name: "
          "file:NAME?vfs=%s&key=...",
          kCipherVfsName);
      rc = SQLITE_ERROR;
    } else {
      rc = KeyFile(f, key);
      if (rc == kCipherAuth) args[0] = sqlite3_mprintf("wrong key, or not an encrypted diary");
      if (rc == kCipherNotADatabase) rc = SQLITE_OK;  // the engine reports it on first read
    }
    WipeBytes(key.data(), key.size());
    // The engine answers a pragma the VFS handled with one row whose column
    // name and value are this text; without one both are null, which some
    // callers (Python's sqlite3) take for a failure.
    if (rc == SQLITE_OK) args[0] = sqlite3_mprintf("ok");
    return rc;
  }
  if (sqlite3_stricmp(pragma, "rekey") == 0 || sqlite3_stricmp(pragma, "hexrekey") == 0 ||
      sqlite3_stricmp(pragma, "textrekey") == 0) {
    args[0] =
        sqlite3_mprintf("%s is not available as a pragma; re-key through the program", pragma);
    return SQLITE_ERROR;
  }
  return SQLITE_NOTFOUND;
}

}  // namespace cipher_internal

namespace {

using cipher_internal::CipherFile;
using cipher_internal::EngineReadsPage1;
using cipher_internal::SchemaName;

int KeyLocked(sqlite3* db, const char* schema, const void* key, int count) {
  CipherFile* f = cipher_internal::MainFileOf(db, schema);
  if (f == nullptr) return SQLITE_OK;  // in memory or temporary: nothing stored to encrypt
  if (count < 0) return SQLITE_MISUSE;
  if (count == 0) {
    f->main->SetPlain();
    return EngineReadsPage1(db, schema);
  }
  if (key == nullptr) return SQLITE_NOMEM;
  auto cipher = pageCipherNew(static_cast<const uint8_t*>(key), count);
  const char* name = f->name;
  int rc = pageCipherParseUri(cipher.get(),
                              [name](const char* p) { return sqlite3_uri_parameter(name, p); });
  if (rc != SQLITE_OK) return rc;
  if (cipher->flags & kCipherSaltGiven) pageCipherDeriveKey(cipher.get());
  bool empty = false;
  rc = cipher_internal::InstallCipher(f, std::move(cipher), &empty);
  if (rc != kCipherOk) return rc;
  if (empty) {
    // A new file, or one a journal will empty: its first page leaves room
    // for nonce and tag.
    int reserve = kPageReserve;
    rc = sqlite3_file_control(db, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    if (rc != SQLITE_OK || cipher_internal::RealSize(f) == 0) return rc;
  }
  rc = EngineReadsPage1(db, schema);
  if (rc != SQLITE_OK) {
    const int error = f->main->reader != nullptr ? f->main->reader->error : 0;
    f->main->SetPlain();
    return error == kCipherAuth ? kCipherAuth : rc;
  }
  return SQLITE_OK;
}

}  // namespace

int sqlite3_key(sqlite3* db, const void* key, int count) {
  return sqlite3_key_v2(db, "main", key, count);
}

int sqlite3_key_v2(sqlite3* db, const char* schema, const void* key, int count) {
  if (db == nullptr) return SQLITE_MISUSE;
  sqlite3_mutex_enter(sqlite3_db_mutex(db));
  const int rc = KeyLocked(db, SchemaName(db, schema), key, count);
  sqlite3_mutex_leave(sqlite3_db_mutex(db));
  return rc;
}

}  // namespace quorvane
