// Two connections sharing a diary, one writing and one checkpointing: no
// connection restarts the WAL while another one is in a checkpoint (the
// engine's race, which loses committed frames), yet the WAL still restarts
// and every checkpoint mode still works. The locks are watched beneath the
// cipher: those of this process's connections as they are taken, those of
// another process on the lock bytes of the shared memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "core/cipher/cipher_step_hook.h"
#include "core/cipher/cipher_vfs.h"
#include "core/cipher/cipher_wal_restart_guard.h"
#include "core/cipher/test_diary_util.h"
#include "core/cipher/vfs_layer.h"

namespace quorvane {
namespace {

using namespace testing_diary;
using cipher_internal::kShmCheckpointLock;
using cipher_internal::kShmRestartCount;
using cipher_internal::kShmRestartOffset;

// ---- the watch beneath the cipher ------------------------------------------
//
// Each time a connection of this process takes the checkpoint lock, the
// watch notes the WAL's length and salts from the header in shared memory
// and pauses a moment (every other time), as a preemption may: a checkpoint reads the log's
// length right after taking the lock. A restart gives a log that held
// frames new salts; so does the first commit into an empty log, which has
// nothing to lose. When the lock is released, changed salts of a log that
// held frames mean that some other connection, of this process or another,
// restarted it while the checkpoint held the lock.

constexpr useconds_t kPauseInCheckpointUs = 100;
// The first copy of the WAL's header in the -shm file: the number of frames
// at 16, the salts at 32.
constexpr off_t kShmFramesAt = 16;
constexpr off_t kShmSaltsAt = 32;

struct LogHeader {
  uint32_t frames = 0;
  uint64_t salts = 0;
};

struct Holder {
  LogHeader header;
  bool restarted_itself;  // its own RESTART or TRUNCATE checkpoint
};

sqlite3_vfs g_watch_vfs;
sqlite3_vfs* g_system = nullptr;
std::mutex g_mutex;
std::map<sqlite3_file*, Holder> g_holders;
LogHeader g_last_header;
int g_restarts = 0;
int g_overlaps = 0;
int g_shm_fd = -1;
std::atomic<int> g_pauses{0};

bool Covers(int offset, int n, int slot) { return offset <= slot && slot < offset + n; }

LogHeader ReadLogHeader() {
  uint8_t bytes[kShmSaltsAt + 8 - kShmFramesAt];
  LogHeader header;
  if (g_shm_fd >= 0 && pread(g_shm_fd, bytes, sizeof(bytes), kShmFramesAt) == sizeof(bytes)) {
    std::memcpy(&header.frames, bytes, sizeof(header.frames));
    std::memcpy(&header.salts, bytes + (kShmSaltsAt - kShmFramesAt), sizeof(header.salts));
  }
  return header;
}

// A restart of a log that held frames, between `before` and `after`.
bool Restarted(const LogHeader& before, const LogHeader& after) {
  return before.frames > 0 && after.salts != before.salts;
}

int WatchShmLock(sqlite3_file* file, int offset, int n, int flags) {
  sqlite3_file* real = cipher_internal::FileBeneath(file);
  const bool unlock = (flags & SQLITE_SHM_UNLOCK) != 0;
  const bool checkpoint_lock =
      (flags & SQLITE_SHM_EXCLUSIVE) != 0 && Covers(offset, n, kShmCheckpointLock);
  if (unlock && checkpoint_lock) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_holders.find(file);
    if (it != g_holders.end() && !it->second.restarted_itself &&
        Restarted(it->second.header, ReadLogHeader())) {
      ++g_overlaps;
    }
    if (it != g_holders.end()) g_holders.erase(it);
  }
  const int rc = real->pMethods->xShmLock(real, offset, n, flags);
  if (rc != SQLITE_OK || unlock || (flags & SQLITE_SHM_EXCLUSIVE) == 0) return rc;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (checkpoint_lock) {
      const LogHeader header = ReadLogHeader();
      if (Restarted(g_last_header, header)) ++g_restarts;
      g_last_header = header;
      g_holders[file] = {header, false};
    }
    auto it = g_holders.find(file);
    if (offset == kShmRestartOffset && n == kShmRestartCount && it != g_holders.end()) {
      it->second.restarted_itself = true;
    }
  }
  // Every other time only, so that the other connection also finds the lock
  // free now and then.
  if (checkpoint_lock && ++g_pauses % 2 == 0) usleep(kPauseInCheckpointUs);
  return rc;
}

