/*
 * Checks the shared generator through its public calls and its seed counter: no reseed and no
 * repeated chunk within one process, no effect from a zero-byte request, and different output in a
 * forked child.
 */
#include "core/cipher/cipher_random.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

namespace quorvane {
namespace {

TEST(CipherRandomTest, SeedsOnceAndNeverRepeatsOutput) {
  uint8_t first[100];
  cipherRandomBytes(first, sizeof(first));
  const uint64_t seeds = CipherRandomSeedCount();
  // EXPECT_GE allows for seeds made by earlier tests in the same process.
  EXPECT_GE(seeds, 1u);
  std::set<std::vector<uint8_t>> seen;
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> chunk(16);
    cipherRandomBytes(chunk.data(), chunk.size());
    EXPECT_TRUE(seen.insert(chunk).second);
  }
  EXPECT_EQ(seeds, CipherRandomSeedCount());
}

TEST(CipherRandomTest, ZeroBytesChangesNothing) {
  uint8_t untouched[4] = {9, 9, 9, 9};
  const uint64_t seeds = CipherRandomSeedCount();
  // A zero count returns before locking, so nothing is seeded or written.
  cipherRandomBytes(untouched, 0);
  EXPECT_EQ(seeds, CipherRandomSeedCount());
  EXPECT_EQ(untouched[0], 9);
}

// After fork the child must not hand out the bytes the parent hands out next.
TEST(CipherRandomTest, ChildOfForkDrawsItsOwnBytes) {
  uint8_t warm[8];
  // Seeds the parent first, so the child inherits a live state and only ResetInChild keeps it from
  // repeating the parent's next bytes.
  cipherRandomBytes(warm, sizeof(warm));
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    uint8_t child[32];
    cipherRandomBytes(child, sizeof(child));
    const ssize_t n = write(fds[1], child, sizeof(child));
    _exit(n == static_cast<ssize_t>(sizeof(child)) ? 0 : 1);
  }
  uint8_t parent[32], child[32];
  cipherRandomBytes(parent, sizeof(parent));
  ASSERT_EQ(static_cast<ssize_t>(sizeof(child)), read(fds[0], child, sizeof(child)));
  int status = 0;
  waitpid(pid, &status, 0);
  close(fds[0]);
  close(fds[1]);
  EXPECT_NE(0, std::memcmp(parent, child, sizeof(parent)));
}

}  // namespace
}  // namespace quorvane
