// The engine's API as the cipher sources see it: linked directly into the
// program, or through the routine table when built as a loadable extension
// for the stock sqlite3 shell.
#ifndef VELMORA_CORE_CIPHER_SQLITE_API_H_
#define VELMORA_CORE_CIPHER_SQLITE_API_H_

#ifdef VELMORA_CIPHER_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#endif  // VELMORA_CORE_CIPHER_SQLITE_API_H_
