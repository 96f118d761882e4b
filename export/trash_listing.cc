/*
 * Lists Trash items in the freedesktop.org layout, where each Trash folder keeps
 * info/NAME.trashinfo key files beside the data in files/NAME. FindTrashFolders gathers the home
 * Trash and the volume folders that VolumeTrashFolders accepts. ListTrashFolder walks one folder's
 * sorted info names, reads each original path and deletion time, and sizes the data, summing
 * folders through FolderTotal. The stop callback is asked between items and between summed
 * folders, so a listing can end early with what it has.
 */
#include "export/trash_listing.h"

#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "common/text_conversion.h"

namespace quorvane {
namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
// Dividing by 10^7 gives 11644473600 seconds between the two epochs.
constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ull;  // 1970-01-01 in FILETIME units

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

bool IsRealFolder(const std::string& path, bool need_sticky) {
  struct stat info {};
  // lstat, so a symbolic link to a folder is not a real folder.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return !need_sticky || (info.st_mode & S_ISVTX) != 0;
}

// The item names of a folder's info files, sorted.
std::vector<std::string> ItemNames(const std::string& folder) {
  std::vector<std::string> names;
  GObjectPtr<GFile> file(g_file_new_for_path(folder.c_str()));
  GObjectPtr<GFileEnumerator> children(
      g_file_enumerate_children(file.get(), G_FILE_ATTRIBUTE_STANDARD_NAME,
                                G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
  // A missing or unreadable info folder gives no names.
  if (children == nullptr) return names;
  while (GFileInfo* info = g_file_enumerator_next_file(children.get(), nullptr, nullptr)) {
    const std::string name = g_file_info_get_name(info);
    g_object_unref(info);
    // The size test drops a file named exactly ".trashinfo", whose item name would be empty;
    // "a.txt.trashinfo" gives "a.txt".
    if (name.size() > sizeof kInfoSuffix - 1 && name.ends_with(kInfoSuffix)) {
      names.push_back(name.substr(0, name.size() - (sizeof kInfoSuffix - 1)));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The bytes of everything below a folder, links not followed; what was
// counted when `stop` answers true.
std::uint64_t FolderTotal(const std::string& root, const std::function<bool()>& stop) {
  std::uint64_t total = 0;
  std::vector<std::string> pending{root};
  // Depth-first with a stack of pending folders; stop is asked once per folder, and folders that
  // cannot be enumerated add nothing.
  while (!pending.empty() && !stop()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    GObjectPtr<GFile> file(g_file_new_for_path(folder.c_str()));
    GObjectPtr<GFileEnumerator> children(
        g_file_enumerate_children(file.get(),
                                  G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_TYPE
                                                                 "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
                                  G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
    if (children == nullptr) continue;
    while (GFileInfo* info = g_file_enumerator_next_file(children.get(), nullptr, nullptr)) {
      const GFileType type = g_file_info_get_file_type(info);
      // Without following links a symbolic link reports its own type, so neither branch counts it
      // or what it points to.
      if (type == G_FILE_TYPE_DIRECTORY) {
        pending.push_back(folder + "/" + g_file_info_get_name(info));
      } else if (type == G_FILE_TYPE_REGULAR) {
        total += static_cast<std::uint64_t>(g_file_info_get_size(info));
      }
      g_object_unref(info);
    }
  }
  return total;
}

// The original path an info file names: unescaped, and joined to the
// volume's top when relative. Empty when there is none.
std::string OriginalPath(GKeyFile* info, const TrashFolder& folder) {
  gchar* raw = g_key_file_get_string(info, "Trash Info", "Path", nullptr);
  if (raw == nullptr) return {};
  gchar* unescaped = g_uri_unescape_string(raw, nullptr);
  // g_uri_unescape_string yields null for an invalid escape; the raw text is kept then.
  std::string path = unescaped != nullptr ? unescaped : raw;
  g_free(unescaped);
  g_free(raw);
  // Example: top "/media/x" and Path "docs/a.txt" give "/media/x/docs/a.txt"; with top "/" no
  // second slash is added.
  if (!path.empty() && path.front() != '/') {
    path = folder.top + (folder.top.ends_with('/') ? "" : "/") + path;
  }
  return path;
}

std::uint64_t DeletionTime(GKeyFile* info) {
  gchar* date = g_key_file_get_string(info, "Trash Info", "DeletionDate", nullptr);
  if (date == nullptr) return 0;
  const std::uint64_t time = FileTimeFromDeletionDate(date);
  g_free(date);
  return time;
}

}  // namespace

std::vector<TrashFolder> VolumeTrashFolders(const std::string& top, uid_t uid) {
  std::vector<TrashFolder> folders;
  const std::string base = top.ends_with('/') ? top : top + "/";
  const std::string shared = base + ".Trash";
  if (IsRealFolder(shared, /*need_sticky=*/true) &&
      IsRealFolder(shared + "/" + std::to_string(uid), false)) {
    folders.push_back({shared + "/" + std::to_string(uid), top});
  }
  const std::string own = base + ".Trash-" + std::to_string(uid);
  if (IsRealFolder(own, false)) folders.push_back({own, top});
  return folders;
}

std::vector<TrashFolder> FindTrashFolders() {
  std::vector<TrashFolder> folders{{std::string(g_get_user_data_dir()) + "/Trash", "/"}};
  GList* mounts = g_unix_mounts_get(nullptr);
  for (GList* at = mounts; at != nullptr; at = at->next) {
    auto* mount = static_cast<GUnixMountEntry*>(at->data);
    // System-internal mounts are skipped; a folder already listed with the same path and top is
    // added once.
    if (!g_unix_mount_is_system_internal(mount)) {
      for (TrashFolder& folder :
           VolumeTrashFolders(g_unix_mount_get_mount_path(mount), ::getuid())) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
          folders.push_back(std::move(folder));
      }
    }
  }
  g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
  return folders;
}

std::uint64_t FileTimeFromDeletionDate(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char end = 0;
  // The trailing %c makes any character after the seconds, such as a zone suffix or a fraction,
  // raise the count to 7 and fail; shorter text fails with fewer than 6.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                  &second, &end) != 6) {
    return 0;
  }
  GTimeZone* local = g_time_zone_new_local();
  GDateTime* time = g_date_time_new(local, year, month, day, hour, minute, second);
  g_time_zone_unref(local);
  // g_date_time_new gives null for out-of-range fields such as month 13.
  if (time == nullptr) return 0;
  const gint64 unix_seconds = g_date_time_to_unix(time);
  g_date_time_unref(time);
  // Seconds become 100 ns units: Unix time 0 maps to kFileTimeUnixEpoch itself, and a time before
  // 1601 comes out non-positive and returns 0.
  const gint64 filetime = static_cast<gint64>(kFileTimeUnixEpoch) + unix_seconds * 10000000;
  return filetime > 0 ? static_cast<std::uint64_t>(filetime) : 0;
}

std::vector<RecycleBinItem> ListTrashFolder(const TrashFolder& folder,
                                            const std::function<bool()>& stop) {
  std::vector<RecycleBinItem> items;
  for (const std::string& name : ItemNames(folder.path + "/info")) {
    if (stop()) break;
    const std::string data = folder.path + "/files/" + name;
    struct stat data_info {};
    // lstat, so data that is a symbolic link is neither a folder nor a regular file and gets size
    // 0.
    if (::lstat(data.c_str(), &data_info) != 0) continue;  // an info file without its data

    GKeyFile* info = g_key_file_new();
    const bool read = g_key_file_load_from_file(
        info, (folder.path + "/info/" + name + kInfoSuffix).c_str(), G_KEY_FILE_NONE, nullptr);
    // An unreadable info file still yields an item, with no original path and time 0.
    const std::string original = read ? OriginalPath(info, folder) : std::string();
    RecycleBinItem item;
    item.timeDeleted = read ? DeletionTime(info) : 0;
    g_key_file_free(info);

    // "/home/u/a.txt" splits into name "a.txt" and location "/home/u"; "/a.txt" gets location "/";
    // with no slash both stay empty and no full path is built.
    const std::size_t slash = original.find_last_of('/');
    if (slash != std::string::npos) {
      item.itemName = Utf8ToWide(original.substr(slash + 1));
      item.originalLocation = Utf8ToWide(slash == 0 ? "/" : original.substr(0, slash));
    }
    if (!item.itemName.empty() && !item.originalLocation.empty()) {
      const char16_t last = item.originalLocation.back();
      // The separator is skipped when the location already ends in one, so "/" and "a.txt" give
      // "/a.txt".
      item.originalFullPath =
          item.originalLocation + (last == u'/' || last == u'\\' ? u"" : u"/") + item.itemName;
    }
    item.recycleFilePath = Utf8ToWide(data);
    item.parsingName = item.recycleFilePath;
    item.isFolder = S_ISDIR(data_info.st_mode);
    item.size =
        item.isFolder
            ? FolderTotal(data, stop)
            : (S_ISREG(data_info.st_mode) ? static_cast<std::uint64_t>(data_info.st_size) : 0);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace quorvane
