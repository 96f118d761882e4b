/*
 * Expands the picked paths into a list of files and searches that list by trailing name.
 * CollectPickedFiles splits the text at ";" and converts each piece to UTF-8. It walks folders
 * with ListFolder, sorting each folder's findings, and passes every file through UniqueFiles.
 * UniqueFiles drops repeats by device and inode, or by path text when stat fails.
 */
#include "import/picked_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "common/file_path.h"
#include "common/string_util.h"
#include "common/text_conversion.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Every regular file below `folder`; folders that cannot be listed add
// nothing and stop nothing.
void ListFolder(const fs::path& folder, std::vector<fs::path>& files) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<fs::path> subfolders;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    // A failed step ends this folder's listing; entries gathered so far are kept.
    if (ec) break;
    std::error_code status_error;
    // symlink_status does not follow links, so a link to a folder is never descended, while
    // is_regular_file follows the link and still takes a linked file.
    const fs::file_status link = it->symlink_status(status_error);
    if (status_error) continue;
    if (fs::is_directory(link)) {
      subfolders.push_back(it->path());
    } else if (it->is_regular_file(status_error) && !status_error) {
      files.push_back(it->path());
    }
  }
  for (const fs::path& subfolder : subfolders) ListFolder(subfolder, files);
}

// Component-wise order, as the rest of the program lists folders.
std::vector<std::string> ListFilesBelow(const std::string& root) {
  std::vector<fs::path> found;
  ListFolder(fs::path(root), found);
  // fs::path compares component by component, so "a/b" sorts before "a-b/c", although a byte
  // comparison would put "a-b/c" first because "-" is below "/".
  std::sort(found.begin(), found.end());
  std::vector<std::string> files;
  files.reserve(found.size());
  for (fs::path& path : found) files.push_back(std::move(path).string());
  return files;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Adds files in order, each once.
class UniqueFiles {
 public:
  void Add(std::string path) {
    struct stat st;
    // stat follows links, so a link and its target, or one file picked twice, share a device and
    // inode, and only the first path reached is kept.
    const bool known = ::stat(path.c_str(), &st) == 0
                           ? !identities_.insert({st.st_dev, st.st_ino}).second
                           : !unnamed_.insert(path).second;
    if (!known) files_.push_back(std::move(path));
  }
  std::vector<std::string> Take() { return std::move(files_); }

 private:
  std::vector<std::string> files_;
  std::set<std::pair<dev_t, ino_t>> identities_;
  std::set<std::string> unnamed_;  // paths that name nothing, by their text
};

}  // namespace

std::vector<std::string> CollectPickedFiles(std::u16string_view paths_text) {
  UniqueFiles files;
  for (const std::u16string& piece : SplitW(paths_text, u";")) {
    if (piece.empty()) continue;
    std::string path = StripLongPathPrefix(WideToUtf8(piece));
    if (IsFolder(path)) {
      for (std::string& file : ListFilesBelow(path)) files.Add(std::move(file));
    } else {
      files.Add(std::move(path));
    }
  }
  return files.Take();
}

std::vector<std::string> FilesEndingWith(const std::vector<std::string>& paths,
                                         std::string_view name, const std::function<bool()>& stop) {
  std::vector<std::string> found;
  for (const std::string& path : paths) {
    if (stop && stop()) break;
    if (!EndsWith(path, name)) continue;
    const std::size_t before = path.size() - name.size();
    if (before == 0 || path[before - 1] == '/' || path[before - 1] == '\\') found.push_back(path);
  }
  return found;
}

}  // namespace quorvane
