// Entry point of the loadable extension that gives the stock sqlite3 shell
// the cipher VFS:  .load PATH  then  .open "file:diary.db?vfs=velmora_cipher&key=..."
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "core/cipher/cipher_vfs.h"

extern "C" {

int sqlite3_velmoracipher_init(sqlite3*, char** error, const sqlite3_api_routines* api);
int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api);

int sqlite3_velmoracipher_init(sqlite3*, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  const int rc = quorvane::RegisterCipherVfs();
  if (rc != SQLITE_OK) {
    if (error != nullptr) *error = sqlite3_mprintf("cannot register %s", quorvane::kCipherVfsName);
    return rc;
  }
  return SQLITE_OK_LOAD_PERMANENTLY;  // the VFS outlives the connection that loaded it
}

int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  return sqlite3_velmoracipher_init(db, error, api);
}

}  // extern "C"