const sqlite3_io_methods kWatchMethods = [] {
  sqlite3_io_methods methods = cipher_internal::PassThroughFileMethods();
  methods.xShmLock = WatchShmLock;
  return methods;
}();

int WatchOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
              int* out_flags) {
  auto* f = reinterpret_cast<cipher_internal::LayerFile*>(file);
  std::memset(f, 0, sizeof(*f));
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  const int rc = g_system->xOpen(g_system, name, f->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods != nullptr) f->real->pMethods->xClose(f->real);
    return rc;
  }
  f->base.pMethods = &kWatchMethods;
  return SQLITE_OK;
}

int WatchDelete(sqlite3_vfs*, const char* name, int sync_folder) {
  return g_system->xDelete(g_system, name, sync_folder);
}

// Puts the watch beneath the cipher for the life of the object.
class LockWatch {
 public:
  LockWatch() {
    EXPECT_EQ(SQLITE_OK, RegisterCipherVfs());
    g_system = sqlite3_vfs_find("unix");
    cipher_internal::MakeVfsLayer(&g_watch_vfs, g_system, "velmora_lock_watch",
                                  static_cast<int>(sizeof(cipher_internal::LayerFile)));
    g_watch_vfs.xOpen = WatchOpen;
    g_watch_vfs.xDelete = WatchDelete;
    cipher_internal::SetBaseVfs(&g_watch_vfs);
  }
  // After every connection: closing any descriptor of the -shm file drops
  // every lock this process holds on it.
  ~LockWatch() {
    if (g_shm_fd >= 0) close(g_shm_fd);
    g_shm_fd = -1;
    cipher_internal::SetBaseVfs(nullptr);
  }
  LockWatch(const LockWatch&) = delete;
  LockWatch& operator=(const LockWatch&) = delete;

  // Starts watching `diary`, which a connection of this process holds open
  // in WAL mode (the -shm file lives as long as one does).
  void Watch(const std::string& diary) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_shm_fd = open((diary + "-shm").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(g_shm_fd, 0);
    g_holders.clear();
    g_last_header = ReadLogHeader();
    g_restarts = g_overlaps = 0;
  }
  // Restarts seen from one checkpoint lock to the next.
  int restarts() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_restarts;
  }
  // Restarts by another connection while one of this process held the
  // checkpoint lock.
  int overlaps() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_overlaps;
  }
};

// ---- the workload ----------------------------------------------------------

// Small transactions and frequent automatic checkpoints restart the WAL
// about once every few commits.
constexpr int kCommits = 2500;
constexpr int kFirstId = 1000;

// Commits kCommits rows one a transaction; the failures, if any.
std::string WriteRows(sqlite3* db) {
  if (Exec(db, "PRAGMA wal_autocheckpoint=4") != SQLITE_OK) return "autocheckpoint";
  for (int i = 0; i < kCommits; ++i) {
    if (Exec(db, "INSERT INTO logs(id, text) VALUES(" + std::to_string(kFirstId + i) +
                     ", 'line " + std::to_string(i) + "')") != SQLITE_OK) {
      return "insert " + std::to_string(i) + ": " + sqlite3_errmsg(db);
    }
  }
  return "";
}

// Every committed row is there and the diary is sound.
void ExpectEveryRow(const std::string& path) {
  sqlite3* db = OpenDiary(path, "pw", nullptr, false);
  ASSERT_NE(nullptr, db);
  EXPECT_EQ(std::to_string(kCommits),
            Query(db, "SELECT count(*) FROM logs WHERE id BETWEEN " + std::to_string(kFirstId) +
                          " AND " + std::to_string(kFirstId + kCommits - 1)));
  EXPECT_EQ("ok", Query(db, "PRAGMA integrity_check"));
  sqlite3_close_v2(db);
}

