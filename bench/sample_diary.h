// A deterministic diary for the benchmarks: one entry a day for twenty years,
// each of about 1 KB of mixed Japanese and English text from SampleText,
// written into a real diary file (plain or encrypted) open in an AppCore.
#ifndef VELMORA_BENCH_SAMPLE_DIARY_H_
#define VELMORA_BENCH_SAMPLE_DIARY_H_

#include <sqlite3.h>
#include <stdio.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/sample_text.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/sql_write.h"

namespace quorvane::bench {

struct SampleEntry {
  std::string date;  // "%Y-%m-%d %H:%M:%S"
  std::string guid;
  std::string text;
  std::string html;
};

// Entries of `years` years from 2005-01-01, one a day at a time of day of
// its own; the same for the same seed.
inline std::vector<SampleEntry> SampleDiaryEntries(int years = 20, std::uint64_t seed = 1,
                                                   std::size_t text_bytes = 1000) {
  using namespace std::chrono;
  SampleText generator(seed);
  std::vector<SampleEntry> entries;
  const sys_days first = year{2005} / January / 1;
  const sys_days end = year{2005 + years} / January / 1;
  for (sys_days day = first; day < end; day += days{1}) {
    const year_month_day ymd(day);
    const std::uint64_t minutes = generator.Next() % (24 * 60);
    char date[32];
    snprintf(date, sizeof date, "%04d-%02u-%02u %02u:%02u:00", static_cast<int>(ymd.year()),
             static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
             static_cast<unsigned>(minutes / 60), static_cast<unsigned>(minutes % 60));
    char guid[40];
    snprintf(guid, sizeof guid, "%08llx-0000-4000-8000-%012llx",
             static_cast<unsigned long long>(entries.size()),
             static_cast<unsigned long long>(generator.Next() & 0xFFFFFFFFFFFFULL));
    SampleEntry entry{date, guid, generator.Text(text_bytes), {}};
    entry.html = "<p>" + entry.text + "</p>";
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The tables of a diary as the page creates them.
inline std::vector<SqlStatementObject> SampleDiarySchema() {
  return {
      {"CREATE TABLE logs(date TEXT, modified TEXT, guid TEXT, user TEXT, import JSON, "
       "color TEXT, html TEXT, text TEXT, svg TEXT, image TEXT, image_count INTEGER, "
       "attach TEXT, attach_count INTEGER, property JSON);",
       {}},
      {"CREATE TABLE files(guid TEXT, type TEXT, size INTEGER, hash TEXT, referred INTEGER, "
       "blob BLOB);",
       {}},
      {"CREATE TABLE settings(version TEXT, settings_json TEXT);", {}},
  };
}

// Creates the diary at `path` (cipher text empty: plain), leaves it open in
// `core` and writes the entries under `user` in one transaction.
inline bool CreateSampleDiary(AppCore& core, const std::u16string& path,
                              const std::u16string& cipher_text,
                              const std::vector<SampleEntry>& entries, const std::string& user) {
  if (!SQLCreate(core, path, cipher_text, SampleDiarySchema(), true, 1000)) return false;
  sqlite3* db = core.GetDatabase(path);
  if (db == nullptr) return false;
  DatabaseLock lock(core);
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT INTO logs(date, modified, guid, user, color, html, text, "
                                "image, image_count, attach, attach_count, property) "
                                "VALUES(?1, ?1, ?2, ?3, '#808080', ?4, ?5, '[]', 0, '[]', 0, '[]')",
                                -1, &insert, nullptr) == SQLITE_OK;
  for (std::size_t i = 0; ok && i < entries.size(); ++i) {
    const SampleEntry& entry = entries[i];
    sqlite3_bind_text(insert, 1, entry.date.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, entry.guid.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, user.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, entry.html.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 5, entry.text.c_str(), -1, SQLITE_STATIC);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK &&
         ok;
}

}  // namespace quorvane::bench

#endif  // VELMORA_BENCH_SAMPLE_DIARY_H_
