// Running a script on a diary while its folder is recorded.
#include "core/cipher/power_cut/diary_history.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "core/cipher/cipher_step_hook.h"
#include "core/cipher/cipher_vfs.h"

namespace quorvane::power_cut {
namespace {

int Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Returns the first column of the first row, or -1 when the statement fails to prepare or yields
// no row; ReadDiaryState counts on that -1 to reject a diary whose meta row is missing.
int QueryInt(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  int value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    value = sqlite3_column_int(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return value;
}

// One FNV-1a round per byte (xor, then multiply by the 64-bit prime); callers chain `hash` across
// calls, starting from the offset basis set in ReadDiaryState.
uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

// The writer of one script: its connection, its random choices and the
// entries it knows to exist.
class Writer {
 public:
  // A plain script keeps an empty key_, which is what makes NewKey skip the page 1 snapshot.
  Writer(const HistoryScript& script, const std::string& path, History* history)
      : script_(script),
        path_(path),
        history_(history),
        random_(script.seed),
        key_(script.encrypted ? script.first_key : "") {}
  ~Writer() { sqlite3_close_v2(db_); }

  bool Open() {
    if (sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        DiaryVfs(script_.encrypted)) != SQLITE_OK) {
      return Fail("open");
    }
    sqlite3_busy_timeout(db_, 5000);
    if (script_.encrypted &&
        quorvane::sqlite3_key(db_, key_.data(), static_cast<int>(key_.size())) != SQLITE_OK) {
      return Fail("key");
    }
    std::string pragmas = "PRAGMA journal_mode=" + script_.journal_mode +
                          "; PRAGMA synchronous=" + script_.synchronous + ";";
    if (script_.cache_pages > 0) {
      pragmas += " PRAGMA cache_size=" + std::to_string(script_.cache_pages) + ";";
    }
    // Fail always returns false, so this yields false on failure while keeping its message.
    return Exec(db_, pragmas) == SQLITE_OK || Fail("pragmas");
  }

  // Commit 0: twenty 300-character entries and meta at 0. The page size is read afterwards so
  // NewKey knows how many bytes page 1 takes.
  bool Create() {
    Span span{ChangesSoFar(), 0};
    std::string sql =
        "BEGIN; CREATE TABLE logs(id INTEGER PRIMARY KEY, tx INTEGER, text TEXT);"
        "CREATE TABLE meta(k TEXT PRIMARY KEY, v INTEGER); INSERT INTO meta VALUES('tx', 0);";
    for (int i = 0; i < 20; ++i) sql += Insert(0, 300);
    if (Exec(db_, sql + "COMMIT;") != SQLITE_OK) return Fail("create");
    span.returned = ChangesSoFar();
    history_->page_size = QueryInt(db_, "PRAGMA page_size");
    return Committed(span, 0);
  }

  bool Run(const Step& step) {
    // Taken before the step so that the commit or key change it makes spans from here; a
    // checkpoint adds no commit.
    const size_t began = ChangesSoFar();
    switch (step.kind) {
      case Step::kWrite:
      case Step::kBigWrite:
        return Write(step.kind == Step::kBigWrite, began);
      case Step::kPrune:
        return Prune(began);
      case Step::kCheckpoint:
        return Exec(db_, "PRAGMA wal_checkpoint(" + step.argument + ")") == SQLITE_OK ||
               Fail("checkpoint");
      case Step::kNewKey:
        return NewKey(step.argument, began);
    }
    return false;
  }

  void Close() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }

 private:
  // Only the first failure is kept, so a later one cannot hide its cause.
  bool Fail(const char* what) {
    if (history_->failure.empty()) {
      history_->failure = std::string(what) + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : "");
    }
    return false;
  }

