// The statements that both entry writers and the entry deletion run inside
// their transaction: the reference counts of stored files, the look-ups of
// stored files by content and by guid, and the entry row built from the
// page's entry object.
//
// Every value goes into SQL as a bound parameter, never pasted into the text,
// so guids and hashes holding quotes or backslashes select exactly the rows
// whose texts are equal. Each function returns SQLITE_OK when its statement
// compiled and ran to the end, else the engine's code: a statement that fails
// while it runs counts as a failure too, so the caller rolls back.
#ifndef VELMORA_CORE_ARTICLE_STATEMENTS_H_
#define VELMORA_CORE_ARTICLE_STATEMENTS_H_

#include <cstdint>
#include <string>

#include "common/value_tree.h"

struct sqlite3;

namespace quorvane {

// referred - 1 for the file `guid`.
int DropFileReference(sqlite3* db, const std::string& guid);

// referred + 1 for every file with this content (hash and size).
int AddFileReference(sqlite3* db, const std::string& hash, std::int64_t size);

// Deletes every file that no entry refers to any more (referred <= 0).
int DeleteUnreferencedFiles(sqlite3* db);

// The guid of the last file row with this hash and size whose guid is not
// NULL; `found` tells whether any row has this content at all.
int FindStoredFile(sqlite3* db, const std::string& hash, std::int64_t size, std::string* guid,
                   bool* found);

// The hash and size of the file `guid` as the last matching row holds them:
// a NULL hash leaves `hash` as it was, and so does a size of 0 for `size`.
int ReadStoredFileKey(sqlite3* db, const std::string& guid, std::string* hash,
                      std::int64_t* size);

// Inserts (empty `entry_guid`) or updates (the row whose guid is
// `entry_guid`) one entry of logs from an object whose keys are column names
// of logs: each key one column, its value bound by kind (a boolean as 1 or 0,
// a number that is a 32-bit integer as an integer, any other number as a
// double, a text as UTF-8, null as NULL; arrays and objects bind nothing and
// leave the column NULL). A key that is not a column of logs, an object
// without keys, or anything but an object fails with SQLITE_ERROR before any
// statement is compiled.
int WriteEntryRow(sqlite3* db, const ValueTree& entry, const std::string& entry_guid);

}  // namespace quorvane

#endif  // VELMORA_CORE_ARTICLE_STATEMENTS_H_
