// Random bytes for nonces and salts: a ChaCha20 keystream generator seeded
// from the operating system, shared by the whole process.
#ifndef VELMORA_CORE_CIPHER_CIPHER_RANDOM_H_
#define VELMORA_CORE_CIPHER_CIPHER_RANDOM_H_

#include <cstdint>

namespace quorvane {

// Fills `output` with `count` random bytes. Thread-safe; reseeds after fork
// so that parent and child never hand out the same bytes. Aborts the process
// when the system source fails.
void cipherRandomBytes(uint8_t* output, uint64_t count);

// How many times the generator has drawn its key and nonce from the system.
uint64_t CipherRandomSeedCount();

}  // namespace quorvane

#endif  // VELMORA_CORE_CIPHER_CIPHER_RANDOM_H_
