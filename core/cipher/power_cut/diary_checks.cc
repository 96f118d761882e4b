// Checking a diary a power cut left.
#include "core/cipher/power_cut/diary_checks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "core/cipher/cipher_vfs.h"
#include "core/cipher/crypto_bytes.h"
#include "core/cipher/page_cipher.h"

namespace quorvane::power_cut {
namespace fs = std::filesystem;
namespace {

// A key that no history uses: it must never open a diary.
constexpr char kStrangerKey[] = "not the password";

// A file that cannot be opened reads as no bytes.
std::vector<uint8_t> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text of the first column of the first row; a failed prepare or step, or no row at all, gives
// SQLite's error message in angle brackets, which callers test by a leading '<'. A NULL value
// gives "".
std::string QueryText(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string out;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  } else {
    out = std::string("<") + sqlite3_errmsg(db) + ">";
  }
  sqlite3_finalize(stmt);
  return out;
}

// Replaces `to` with a copy of the files directly in `from`, leaving out -shm files, which SQLite
// rebuilds from the WAL.
void CopyFolder(const std::string& from, const std::string& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.path().filename().string().ends_with("-shm")) continue;
    fs::copy_file(entry.path(), to / entry.path().filename());
  }
}

// A connection to the diary in `folder` keyed with `key`; `error` says why
// it is null.
sqlite3* OpenKeyed(const History& history, const std::string& folder, const std::string& key,
                   std::string* error) {
  const std::string path = folder + "/" + kDiaryName;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                      DiaryVfs(history.script.encrypted)) != SQLITE_OK) {
    *error = std::string("open: ") + sqlite3_errmsg(db);
    // sqlite3_open_v2 can hand back a connection even when it fails, so it is closed here too.
    sqlite3_close_v2(db);
    return nullptr;
  }
  // A plain diary takes no key; the key argument is unused then.
  if (history.script.encrypted) {
    const int rc = quorvane::sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK) {
      *error = "key: " + std::to_string(rc);
      sqlite3_close_v2(db);
      return nullptr;
    }
  }
  const std::string pragmas = "PRAGMA synchronous=" + history.script.synchronous;
  // Reading the schema makes the first page be read, so a wrong key or a damaged header fails here
  // rather than in later checks.
  const std::string tables = QueryText(db, "SELECT count(*) FROM sqlite_schema");
  if (sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK || tables.empty() ||
      tables[0] == '<') {
    *error = "read: " + tables;
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

// Where in the files of `folder` a page authenticates under `cipher`: the
// diary's pages at their places, the logs' images after their page numbers.
std::string PagesUnder(const PageCipher& cipher, const std::string& folder) {
  // The result is capped near 300 characters so a long run of leftover pages does not swamp the
  // failure message.
  const int size = cipher.page_size;
  std::string found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with("-shm")) continue;
    const std::vector<uint8_t> bytes = ReadWhole(entry.path());
    auto note = [&](size_t at, uint32_t pgno) {
      if (pageCipherVerifyPage(cipher, bytes.data() + at, pgno) && found.size() < 300) {
        found += " " + name + "@" + std::to_string(at) + "(page " + std::to_string(pgno) + ")";
      }
    };
    if (name == kDiaryName) {
      for (size_t at = 0; at + size <= bytes.size(); at += size) {
        // A page's number is its offset over the page size plus one: offset 8192 at size 4096 is
        // page 3.
        note(at, static_cast<uint32_t>(at / size + 1));
      }
      continue;
    }
    // A journal record keeps its page number right before the image, a WAL
    // frame 24 bytes before.
    for (size_t at = 4; at + size <= bytes.size(); at += 4) {
      for (const size_t before : {size_t{4}, size_t{24}}) {
        if (at < before) continue;
        const uint32_t pgno = LoadBe32(bytes.data() + at - before);
        if (pgno >= 1 && pgno <= (1u << 20)) note(at, pgno);
      }
    }
  }
  return found;
}

// Names every file, -shm included, whose raw bytes contain the entry marker unencrypted.
std::string FilesInClear(const std::string& folder) {
  const std::string marker = kEntryMarker;
  std::string found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::vector<uint8_t> bytes = ReadWhole(entry.path());
    if (std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()) != bytes.end()) {
      found += " " + entry.path().filename().string();
    }
  }
  return found;
}