// A new diary of one row, and two connections that have read it.
void MakeDiaryOpenTwice(const std::string& path, sqlite3** first, sqlite3** second) {
  MakeDiary(path, "pw", 1);
  *first = OpenDiary(path, "pw", nullptr, false);
  *second = OpenDiary(path, "pw", nullptr, false);
  ASSERT_EQ("1", Query(*first, "SELECT count(*) FROM logs"));
  ASSERT_EQ("1", Query(*second, "SELECT count(*) FROM logs"));
}

// Checkpoints `db` in a loop while `write` (which returns its failures, if
// any) runs on another thread: the writer never fails, and never restarts the
// WAL while a checkpoint of `db` holds the lock.
void CheckpointWhileWriting(const LockWatch& watch, sqlite3* db,
                            const std::function<std::string()>& write) {
  std::atomic<bool> writing{true};
  std::string failure;
  std::thread writer([&] {
    failure = write();
    writing = false;
  });
  int checkpoints = 0;
  while (writing) {
    if (Exec(db, "PRAGMA wal_checkpoint(PASSIVE)") == SQLITE_OK) ++checkpoints;
  }
  writer.join();
  EXPECT_EQ("", failure);
  EXPECT_GT(checkpoints, 0);
  EXPECT_EQ(0, watch.overlaps()) << "restarts during another connection's checkpoint, of "
                                 << watch.restarts() << " seen";
}

TEST(CipherWalRestartThreadTest, NoRestartDuringACheckpointOfAnotherThread) {
  TempFolder folder(TempFolder::MemoryBacked());
  const std::string path = folder.File("diary.db");
  {
    LockWatch watch;
    sqlite3* writer_db = nullptr;
    sqlite3* checkpointer_db = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeDiaryOpenTwice(path, &writer_db, &checkpointer_db));
    watch.Watch(path);
    CheckpointWhileWriting(watch, checkpointer_db, [&] { return WriteRows(writer_db); });
    sqlite3_close_v2(checkpointer_db);
    sqlite3_close_v2(writer_db);
  }
  ExpectEveryRow(path);
}

// The writer is the stock engine of another process: Python's sqlite3 with
// the cipher's extension.
TEST(CipherWalRestartThreadTest, NoRestartDuringACheckpointOfAnotherProcess) {
  const std::string python = PythonLoadingExtensions();
  if (python.empty()) {
    if (std::getenv("VELMORA_SKIP_TOOL_TESTS") != nullptr) GTEST_SKIP() << "python3";
    FAIL() << "missing: a python3 whose sqlite3 loads extensions (run scripts/setup)";
  }
  ASSERT_NE(nullptr, CipherExtensionPath());
  TempFolder folder(TempFolder::MemoryBacked());
  const std::string path = folder.File("diary.db");
  {
    LockWatch watch;
    MakeDiary(path, "pw", 1);
    sqlite3* db = OpenDiary(path, "pw", nullptr, false);
    ASSERT_EQ("1", Query(db, "SELECT count(*) FROM logs"));
    watch.Watch(path);
    const std::string command =
        python +
        " -c 'import sqlite3, sys\n"
        "c = sqlite3.connect(\":memory:\")\n"
        "c.enable_load_extension(True)\n"
        "c.load_extension(sys.argv[1])\n"
        "db = sqlite3.connect(\"file:\" + sys.argv[2] + \"?vfs=velmora_cipher&key=pw\", "
        "uri=True, isolation_level=None, timeout=10)\n"
        "db.execute(\"PRAGMA wal_autocheckpoint=4\")\n"
        "first, n = int(sys.argv[3]), int(sys.argv[4])\n"
        "for i in range(n):\n"
        "    db.execute(\"INSERT INTO logs(id, text) VALUES(?, ?)\", (first + i, \"line %d\" % i))\n"
        "db.close()\n"
        "print(\"done\")' '" +
        CipherExtensionPath() + "' '" + path + "' " + std::to_string(kFirstId) + " " +
        std::to_string(kCommits) + " 2>&1";
    FILE* writer = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, writer);
    CheckpointWhileWriting(watch, db, [writer] {
      std::string output;
      char line[512];
      while (fgets(line, sizeof(line), writer) != nullptr) output += line;
      pclose(writer);
      return output == "done\n" ? "" : output;
    });
    sqlite3_close_v2(db);
  }
  ExpectEveryRow(path);
}

