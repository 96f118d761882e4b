// Test seam of the cipher VFS: a function called before each change it
// passes on to a file that outlives the process (a write, sync or truncation
// of a diary or one of its logs, a deletion), so that a test can end the
// process at an exact step of a transaction or a re-key. The program never
// sets it; temporary files do not count.
#ifndef VELMORA_CORE_CIPHER_CIPHER_STEP_HOOK_H_
#define VELMORA_CORE_CIPHER_CIPHER_STEP_HOOK_H_

namespace quorvane::cipher_internal {

using DurableStepHook = void (*)();

// Installs `hook` (null: none) for every connection of the process.
void SetDurableStepHook(DurableStepHook hook);

// Calls the installed hook, if any.
void DurableStep();

}  // namespace quorvane::cipher_internal

#endif  // VELMORA_CORE_CIPHER_CIPHER_STEP_HOOK_H_
