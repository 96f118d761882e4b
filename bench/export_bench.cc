// The one-file JSON export with its attachments, from an encrypted diary,
// against the least any export must do in the same run: the same rows and
// blobs read through SQLite and written out with write(2). Two diary sizes
// four times apart; the peak resident memory of each export (VmHWM after
// resetting it through /proc/self/clear_refs) is reported as a counter and
// should not grow with the diary.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "bench/sample_text.h"
#include "bench/temp_folder.h"
#include "common/cipher_text.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/task_result.h"
#include "export/export_task_kinds.h"

namespace {

using quorvane::AppCore;

// Entries whose index is a multiple of this get an attachment, so 1000 entries carry 100 blobs and
// 4000 entries carry 400.
constexpr int kEntriesPerFile = 10;  // every tenth entry has an attachment
// 49,152 bytes per attachment, so about 4,800 KiB of blobs at 1000 entries and 19,200 KiB at 4000.
constexpr int kAttachmentBytes = 48 << 10;

// One encrypted diary of `entries` entries, made once per size.
struct Diary {
  // Errors go into an error_code, so removing the folder cannot throw while the static map is
  // being torn down at exit.
  ~Diary() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  std::string folder;
  std::u16string path;
  AppCore core;
};

// Builds each diary size once and keeps it for the whole process in a static map, so both
// benchmarks with the same argument read the same file. The build runs before the timed loop.
Diary& DiaryOf(int entries) {
  static std::map<int, std::unique_ptr<Diary>> diaries;
  // operator[] inserts an empty slot on first use; a non-null slot means this size is already
  // built.
  std::unique_ptr<Diary>& slot = diaries[entries];
  if (slot) return *slot;
  slot = std::make_unique<Diary>();
  Diary& d = *slot;
  quorvane::RegisterExportTaskKinds(d.core.task_factories());
  d.folder = quorvane::bench::TempFolder();
  d.path = quorvane::Utf8ToWide(d.folder + "diary.db");
  const std::vector<quorvane::SqlStatementObject> schema = {
      {"CREATE TABLE logs(date TEXT, modified TEXT, guid TEXT, user TEXT, import JSON, "
       "color TEXT, html TEXT, text TEXT, svg TEXT, image TEXT, image_count INTEGER, "
       "attach TEXT, attach_count INTEGER, property JSON);",
       {}},
      {"CREATE TABLE files(guid TEXT, type TEXT, size INTEGER, hash TEXT, referred INTEGER, "
       "blob BLOB);",
       {}},
  };
  // Without the diary nothing can be measured, so a failed creation aborts the process.
  if (!quorvane::SQLCreate(d.core, d.path, quorvane::WideBytesToBase64(u"bench password"), schema,
                           true, 1000)) {
    abort();
  }
  // The handle stays owned by the core; all inserts below go through it.
  sqlite3* db = d.core.GetDatabase(d.path);
  quorvane::bench::SampleText sample(entries);
  // One transaction around every insert, committed once after both statements are finalized.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* entry = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO logs(date, modified, color, html, text, attach, property) "
                     "VALUES(?, ?, '#808080', ?, ?, ?, '[{\"name\":\"mood\",\"value\":3}]')",
                     -1, &entry, nullptr);
  sqlite3_stmt* file = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO files(guid, type, size, hash, referred, blob) "
                     "VALUES(?, 'bin', ?, '', 1, ?)",
                     -1, &file, nullptr);
  // Text of at least the attachment size, cut to exactly 49,152 bytes. Every attachment shares
  // this one string, which outlives every step, so SQLITE_STATIC can bind it.
  const std::string blob = sample.Text(kAttachmentBytes).substr(0, kAttachmentBytes);
  for (int i = 0; i < entries; ++i) {
    char date[32];
    // Worked dates: i=0 gives "2005-01-01 08:00:00", i=250 gives "2005-02-27 08:10:00", and i=3000
    // gives "2006-01-05 08:00:00".
    std::snprintf(date, sizeof date, "20%02d-%02d-%02d 08:%02d:00", 5 + i / 3000, 1 + i / 250 % 12,
                  1 + i % 28, i % 60);
    const std::string text = sample.Text(1000);
    const std::string html = "<p>" + text + "</p>";
    std::string attach = "[]";
    // The file row is inserted before its entry, and the entry's attach JSON names the same guid.
    if (i % kEntriesPerFile == 0) {
      const std::string guid = "file-" + std::to_string(i);
      attach = "[{\"filename\":\"a.bin\",\"guid\":\"" + guid + "\"}]";
      sqlite3_bind_text(file, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(file, 2, kAttachmentBytes);
      sqlite3_bind_blob(file, 3, blob.data(), kAttachmentBytes, SQLITE_STATIC);
      if (sqlite3_step(file) != SQLITE_DONE) abort();
      // A reset lets the statement be stepped again; every parameter is bound afresh on each pass.
      sqlite3_reset(file);
    }
    sqlite3_bind_text(entry, 1, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(entry, 2, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(entry, 3, html.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(entry, 4, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(entry, 5, attach.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(entry) != SQLITE_DONE) abort();
    sqlite3_reset(entry);
  }
  sqlite3_finalize(entry);
  sqlite3_finalize(file);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return d;
}

// Peak resident memory since the last reset, in KiB.
long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // substr(6) drops "VmHWM:", and stol skips the leading spaces and stops before " kB". A
    // missing line yields -1.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Writing "5" to clear_refs resets the kernel's VmHWM peak to the current resident size. The
// temporary stream flushes when it is destroyed.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void ExportJson(benchmark::State& state) {
  Diary& d = DiaryOf(static_cast<int>(state.range(0)));
  long extra_kib = 0;
  for (auto _ : state) {
    const std::string out = quorvane::bench::TempFolder();
    ResetPeak();
    // Read after the reset, so the peak minus this value is the growth during this export alone.
    const long before = ResidentKib();
    // The export runs as a core task and is polled every 200 µs until done, so the benchmark is
    // timed in real time.
    d.core.BeginExport({.path = d.path,
                        .folder = quorvane::Utf8ToWide(out),
                        .format = u"json",
                        .earliest = u"",
                        .latest = u"",
                        .required_words = {},
                        .excluded_words = {},
                        .one_file = true,
                        .priority = false});
    while (d.core.IsProcessing()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Keeps the largest growth over all iterations for the counter.
    extra_kib = std::max(extra_kib, PeakKib() - before);
    quorvane::TaskResult result;
    // A missing result or a nonzero error marks the run skipped rather than reporting a time.
    if (!d.core.PopTaskResult(result) || result.error != 0) state.SkipWithError("export failed");
    // Deleting the output is not part of the measured work.
    state.PauseTiming();
    std::filesystem::remove_all(out);
    state.ResumeTiming();
  }
  state.counters["peak_extra_kib"] = static_cast<double>(extra_kib);
}

// Loops over short writes. A zero or negative return aborts, so the baseline never reports a time
// for a partial file.
void WriteAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written <= 0) abort();
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// The same reads and as many bytes written, with nothing built in between.
void ReadAndWrite(benchmark::State& state) {
  Diary& d = DiaryOf(static_cast<int>(state.range(0)));
  sqlite3* db = d.core.GetDatabase(d.path);
  for (auto _ : state) {
    const std::string out = quorvane::bench::TempFolder();
    // Held around every read of this benchmark and released only after the last blob is closed.
    d.core.LockDatabase();
    // O_EXCL works because each iteration writes into a fresh folder.
    const int fd = ::open((out + "all.json").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT date, modified, color, html, text, svg, image, attach, property "
                       "FROM logs ORDER BY date ASC",
                       -1, &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
      // These are the nine selected columns. svg and image were never inserted, so they read as
      // NULL with 0 bytes, and WriteAll writes nothing for them.
      for (int column = 0; column < 9; ++column) {
        WriteAll(fd, sqlite3_column_text(rows, column),
                 static_cast<std::size_t>(sqlite3_column_bytes(rows, column)));
      }
    }
    sqlite3_finalize(rows);
    ::fsync(fd);
    ::close(fd);
    std::filesystem::create_directory(out + "files");
    sqlite3_stmt* files = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, guid FROM files ORDER BY guid", -1, &files, nullptr);
    // At 10,000 bytes a 49,152-byte blob is copied in five pieces: four of 10,000 bytes and one of
    // 9,152.
    std::string buffer(10000, '\0');
    while (sqlite3_step(files) == SQLITE_ROW) {
      const std::string name =
          out + "files/" + reinterpret_cast<const char*>(sqlite3_column_text(files, 1)) + ".bin";
      const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      sqlite3_blob* blob = nullptr;
      // Flag 0 opens the blob read-only; the row is found by the rowid selected above.
      sqlite3_blob_open(db, "main", "files", "blob", sqlite3_column_int64(files, 0), 0, &blob);
      const int size = sqlite3_blob_bytes(blob);
      for (int offset = 0; offset < size; offset += static_cast<int>(buffer.size())) {
        // This is the last piece's size. Example: offset 40,000 gives min(9,152, 10,000) = 9,152.
        const int piece = std::min(size - offset, static_cast<int>(buffer.size()));
        sqlite3_blob_read(blob, buffer.data(), piece, offset);
        WriteAll(file, buffer.data(), static_cast<std::size_t>(piece));
      }
      sqlite3_blob_close(blob);
      ::fsync(file);
      ::close(file);
    }
    sqlite3_finalize(files);
    // Paired with LockDatabase above.
    d.core.UnlockDatabase();
    state.PauseTiming();
    std::filesystem::remove_all(out);
    state.ResumeTiming();
  }
}

}  // namespace

// The two diary sizes are four times apart. The peak counter should stay flat across them even
// though the blobs grow from 100 to 400.
BENCHMARK(ExportJson)
    ->Name("export_json/velmora")
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReadAndWrite)
    ->Name("export_json/plain")
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