// With another connection open but not checkpointing during the commits
// (idle, or checkpointing between them), the writer restarts the WAL as
// before: the log stays a few frames long.
TEST(CipherWalRestartThreadTest, TheWalStillRestartsWhenNoCheckpointIsRunning) {
  for (const bool other_checkpoints : {false, true}) {
    SCOPED_TRACE(other_checkpoints ? "other checkpoints between commits" : "other idle");
    TempFolder folder(TempFolder::MemoryBacked());
    const std::string path = folder.File("diary.db");
    LockWatch watch;
    sqlite3* writer = nullptr;
    sqlite3* other = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeDiaryOpenTwice(path, &writer, &other));
    watch.Watch(path);
    ASSERT_EQ(SQLITE_OK, Exec(writer, other_checkpoints ? "PRAGMA wal_autocheckpoint=0"
                                                        : "PRAGMA wal_autocheckpoint=4"));
    for (int i = 0; i < 300; ++i) {
      ASSERT_EQ(SQLITE_OK, Exec(writer, "INSERT INTO logs(text) VALUES('line')"));
      if (other_checkpoints && i % 4 == 3) {
        ASSERT_EQ("0", Query(other, "PRAGMA wal_checkpoint(PASSIVE)"));
      }
    }
    sqlite3_close_v2(other);
    // Unrestarted, the log would hold a frame or more for each commit.
    const auto frame = static_cast<size_t>(std::stoi(Query(writer, "PRAGMA page_size")) + 24);
    EXPECT_LT(ReadFile(path + kCipherWal).size(), 20 * frame);
    EXPECT_GE(watch.restarts(), 300 / 8);
    EXPECT_EQ(0, watch.overlaps());
    sqlite3_close_v2(writer);
  }
}

// Every checkpoint mode, run by the writer or by another connection, copies
// the whole log while the other connection is open, and the next commit
// starts the log anew.
TEST(CipherWalRestartThreadTest, ExplicitCheckpointsOfEveryModeStillWork) {
  struct Case {
    const char* name;
    int mode;
  };
  const Case cases[] = {{"passive", SQLITE_CHECKPOINT_PASSIVE},
                        {"full", SQLITE_CHECKPOINT_FULL},
                        {"restart", SQLITE_CHECKPOINT_RESTART},
                        {"truncate", SQLITE_CHECKPOINT_TRUNCATE}};
  for (const Case& c : cases) {
    for (const bool by_writer : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (by_writer ? " by the writer" : " by the other"));
      TempFolder folder(TempFolder::MemoryBacked());
      const std::string path = folder.File("diary.db");
      sqlite3* writer = nullptr;
      sqlite3* other = nullptr;
      ASSERT_NO_FATAL_FAILURE(MakeDiaryOpenTwice(path, &writer, &other));
      ASSERT_EQ(SQLITE_OK, Exec(writer, "PRAGMA wal_autocheckpoint=0"));
      for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(SQLITE_OK, Exec(writer, "INSERT INTO logs(text) VALUES('line')"));
      }
      int log = -1;
      int copied = -1;
      ASSERT_EQ(SQLITE_OK, sqlite3_wal_checkpoint_v2(by_writer ? writer : other, "main", c.mode,
                                                     &log, &copied));
      EXPECT_EQ(log, copied);
      if (c.mode == SQLITE_CHECKPOINT_TRUNCATE) {
        EXPECT_EQ(0, log);
        EXPECT_EQ(0u, ReadFile(path + kCipherWal).size());
      } else {
        EXPECT_GE(log, 20);
      }
      ASSERT_EQ(SQLITE_OK, Exec(writer, "INSERT INTO logs(text) VALUES('after')"));
      ASSERT_EQ(SQLITE_OK,
                sqlite3_wal_checkpoint_v2(other, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied));
      // With the whole log copied and no reader in it, the next commit
      // starts the log anew.
      EXPECT_LT(log, 5) << "the commit after the checkpoint did not restart the log";
      EXPECT_EQ("22", Query(other, "SELECT count(*) FROM logs"));
      sqlite3_close_v2(other);
      sqlite3_close_v2(writer);
    }
  }
}

}  // namespace
}  // namespace quorvane
