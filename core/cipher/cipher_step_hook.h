// Test seams of the cipher VFS, which the program never uses.
//
// A step hook: a function called before each change the VFS passes on to a
// file that outlives the process (a write, sync or truncation of a diary or
// one of its logs, a deletion), so that a test can end the process at an
// exact step of a transaction or a re-key. Temporary files do not count.
//
// A base VFS: the one the cipher passes its calls on to, normally the
// system's; a test puts one beneath that records what reaches the disk.
#ifndef VELMORA_CORE_CIPHER_CIPHER_STEP_HOOK_H_
#define VELMORA_CORE_CIPHER_CIPHER_STEP_HOOK_H_

#include "core/cipher/sqlite_api.h"

namespace quorvane::cipher_internal {

using DurableStepHook = void (*)();

// Installs `hook` (null: none) for every connection of the process.
void SetDurableStepHook(DurableStepHook hook);

// Calls the installed hook, if any.
void DurableStep();

// Puts the cipher VFS (registered first if need be) over `base`, or over
// the system's VFS again when null. Only while no file is open through it.
void SetBaseVfs(sqlite3_vfs* base);

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_CIPHER_STEP_HOOK_H_
