// The private database an import writes first: a plain SQLite file in the
// user's temporary folder, made by this process alone (mode 0600, created
// exclusively before SQLite opens it) and deleted with its journal when the
// import ends, however it ends. It lies in a folder of its own (mode 0700):
// SQLite creates the journal beside it by a name others could foresee, and
// follows a link planted there.
#ifndef VELMORA_IMPORT_IMPORT_DATABASE_H_
#define VELMORA_IMPORT_IMPORT_DATABASE_H_

#include <memory>
#include <string>

struct sqlite3;

namespace quorvane {

// "velmora-import-" + year + two-digit month + two-digit day + "-" + unique + ".db".
std::string MakeImportDatabaseName(const std::string& unique, int year, int month, int day);

class ImportDatabase {
 public:
  // A new, empty database file `name` in a new private folder below `folder`
  // (the temporary folder when empty), open on SQLite's default file system;
  // null when the folder is missing or unwritable or SQLite cannot open it.
  static std::unique_ptr<ImportDatabase> Create(const std::string& name,
                                                const std::string& folder = {});

  // Closes the connection and deletes the file, its journal and its folder.
  ~ImportDatabase();

  ImportDatabase(const ImportDatabase&) = delete;
  ImportDatabase& operator=(const ImportDatabase&) = delete;

  // The connection; null once closed.
  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }

  // Closes the connection, keeping the file (for the merge to attach).
  void Close();

 private:
  ImportDatabase(std::string folder, std::string path, sqlite3* db)
      : folder_(std::move(folder)), path_(std::move(path)), db_(db) {}

  std::string folder_;
  std::string path_;
  sqlite3* db_;
};

}  // namespace quorvane

#endif  // VELMORA_IMPORT_IMPORT_DATABASE_H_