std::string Quoted(const std::string& key) { return "'" + key + "'"; }

// Whether the engine keeps every commit that returned, whatever the cut,
// in this journal mode at this synchronous setting.
bool KeepsEveryReturnedCommit(const std::string& journal_mode, const std::string& synchronous) {
  // EXTRA keeps them in every journal mode, FULL in every mode but delete; anything else may lose
  // a returned commit whose writes were still unsynced.
  return synchronous == "EXTRA" || (synchronous == "FULL" && journal_mode != "delete");
}

}  // namespace

// Walking the key changes in order: each one returned by the cut replaces the allowed key; the
// first that had not returned allows both its keys if it had begun before the cut, and ends the
// walk. Keys that are known but not allowed, the stranger key among them, go to others. Example: A
// to B returned at 10, B to C spanning 15 to 20, cut 17: allowed {B, C}.
Allowed AllowedAfterCut(const History& history, size_t cut) {
  const HistoryScript& script = history.script;
  Allowed allowed;
  std::set<std::string> every_key;
  if (script.encrypted) {
    allowed.keys = {script.first_key};
    every_key = {script.first_key, kStrangerKey};
    bool settled = false;
    for (const KeyChange& change : history.key_changes) {
      every_key.insert(change.to);
      if (settled) continue;
      if (cut >= change.span.returned) {
        allowed.keys = {change.to};
      } else {
        if (cut > change.span.began) allowed.keys = {change.from, change.to};
        settled = true;
      }
    }
  } else {
    allowed.keys = {""};
  }
  for (const std::string& key : every_key) {
    if (std::find(allowed.keys.begin(), allowed.keys.end(), key) == allowed.keys.end()) {
      allowed.others.push_back(key);
    }
  }

  const bool keeps = KeepsEveryReturnedCommit(script.journal_mode, script.synchronous);
  const std::vector<size_t> unsynced = UnsyncedChanges(history.record, cut);
  // A fresh history starts at -1, meaning the diary may be missing or empty; otherwise at 0.
  allowed.lowest = allowed.highest = script.fresh ? -1 : 0;
  for (const Commit& commit : history.commits) {
    // Any commit begun before the cut may have reached the disk, so it bounds the highest.
    if (commit.span.began < cut) allowed.highest = std::max(allowed.highest, commit.number);
    if (commit.span.returned > cut || (script.fresh && commit.span.returned == 0)) continue;
    // A commit that returned is required only when the engine keeps it or none of the writes
    // inside its span were still unsynced: a span 5 to 9 with change 7 unsynced does not raise the
    // lowest.
    const bool durable =
        keeps || std::none_of(unsynced.begin(), unsynced.end(), [&](size_t change) {
          return change >= commit.span.began && change < commit.span.returned;
        });
    if (durable) allowed.lowest = std::max(allowed.lowest, commit.number);
  }
  return allowed;
}

