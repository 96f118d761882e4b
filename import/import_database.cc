/*
 * Builds the name of the import's temporary database and creates that database as a new file
 * inside a folder made for it alone. The file is created before SQLite opens it, and each failure
 * removes whatever was already made. Close ends the connection but leaves the file, while the
 * destructor deletes the file, its journal files and the folder.
 */
#include "import/import_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace quorvane {
namespace {

std::string TwoDigits(int value) {
  // Pads only 0 to 9, so month 1 and day 2 give "01" and "02", while a negative value gets no
  // padding.
  return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

std::string MakeImportDatabaseName(const std::string& unique, int year, int month, int day) {
  // For year 2024, month 1, day 2 and unique "u", this gives "velmora-import-20240102-u.db".
  return "velmora-import-" + std::to_string(year) + TwoDigits(month) + TwoDigits(day) + "-" +
         unique + ".db";
}

std::unique_ptr<ImportDatabase> ImportDatabase::Create(const std::string& name,
                                                       const std::string& folder) {
  std::error_code error;
  std::filesystem::path directory = folder;
  // An empty folder means the standard temporary directory; a failure there sets error, which the
  // next line turns into null.
  if (directory.empty()) directory = std::filesystem::temp_directory_path(error);
  // A name with '/' is refused so the file cannot land outside the private folder.
  if (error || name.empty() || name.find('/') != std::string::npos) return nullptr;
  std::string own = (directory / "velmora-import-XXXXXX").string();
  // mkdtemp replaces the six X characters in place and creates the folder with mode 0700.
  if (mkdtemp(own.data()) == nullptr) return nullptr;
  const std::string path = own + "/" + name;
  // The entries are the user's plain text: no other user may read the file,
  // and no file or link planted under the name may be used.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    rmdir(own.c_str());
    return nullptr;
  }
  close(fd);
  sqlite3* db = nullptr;
  // SQLite is opened without its create flag, so it opens the file just made and never creates
  // another.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // The handle may be set even when opening fails, so it is closed before the file and folder
    // are removed.
    sqlite3_close(db);
    unlink(path.c_str());
    rmdir(own.c_str());
    return nullptr;
  }
  return std::unique_ptr<ImportDatabase>(new ImportDatabase(own, path, db));
}

void ImportDatabase::Close() {
  // Setting db_ to null makes a second Close, such as the one in the destructor, do nothing.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

ImportDatabase::~ImportDatabase() {
  Close();
  // Unlinking names that do not exist just fails, so all four suffixes are tried whichever journal
  // mode was used.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) unlink((path_ + suffix).c_str());
  rmdir(folder_.c_str());
}

}  // namespace quorvane
