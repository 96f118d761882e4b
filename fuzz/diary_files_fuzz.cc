// Opening a diary whose file, -cipherwal and -cipherjournal come from the
// input, through the cipher VFS: the key check on page 1, the WAL's
// recovery and the journal's playback, then reads of every table and a
// write. Whatever the bytes, every call ends in an error or in data that
// authenticated; nothing reads or writes outside its buffers.
//
// Input: the three files in that order, each but the last preceded by its
// length as two bytes, high byte first; an empty part leaves that file out.
// The key is fixed and taken as it is (kdf=none), so that an input costs no
// key derivation; the derivation itself is tested against OpenSSL.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cipher/cipher_vfs.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr char kHexKey[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

// A folder of this process's own for the three files, removed at exit.
const std::string& Folder() {
  static const quorvane::fuzz::ScratchFolder folder;
  static const std::string path = folder.path().string();
  return path;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  unlink(path.c_str());
  if (bytes.empty()) return;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

// The next part: two length bytes, then that many bytes (the rest for the
// last part).
std::string_view TakePart(std::string_view& input, bool last) {
  if (last) return std::exchange(input, std::string_view());
  if (input.size() < 2) return std::exchange(input, std::string_view());
  const std::size_t length =
      static_cast<unsigned char>(input[0]) << 8 | static_cast<unsigned char>(input[1]);
  input.remove_prefix(2);
  const std::string_view part = input.substr(0, length);
  input.remove_prefix(part.size());
  return part;
}

// Runs `sql`, stepping every row; the rows' values are read.
void Run(sqlite3* db, const std::string& sql, std::vector<std::string>* first_column = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return;
  for (int rows = 0; rows < 200 && sqlite3_step(stmt) == SQLITE_ROW; ++rows) {
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const void* blob = sqlite3_column_blob(stmt, i);
      const int size = sqlite3_column_bytes(stmt, i);
      if (size > 0 && blob == nullptr) std::abort();
    }
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (first_column != nullptr && text != nullptr) {
      first_column->emplace_back(reinterpret_cast<const char*>(text));
    }
  }
  sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  static const bool registered = RegisterCipherVfs() == SQLITE_OK;
  if (!registered) std::abort();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string path = Folder() + "/diary.db";
  WriteFile(path, TakePart(input, false));
  WriteFile(path + "-cipherwal", TakePart(input, false));
  WriteFile(path + "-cipherjournal", TakePart(input, true));
  unlink((path + "-shm").c_str());

  const std::string uri =
      "file:" + path + "?vfs=" + kCipherVfsName + "&hexkey=" + kHexKey + "&kdf=none";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) ==
      SQLITE_OK) {
    Run(db, "PRAGMA integrity_check");
    std::vector<std::string> tables;
    Run(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", &tables);
    for (const std::string& table : tables) {
      char* sql = sqlite3_mprintf("SELECT * FROM \"%w\"", table.c_str());
      Run(db, sql);
      sqlite3_free(sql);
    }
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS fuzz(x); INSERT INTO fuzz VALUES(randomblob(600))",
                 nullptr, nullptr, nullptr);
    Run(db, "PRAGMA wal_checkpoint");
  }
  sqlite3_close_v2(db);
  for (const char* suffix : {"", "-cipherwal", "-cipherjournal", "-shm", "-wal", "-journal"}) {
    unlink((path + suffix).c_str());
  }
  return 0;
}
