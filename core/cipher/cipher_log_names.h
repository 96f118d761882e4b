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

// Whether the engine would play the log at `path` back (a journal whose
// first byte is not zero) or recover it (a WAL whose header checks out).
bool InForce(const std::string& path, LogKind kind);

// The file a stock log name stands for: the one of the two names that
// exists. Where both do (a removal that did not reach the disk beside a log
// made after it), the one in force, that the engine would play back or
// recover, counts alone; of two logs in force nothing tells which belongs
// to the diary (`ambiguous`); of two stale ones the cipher's counts.
struct LogFiles {
  std::string cipher_name;
  bool stock_exists = false;
  bool cipher_exists = false;
  bool ambiguous = false;
};
LogFiles FindLogFiles(const char* stock_name, LogKind kind);

// The name of the log in force among the two (as above), else the stock one.
std::string ExistingLogName(const std::string& stock_name, LogKind kind);

// Two logs in force lie under both names. Logs why.
int RefuseBothLogs(const char* stock_name);

// A copy of `name` laid out as the engine lays out its file names (zero
// bytes around it), so that URI look-ups on it find nothing instead of
// reading outside it. Freed with FreeEngineName.
char* NewEngineName(const std::string& name);
void FreeEngineName(char* name);

// The log `log` of `owner` is about to be opened under its stock name while
// the diary is read with a key. Only under an EXCLUSIVE lock on the diary:
// a log this program's earlier builds wrote under that name is renamed to
// the cipher's name (folder synced), one that no engine would play back is
// removed; any other log is refused with a message, never dropped.
// SQLITE_OK once done.
int TakeOverStockLog(CipherFile* owner, const char* stock_name, const std::string& cipher_name,
                     LogKind log);

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_CIPHER_LOG_NAMES_H_