  std::string Text(int length) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz     ";
    std::string text = kEntryMarker;
    // The bound is sizeof minus 2 to leave out the terminating NUL: indexes 0..30 over 26 letters
    // and 5 spaces. A length shorter than the marker still gives the whole marker.
    std::uniform_int_distribution<size_t> letter(0, sizeof(kLetters) - 2);
    while (static_cast<int>(text.size()) < length) text += kLetters[letter(random_)];
    return text;
  }

  // Ids count up from 1 and are never reused; ids_ lists the rows still present for updates and
  // deletes to pick from. Text holds no quote, so it can sit inside the literal.
  std::string Insert(int tx, int length) {
    const int id = next_id_++;
    ids_.push_back(id);
    return "INSERT INTO logs VALUES(" + std::to_string(id) + ", " + std::to_string(tx) + ", '" +
           Text(length) + "');";
  }

  // Needs ids_ non-empty: Create adds 20, Prune keeps 4 and Write deletes only while more than 5
  // remain.
  int PickId() {
    std::uniform_int_distribution<size_t> pick(0, ids_.size() - 1);
    return ids_[pick(random_)];
  }

  bool Write(bool big, size_t began) {
    // The number is the count of commits so far, so commits run 0, 1, 2…: after Create and two
    // writes the next is 3.
    const int tx = static_cast<int>(history_->commits.size());
    std::uniform_int_distribution<int> count(1, 8), length(20, 1500), few(0, 3);
    std::string sql = "BEGIN;";
    const int rows = big ? 60 : count(random_);
    for (int i = 0; i < rows; ++i) sql += Insert(tx, big ? 2000 : length(random_));
    for (int i = few(random_); i > 0; --i) {
      sql += "UPDATE logs SET tx = " + std::to_string(tx) + ", text = '" + Text(length(random_)) +
             "' WHERE id = " + std::to_string(PickId()) + ";";
    }
    // few / 2 is 0 or 1, so a write deletes at most one row.
    for (int i = few(random_) / 2; i > 0 && ids_.size() > 5; --i) {
      const int id = PickId();
      ids_.erase(std::find(ids_.begin(), ids_.end(), id));
      sql += "DELETE FROM logs WHERE id = " + std::to_string(id) + ";";
    }
    sql += "UPDATE meta SET v = " + std::to_string(tx) + "; COMMIT;";
    if (Exec(db_, sql) != SQLITE_OK) return Fail("write");
    return Committed({began, ChangesSoFar()}, tx);
  }

  bool Prune(size_t began) {
    const int tx = static_cast<int>(history_->commits.size());
    std::string sql = "BEGIN;";
    // Removes the newest ids first until 4 rows remain.
    while (ids_.size() > 4) {
      sql += "DELETE FROM logs WHERE id = " + std::to_string(ids_.back()) + ";";
      ids_.pop_back();
    }
    sql += "UPDATE meta SET v = " + std::to_string(tx) + "; COMMIT;";
    if (Exec(db_, sql) != SQLITE_OK) return Fail("prune");
    return Committed({began, ChangesSoFar()}, tx);
  }

  bool NewKey(const std::string& to, size_t began) {
    KeyChange change{{began, 0}, key_, to, {}};
    if (!key_.empty()) {
      // Page 1 is read straight from the file, as stored under the old key, before the rekey
      // rewrites it.
      std::ifstream in(path_, std::ios::binary);
      change.page1_before.resize(static_cast<size_t>(history_->page_size));
      in.read(reinterpret_cast<char*>(change.page1_before.data()), history_->page_size);
    }
    const int rc = script_.encrypted
                       ? quorvane::sqlite3_rekey(db_, to.data(), static_cast<int>(to.size()))
                       : Exec(db_, "VACUUM");
    if (rc != SQLITE_OK) return Fail("new key");
    change.span.returned = ChangesSoFar();
    // Plain scripts run VACUUM instead and record no key change, though key_ still follows.
    if (script_.encrypted) history_->key_changes.push_back(std::move(change));
    key_ = to;
    return true;
  }

  bool Committed(Span span, int number) {
    Commit commit{span, number, 0};
    int read_number = -1;
    // Reads back through the same connection; a meta number other than the one just written fails
    // the history.
    if (!ReadDiaryState(db_, &commit.fingerprint, &read_number) || read_number != number) {
      return Fail("read back");
    }
    history_->commits.push_back(commit);
    return true;
  }

  const HistoryScript& script_;
  const std::string path_;
  History* history_;
  std::mt19937_64 random_;
  std::string key_;
  sqlite3* db_ = nullptr;
  int next_id_ = 1;
  std::vector<int> ids_;
};

}  // namespace

const char* DiaryVfs(bool encrypted) {
  if (!encrypted) return RecordingVfs()->zName;
  // The static initialiser runs once, so the cipher VFS is put over the recording VFS on first use
  // only.
  static const bool put_over = [] {
    cipher_internal::SetBaseVfs(RecordingVfs());
    return true;
  }();
  (void)put_over;
  return kCipherVfsName;
}

bool ReadDiaryState(sqlite3* db, uint64_t* fingerprint, int* number) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id, tx, text FROM logs ORDER BY id", -1, &stmt, nullptr) !=
      SQLITE_OK) {
    return false;
  }
  // Rows are hashed in id order, id and tx as two int64 values, then the text bytes, so equal
  // entries give equal fingerprints.
  uint64_t hash = 0xcbf29ce484222325ull;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const int64_t values[2] = {sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1)};
    hash = Fnv(hash, values, sizeof(values));
    hash =
        Fnv(hash, sqlite3_column_text(stmt, 2), static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return false;
  *number = QueryInt(db, "SELECT v FROM meta WHERE k = 'tx'");
  *fingerprint = hash;
  // False when the meta row is missing, since QueryInt then gives -1.
  return *number >= 0;
}

History RunHistory(const HistoryScript& script, const std::string& folder) {
  History history;
  history.script = script;
  Writer writer(script, folder + "/" + kDiaryName, &history);
  // A fresh diary is made while recording; otherwise it is made, closed, and recording starts
  // afterwards, so its file counts as already synced in the record.
  if (script.fresh) StartRecording(folder);
  bool ok = writer.Open() && writer.Create();
  if (!script.fresh) {
    writer.Close();
    StartRecording(folder);
    ok = ok && writer.Open();
  }
  for (const Step& step : script.steps) {
    if (!ok) break;
    Span span{ChangesSoFar(), 0};
    ok = writer.Run(step);
    // Every step that ran gets a span, a failed one included; the loop then stops.
    span.returned = ChangesSoFar();
    history.steps.push_back(span);
  }
  writer.Close();
  history.record = StopRecording();
  // A name the recorder never saw made leaves the record unusable, unless an earlier failure
  // already says why.
  if (!history.record.unfollowed.empty() && history.failure.empty()) {
    history.failure = "a file the recorder did not see made: " + history.record.unfollowed[0];
  }
  return history;
}

}  // namespace quorvane::power_cut
