// Logs that hold encrypted page images live under names of their own,
// "<diary>-cipherwal" and "<diary>-cipherjournal", so that an engine without
// the key never finds them: it would take their checksums (over clear pages)
// for damage and discard committed transactions. The engine keeps asking for
// "<diary>-wal" and "<diary>-journal"; the VFS maps those names by their text
// alone, because a super-journal lists its child journals as plain strings
// that may be read back in any process.
#ifndef VELMORA_CORE_CIPHER_CIPHER_LOG_NAMES_H_
#define VELMORA_CORE_CIPHER_CIPHER_LOG_NAMES_H_

#include <string>

#include "core/cipher/cipher_file.h"

namespace quorvane::cipher_internal {

enum class LogKind { kNone, kWal, kJournal };

// "-wal", "-journal" or neither, by the end of the engine's name.
LogKind StockLogKind(const char* name);

// The cipher's name for a stock log name. The suffix holds no "-" or ".":
// the unix layer finds the diary (whose mode and owner a new log copies) by
// cutting the name at its last "-".
std::string CipherLogName(const char* stock_name, LogKind kind);

// The file a stock log name stands for.
struct LogFiles {
  std::string cipher_name;
  bool stock_exists = false;
  bool cipher_exists = false;
};
LogFiles FindLogFiles(const char* stock_name, LogKind kind);

// The name that exists among the two (the cipher's first), else the stock one.
std::string ExistingLogName(const std::string& stock_name, LogKind kind);

// Both names exist: nothing tells which one the engine means. Logs why.
int RefuseBothLogs(const char* stock_name);

// A copy of `name` laid out as the engine lays out its file names (zero
// bytes around it), so that URI look-ups on it find nothing instead of
// reading outside it. Freed with FreeEngineName.
char* NewEngineName(const std::string& name);
void FreeEngineName(char* name);

// The log `log` of `owner` is about to be opened under its stock name while
// the diary is read with a key. A log this program's earlier builds wrote
// under that name is renamed to the cipher's name (folder synced), only
// under an EXCLUSIVE lock on the diary; any other log is refused with a
// message, never dropped. SQLITE_OK once renamed.
int TakeOverStockLog(CipherFile* owner, const char* stock_name, const std::string& cipher_name,
                     LogKind log);

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_CIPHER_LOG_NAMES_H_
