// The recording VFS: the system's VFS with a note of every durable change
// made in the folder being recorded.
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/cipher/power_cut/power_cut_disk.h"
#include "core/cipher/vfs_layer.h"

namespace quorvane::power_cut {
namespace {

struct RecordingFile {
  sqlite3_file base;   // must stay first
  sqlite3_file* real;  // the system VFS's file, right behind this struct
  int number;          // the file in the record, -1 when not recorded
  // The system VFS syncs the folder at the first sync of a log it opened
  // with the create flag: recorded as a folder sync after that file sync.
  bool folder_sync_pending;
};

sqlite3_vfs g_vfs;
sqlite3_vfs* g_system = nullptr;

std::mutex g_mutex;
bool g_recording = false;
Recording g_record;
// The file each name in the folder stands for now.
std::map<std::string, int> g_names;

static_assert(offsetof(RecordingFile, real) == offsetof(cipher_internal::LayerFile, real));

RecordingFile* AsRecording(sqlite3_file* f) { return reinterpret_cast<RecordingFile*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return cipher_internal::FileBeneath(f); }

// The name within the recorded folder, or "" for a file elsewhere.
std::string NameInFolder(const char* path) {
  if (path == nullptr || !g_recording) return "";
  const std::string p = path;
  const std::string& folder = g_record.folder;
  if (p.size() <= folder.size() + 1 || p.compare(0, folder.size(), folder) != 0 ||
      p[folder.size()] != '/') {
    return "";
  }
  const std::string name = p.substr(folder.size() + 1);
  return name.find('/') == std::string::npos ? name : "";
}

void Note(Change change) { g_record.changes.push_back(std::move(change)); }

int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  const int rc = Real(f)->pMethods->xWrite(Real(f), buf, amt, off);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (rc == SQLITE_OK && g_recording && AsRecording(f)->number >= 0) {
    const auto* bytes = static_cast<const uint8_t*>(buf);
    Note({Change::kWrite, AsRecording(f)->number, "", off, {bytes, bytes + amt}});
  }
  return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  const int rc = Real(f)->pMethods->xTruncate(Real(f), size);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (rc == SQLITE_OK && g_recording && AsRecording(f)->number >= 0) {
    Note({Change::kTruncate, AsRecording(f)->number, "", size, {}});
  }
  return rc;
}
int xSync(sqlite3_file* f, int flags) {
  const int rc = Real(f)->pMethods->xSync(Real(f), flags);
  std::lock_guard<std::mutex> lock(g_mutex);
  RecordingFile* file = AsRecording(f);
  if (rc == SQLITE_OK && g_recording && file->number >= 0) {
    Note({Change::kSync, file->number, "", 0, {}});
    if (file->folder_sync_pending) Note({Change::kFolderSync, -1, "", 0, {}});
  }
  if (rc == SQLITE_OK) file->folder_sync_pending = false;
  return rc;
}
const sqlite3_io_methods kMethods = [] {
  sqlite3_io_methods methods = cipher_internal::PassThroughFileMethods();
  methods.xWrite = xWrite;
  methods.xTruncate = xTruncate;
  methods.xSync = xSync;
  return methods;
}();

bool Exists(const char* path) {
  struct stat st;
  return path != nullptr && stat(path, &st) == 0;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  RecordingFile* f = AsRecording(file);
  std::memset(f, 0, sizeof(RecordingFile));
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(RecordingFile));
  f->number = -1;
  const bool existed = Exists(name);
  const int rc = g_system->xOpen(g_system, name, f->real, flags, out_flags);
  if (rc != SQLITE_OK) {
    if (f->real->pMethods != nullptr) f->real->pMethods->xClose(f->real);
    return rc;
  }
  f->base.pMethods = &kMethods;
  f->folder_sync_pending =
      (flags & SQLITE_OPEN_CREATE) != 0 &&
      (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL)) != 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string in_folder = NameInFolder(name);
  if (in_folder.empty() || (flags & SQLITE_OPEN_DELETEONCLOSE) != 0) return SQLITE_OK;
  auto it = g_names.find(in_folder);
  if (!existed) {
    f->number = static_cast<int>(g_record.first_contents.size());
    g_record.first_contents.emplace_back();  // never synced before it was made
    g_names[in_folder] = f->number;
    Note({Change::kCreate, f->number, in_folder, 0, {}});
  } else if (it != g_names.end()) {
    f->number = it->second;
  } else {
    g_record.unfollowed.push_back(in_folder);
  }
  return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int sync_folder) {
  const int rc = g_system->xDelete(g_system, name, sync_folder);
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string in_folder = NameInFolder(name);
  if (rc == SQLITE_OK && !in_folder.empty()) {
    g_names.erase(in_folder);
    Note({Change::kRemove, -1, in_folder, 0, {}});
    if (sync_folder) Note({Change::kFolderSync, -1, "", 0, {}});
  }
  return rc;
}

std::vector<uint8_t> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

sqlite3_vfs* RecordingVfs() {
  static sqlite3_vfs* registered = [] {
    sqlite3_initialize();
    g_system = sqlite3_vfs_find("unix");
    cipher_internal::MakeVfsLayer(&g_vfs, g_system, "power_cut",
                                  static_cast<int>(sizeof(RecordingFile)));
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    sqlite3_vfs_register(&g_vfs, 0);
    return &g_vfs;
  }();
  return registered;
}

void StartRecording(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_record = Recording();
  g_record.folder = std::filesystem::canonical(folder).string();
  g_names.clear();
  for (const auto& entry : std::filesystem::directory_iterator(g_record.folder)) {
    const std::string name = entry.path().filename().string();
    // The shared-memory index is rebuilt by whoever opens the diary first.
    if (!entry.is_regular_file() || name.ends_with("-shm")) continue;
    g_names[name] = static_cast<int>(g_record.first_contents.size());
    g_record.first_contents.push_back(ReadWhole(entry.path()));
  }
  g_record.first_names = g_names;
  g_recording = true;
}

size_t ChangesSoFar() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_record.changes.size();
}

Recording StopRecording() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_recording = false;
  g_names.clear();
  return std::move(g_record);
}

}  // namespace quorvane::power_cut
