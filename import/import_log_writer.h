// Writing one imported entry into the temporary database's import_logs, in
// the column forms the diary's logs table keeps (the merge copies the rows
// unchanged).
#ifndef VELMORA_IMPORT_IMPORT_LOG_WRITER_H_
#define VELMORA_IMPORT_IMPORT_LOG_WRITER_H_

#include <functional>
#include <string>
#include <vector>

#include "import/import_records.h"

struct sqlite3;

namespace quorvane {

// What every entry of one import carries besides its own values.
struct ImportLogOwner {
  std::string user;        // the user column
  std::string descriptor;  // the import column, by which the import is removed again
};

// Writes the entry as one row of import_logs of `db` under a new guid (also
// set in `article`): its date must already be "YYYY-MM-DD HH:MM:SS". An
// empty svg is stored as NULL, and an empty image or attachment list as
// NULL with a count of 0. True when the row was written; `stop` cuts the
// list-building loops short.
bool InsertImportLog(sqlite3* db, Article& article, const ImportLogOwner& owner,
                     const std::function<bool()>& stop);

// [{"filename":..,"guid":..},...] without spaces, both texts escaped.
std::string FileRefsJson(const std::vector<ArticleFileRef>& refs,
                         const std::function<bool()>& stop);

// [{"name":..,"value":..,"numbers":[..],"expression":..},...] without
// spaces: "value" the text, else the bool, else the number; numbers in
// fixed notation with six decimals ("%f" in the C locale; a number JSON
// cannot hold is null). "[]" without properties.
std::string PropertiesJson(const std::vector<ArticleProperty>& properties,
                           const std::function<bool()>& stop);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_IMPORT_LOG_WRITER_H_
