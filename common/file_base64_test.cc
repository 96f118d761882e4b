/*
 * Checks ReadFileAsBase64 against the system base64 tool over several file sizes, and checks that
 * failures leave the output untouched.
 */
#include "common/file_base64.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"

namespace quorvane {
namespace {

TEST(FileBase64Test, MatchesTheBase64Tool) {
  ScopedTempDir dir;
  // Sizes 1, 2 and 3 end with two, one and no "=" of padding; size 0 gives empty text.
  for (std::size_t size : {0u, 1u, 2u, 3u, 1000u, 70001u}) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 7919 % 251));
    const std::string path = dir.WriteFile("in.bin", bytes);
    ASSERT_EQ(RunShell("base64 -w0 " + ShellQuote(path) + " > " + ShellQuote(dir / "out.txt")), 0);
    // Starts with "stale" so a stale output would show as a mismatch.
    std::string encoded = "stale";
    ASSERT_EQ(ReadFileAsBase64(path, &encoded), kErrorSuccess);
    EXPECT_EQ(encoded, ScopedTempDir::ReadFile(dir / "out.txt")) << size;
  }
  std::string untouched = "kept";
  EXPECT_EQ(ReadFileAsBase64(dir / "missing", &untouched), kErrorReadFault);
  // A directory cannot be read as a file and gives the same code as a missing one.
  EXPECT_EQ(ReadFileAsBase64(dir.path(), &untouched), kErrorReadFault);
  EXPECT_EQ(untouched, "kept");
}

}  // namespace
}  // namespace quorvane
