// An encrypted diary against a plain database in the same run: inserts,
// and reads that decode pages (the diary is several times the engine's page
// cache, so reads go through the file, which the operating system keeps
// cached); key derivation excluded.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/temp_folder.h"
#include "core/cipher/cipher_vfs.h"

namespace {

constexpr int kRows = 20000;      // about 1,800 pages of 4 KiB
constexpr int kCachePages = 200;  // the engine's page cache during the reads

struct Diary {
  ~Diary() {
    if (db != nullptr) sqlite3_close(db);
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  std::string folder;
  sqlite3* db = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

// One database per kind and use (the inserts grow theirs), made once and
// kept open.
sqlite3* Open(bool encrypted, bool for_inserts = false) {
  static Diary diaries[4];
  Diary& d = diaries[(encrypted ? 1 : 0) + (for_inserts ? 2 : 0)];
  if (d.db != nullptr) return d.db;
  d.folder = quorvane::bench::TempFolder();
  const std::string path = d.folder + "diary.db";
  quorvane::RegisterCipherVfs();
  sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                  encrypted ? quorvane::kCipherVfsName : nullptr);
  if (encrypted) quorvane::sqlite3_key(d.db, "bench password", 14);
  Exec(d.db,
       "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
       "CREATE TABLE logs(id INTEGER PRIMARY KEY, date TEXT, text TEXT)");
  Exec(d.db,
       "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
       "INSERT INTO logs SELECT i, date('2020-01-01', '+' || (i % 3000) || ' days'), "
       "'entry ' || i || ' ' || hex(randomblob(150)) FROM n; COMMIT;"
       "PRAGMA wal_checkpoint(TRUNCATE)");
  return d.db;
}

void Insert(benchmark::State& state, bool encrypted) {
  sqlite3* db = Open(encrypted, true);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO logs(date, text) VALUES('2024-05-05', hex(randomblob(150)))",
                     -1, &stmt, nullptr);
  for (auto _ : state) {
    Exec(db, "BEGIN");
    for (int i = 0; i < state.range(0); ++i) {
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
    Exec(db, "COMMIT");
  }
  sqlite3_finalize(stmt);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Random rows by key: most land on pages outside the engine's cache.
void PointRead(benchmark::State& state, bool encrypted) {
  sqlite3* db = Open(encrypted);
  Exec(db, ("PRAGMA cache_size=" + std::to_string(kCachePages)).c_str());
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT text FROM logs WHERE id = ?", -1, &stmt, nullptr);
  uint32_t x = 12345;
  for (auto _ : state) {
    x = x * 1103515245u + 12345u;
    sqlite3_bind_int(stmt, 1, static_cast<int>(x % kRows) + 1);
    if (sqlite3_step(stmt) != SQLITE_ROW) state.SkipWithError("no row");
    benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, 0));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}

// Every page in order: the cache holds a fraction of them, so each scan
// reads (and decodes) the whole file again.
void FullScan(benchmark::State& state, bool encrypted) {
  sqlite3* db = Open(encrypted);
  Exec(db, ("PRAGMA cache_size=" + std::to_string(kCachePages)).c_str());
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT sum(length(text)) FROM logs", -1, &stmt, nullptr);
  for (auto _ : state) {
    sqlite3_step(stmt);
    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}

void InsertVelmora(benchmark::State& s) { Insert(s, true); }
void InsertPlain(benchmark::State& s) { Insert(s, false); }
void PointReadVelmora(benchmark::State& s) { PointRead(s, true); }
void PointReadPlain(benchmark::State& s) { PointRead(s, false); }
void FullScanVelmora(benchmark::State& s) { FullScan(s, true); }
void FullScanPlain(benchmark::State& s) { FullScan(s, false); }

}  // namespace

BENCHMARK(InsertVelmora)->Name("insert_batch/velmora")->Arg(1)->Arg(100);
BENCHMARK(InsertPlain)->Name("insert_batch/plain")->Arg(1)->Arg(100);
BENCHMARK(PointReadVelmora)->Name("point_read_decoding/velmora");
BENCHMARK(PointReadPlain)->Name("point_read_decoding/plain");
BENCHMARK(FullScanVelmora)->Name("full_scan_decoding/velmora")->Unit(benchmark::kMillisecond);
BENCHMARK(FullScanPlain)->Name("full_scan_decoding/plain")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
