// Test helpers for diaries that hold stored files: a real diary file (plain
// or encrypted) opened in an AppCore, files rows written as the entry writer
// writes them (ZEROBLOB of the size, then the bytes through the blob
// interface), and OpenSSL's MD5 as an outside view of the bytes.
#ifndef VELMORA_CORE_TESTING_STORED_FILES_DIARY_H_
#define VELMORA_CORE_TESTING_STORED_FILES_DIARY_H_

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "common/cipher_text.h"
#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace testing {

// 32 lowercase hexadecimal digits, computed by OpenSSL.
inline std::string OpenSslMd5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    return "<EVP_Digest failed>";
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// Reproducible bytes of every value.
inline std::string PatternBytes(std::size_t size, unsigned seed = 7) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// A diary created in `folder` and open in `core`; an empty password makes a
// plain file.
class StoredFilesDiary {
 public:
  StoredFilesDiary(AppCore& core, const ScopedTempDir& folder, std::u16string_view password,
                   std::string_view name = "diary.db")
      : core_(core), file_(folder / name), path_(Utf8ToWide(file_)) {
    created_ = SQLCreate(core_, path_, EncodeBase64W(password), DiarySchemaStatements(), true, 1000);
  }

  bool created() const { return created_; }
  const std::u16string& path() const { return path_; }
  const std::string& file() const { return file_; }

  // Adds a files row holding `bytes`; its size column says `size_column`
  // when given (a row whose stored size disagrees with its blob).
  bool StoreFile(const std::string& guid, const std::string& type, std::string_view bytes,
                 std::optional<std::int64_t> size_column = std::nullopt) {
    sqlite3* db = core_.GetDatabase(path_);
    if (db == nullptr) return false;
    core_.LockDatabase();
    bool ok = false;
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO files(guid, type, size, hash, referred, blob) "
                           "VALUES(?, ?, ?, ?, 1, ZEROBLOB(?));",
                           -1, &insert, nullptr) == SQLITE_OK) {
      const auto size = static_cast<std::int64_t>(bytes.size());
      const std::string hash = OpenSslMd5Hex(bytes);
      sqlite3_bind_text(insert, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, type.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 3, size_column.value_or(size));
      sqlite3_bind_text(insert, 4, hash.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 5, size);
      ok = sqlite3_step(insert) == SQLITE_DONE;
    }
    sqlite3_finalize(insert);
    if (ok && !bytes.empty()) {
      sqlite3_blob* blob = nullptr;
      ok = sqlite3_blob_open(db, "main", "files", "blob", sqlite3_last_insert_rowid(db), 1,
                             &blob) == SQLITE_OK &&
           sqlite3_blob_write(blob, bytes.data(), static_cast<int>(bytes.size()), 0) == SQLITE_OK;
      sqlite3_blob_close(blob);
    }
    core_.UnlockDatabase();
    return ok;
  }

  // Runs one statement of the test's own on the open connection.
  bool Exec(const std::string& sql) {
    sqlite3* db = core_.GetDatabase(path_);
    if (db == nullptr) return false;
    core_.LockDatabase();
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    core_.UnlockDatabase();
    return ok;
  }

 private:
  AppCore& core_;
  std::string file_;
  std::u16string path_;
  bool created_ = false;
};

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_CORE_TESTING_STORED_FILES_DIARY_H_
