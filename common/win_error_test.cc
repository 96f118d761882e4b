/*
 * Checks the errno translation against the page's numbers, that an unknown errno never comes out
 * as success, and that the last error is kept separately for each thread.
 */
#include "common/win_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace quorvane {
namespace {

TEST(WinErrorTest, MapsErrnoToThePageNumbers) {
  struct Case {
    int errno_value;
    WinError expected;
  } const cases[] = {
      {0, 0}, {ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5},
      {ENOSPC, 112}, {EEXIST, 183}, {ENOTEMPTY, 145},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WinErrorFromErrno(c.errno_value), c.expected) << c.errno_value;
  }
}

TEST(WinErrorTest, UnknownErrnoIsNeverSuccess) {
  EXPECT_EQ(WinErrorFromErrno(-12345), kErrorGenFailure);
}

TEST(WinErrorTest, LastErrorIsPerThread) {
  SetLastError(kErrorAccessDenied);
  // Starts at 99 rather than 0, so that a lambda that never assigned it would fail the check
  // below.
  WinError seen_elsewhere = 99;
  // The new thread has its own last error, which was never set, so it must read 0 and not the 5
  // set above.
  std::thread([&] { seen_elsewhere = GetLastError(); }).join();
  EXPECT_EQ(seen_elsewhere, kErrorSuccess);
  EXPECT_EQ(SetLastErrorFromErrno(ENOENT), kErrorFileNotFound);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

}  // namespace
}  // namespace quorvane
