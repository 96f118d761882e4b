/*
 * Hands out random bytes from one process-wide generator whose key and nonce come from getrandom
 * and whose one-block buffer, refilled through chacha20Xor, callers drain under a mutex. A zero
 * counter forces a reseed before the next block. The child's fork handler sets the counter to
 * zero, and the mutex held across fork keeps the child from copying a half-updated state.
 */
#include "core/cipher/cipher_random.h"

#include <pthread.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/cipher/chacha20.h"

namespace quorvane {
namespace {

struct Generator {
  std::mutex mutex;
  uint8_t key[kChaCha20KeySize] = {};
  uint8_t nonce[kChaCha20NonceSize] = {};
  uint32_t counter = 0;
  uint8_t buffer[kChaCha20BlockSize] = {};
  uint32_t unread = 0;
  uint64_t seeds = 0;
};

Generator& TheGenerator() {
  static Generator* generator = new Generator;  // never destroyed: used until exit
  return *generator;
}

void FillFromSystem(uint8_t* out, size_t size) {
  while (size > 0) {
    // getrandom may return fewer bytes than asked, so the loop advances past them and asks again
    // for the rest.
    const ssize_t n = getrandom(out, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();  // never hand out bytes from an unseeded state
    }
    out += n;
    size -= static_cast<size_t>(n);
  }
}

void LockForFork() { TheGenerator().mutex.lock(); }
void UnlockInParent() { TheGenerator().mutex.unlock(); }
void ResetInChild() {
  Generator& g = TheGenerator();
  g.counter = 0;  // the child draws a fresh key and nonce before its first byte
  g.unread = 0;
  g.mutex.unlock();
}

void InstallForkHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TheGenerator();
    pthread_atfork(LockForFork, UnlockInParent, ResetInChild);
  });
}

}  // namespace

void cipherRandomBytes(uint8_t* output, uint64_t count) {
  if (count == 0) return;
  InstallForkHandlers();
  Generator& g = TheGenerator();
  std::lock_guard<std::mutex> lock(g.mutex);
  while (count > 0) {
    if (g.unread == 0) {
      if (g.counter == 0) {
        FillFromSystem(g.key, sizeof(g.key));
        FillFromSystem(g.nonce, sizeof(g.nonce));
        ++g.seeds;
      }
      chacha20Xor(g.buffer, sizeof(g.buffer), g.key, g.nonce, g.counter);
      ++g.counter;
      g.unread = kChaCha20BlockSize;
    }
    // If the block is 64 bytes, a 100-byte request takes 64, refills, takes 36 and leaves 28
    // unread for the next call.
    const uint32_t take = count < g.unread ? static_cast<uint32_t>(count) : g.unread;
    // Reads from the first byte not yet handed out.
    std::memcpy(output, g.buffer + (kChaCha20BlockSize - g.unread), take);
    output += take;
    count -= take;
    g.unread -= take;
  }
}

uint64_t CipherRandomSeedCount() {
  Generator& g = TheGenerator();
  std::lock_guard<std::mutex> lock(g.mutex);
  return g.seeds;
}

}  // namespace quorvane