Verdict CheckDiary(const History& history, const std::string& folder, const std::string& scratch,
                   const Allowed& allowed, size_t cut) {
  Verdict verdict;
  std::string& failure = verdict.failure;
  // A missing diary is acceptable only when nothing was required to survive.
  if (!fs::exists(folder + "/" + kDiaryName)) {
    // The diary's own making did not last.
    if (allowed.lowest != -1) failure = "the diary file is gone";
    return verdict;
  }

  // Every key on a copy of its own: a refused key must not have changed
  // what the next one finds.
  std::vector<std::string> keys = allowed.keys;
  keys.insert(keys.end(), allowed.others.begin(), allowed.others.end());
  std::vector<std::pair<std::string, sqlite3*>> opened;
  std::string errors;
  // Allowed keys come first, so when several open it, an allowed one is taken as its key.
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string copy = scratch + "/key" + std::to_string(i);
    CopyFolder(folder, copy);
    std::string error;
    sqlite3* db = OpenKeyed(history, copy, keys[i], &error);
    if (db != nullptr) {
      opened.emplace_back(copy, db);
      if (verdict.key.empty() && opened.size() == 1) verdict.key = keys[i];
      if (opened.size() > 1) errors += " and " + Quoted(keys[i]);
    } else {
      errors += " " + Quoted(keys[i]) + " " + error + ";";
    }
  }
  auto close_all = [&] {
    for (auto& [copy, db] : opened) sqlite3_close_v2(db);
  };
  if (opened.empty()) {
    failure = "no key opens it:" + errors;
    return verdict;
  }
  // Every check below runs on the connection of the first key that opened it.
  sqlite3* db = opened[0].second;
  const std::string tables = QueryText(db, "SELECT count(*) FROM sqlite_schema");
  // No schema entries means an empty database, which is acceptable only when the lowest allowed is
  // -1.
  const bool empty = tables == "0";
  if (empty) {
    verdict.number = -1;
    if (allowed.lowest != -1) failure = "it opens empty";
    close_all();
    return verdict;
  }
  if (opened.size() > 1) {
    failure = "more than one key opens it: " + Quoted(verdict.key) + errors;
  } else if (std::find(allowed.keys.begin(), allowed.keys.end(), verdict.key) ==
             allowed.keys.end()) {
    failure = "a key it no longer has opens it: " + Quoted(verdict.key);
  }
  // Integrity and contents are read even after a key failure, but only the first failure is kept.
  const std::string integrity = QueryText(db, "PRAGMA integrity_check");
  uint64_t fingerprint = 0;
  if (failure.empty() && integrity != "ok") failure = "integrity_check: " + integrity;
  if (failure.empty() && !ReadDiaryState(db, &fingerprint, &verdict.number)) {
    failure = std::string("cannot read its entries: ") + sqlite3_errmsg(db);
  }
  if (failure.empty()) {
    // The number read must belong to a recorded commit with the same fingerprint; a mismatch means
    // the contents mix transactions.
    auto commit = std::find_if(history.commits.begin(), history.commits.end(),
                               [&](const Commit& c) { return c.number == verdict.number; });
    if (commit == history.commits.end() || commit->fingerprint != fingerprint) {
      failure = "holds no whole transaction (meta says " + std::to_string(verdict.number) + ")";
    } else if (verdict.number < allowed.lowest || verdict.number > allowed.highest) {
      failure = "holds transaction " + std::to_string(verdict.number) + ", not one of " +
                std::to_string(allowed.lowest) + ".." + std::to_string(allowed.highest);
    }
  }
  // The copy the open went through is kept for the file scans below, since it holds what recovery
  // left.
  const std::string opened_copy = opened[0].first;
  close_all();
  if (!failure.empty() || !history.script.encrypted) return verdict;

  // What the open left beside the diary.
  for (const KeyChange& change : history.key_changes) {
    // Only key changes begun before the cut, leading to the key that opened it from another
    // non-empty key, can have left retired pages.
    if (change.span.began >= cut || change.to != verdict.key || change.from == verdict.key ||
        change.from.empty()) {
      continue;
    }
    auto retired = pageCipherNew(reinterpret_cast<const uint8_t*>(change.from.data()),
                                 static_cast<int>(change.from.size()));
    // The retired key must authenticate the recorded page 1, or a clean scan below would prove
    // nothing.
    if (pageCipherFindPageSize(*retired, change.page1_before.data(), change.page1_before.size()) ==
        0) {
      failure = "the retired key's page 1 does not authenticate (test set-up)";
      return verdict;
    }
    const std::string left = PagesUnder(*retired, opened_copy);
    if (!left.empty()) failure = "pages under the retired key " + Quoted(change.from) + ":" + left;
  }
  // An unkeyed open has no key to leave plaintext under, so the scan is skipped.
  if (failure.empty() && !verdict.key.empty()) {
    const std::string clear = FilesInClear(opened_copy);
    if (!clear.empty()) failure = "entries in clear beside the encrypted diary:" + clear;
  }
  return verdict;
}

// StartRecording and StopRecording bracket the open, so the returned recording holds exactly the
// writes recovery made.
Recording RecordRecovery(const History& history, const std::string& folder,
                         const std::string& key) {
  StartRecording(folder);
  std::string error;
  sqlite3* db = OpenKeyed(history, folder, key, &error);
  if (db != nullptr) {
    uint64_t fingerprint = 0;
    int number = 0;
    // Reading the state makes SQLite roll back a hot journal or read the WAL, and the truncating
    // checkpoint then writes the WAL into the diary, so recovery's writes land in the recording.
    ReadDiaryState(db, &fingerprint, &number);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  // Closing a null connection does nothing, so a failed open needs no separate path.
  sqlite3_close_v2(db);
  return StopRecording();
}

}  // namespace quorvane::power_cut
