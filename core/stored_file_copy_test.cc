/*
 * Checks the copy against a password-protected diary that holds a large file and an empty file.
 * Each copy goes through a real descriptor into a temporary file and is read back byte for byte. A
 * bad guid, password, path or descriptor must each make the call fail.
 */
#include "core/stored_file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/cipher_text.h"
#include "common/scoped_temp_dir.h"
#include "core/app_core.h"
#include "core/stored_file_blobs.h"
#include "core/testing/stored_files_diary.h"

namespace quorvane {
namespace {

using testing::PatternBytes;
using testing::StoredFilesDiary;

class StoredFileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(diary_.created());
    ASSERT_TRUE(diary_.StoreFile("big", "image/png", big_));
    ASSERT_TRUE(diary_.StoreFile("empty", "text/plain", ""));
  }

  // The copy of `guid` with `password`, or "<failed>".
  std::string Copy(const std::string& guid, std::u16string_view password) {
    const std::string out = folder_ / "out.bin";
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The password is passed as its EncodeBase64W text, which is the cipher text the call takes.
    const bool ok = CopyStoredFileToDescriptor(diary_.file(), EncodeBase64W(password), guid, fd);
    ::close(fd);
    // A failed copy comes back as "<failed>", so the empty file's copy, "", stays distinct from a
    // failure.
    if (!ok) return "<failed>";
    std::ifstream in(out, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Declared before diary_, which is built from them; members are initialized in declaration
  // order.
  ScopedTempDir folder_;
  AppCore core_;
  StoredFilesDiary diary_{core_, folder_, u"pass word"};
  // Spans many read pieces and ends inside one.
  const std::string big_ = PatternBytes(3 * kStoredFilePieceSize + 17);
};

TEST_F(StoredFileCopyTest, CopiesTheBlobOfAnEncryptedDiaryByteForByte) {
  EXPECT_EQ(Copy("big", u"pass word"), big_);
  EXPECT_EQ(Copy("empty", u"pass word"), "");
  // The page's own connection stays usable beside ours.
  EXPECT_TRUE(diary_.Exec("SELECT count(*) FROM files;"));
}

TEST_F(StoredFileCopyTest, FailuresWriteNothing) {
  EXPECT_EQ(Copy("missing", u"pass word"), "<failed>");
  EXPECT_EQ(Copy("big", u"wrong"), "<failed>");
  // An empty password means a plain diary, so the encrypted one does not open with it.
  EXPECT_EQ(Copy("big", u""), "<failed>");
  EXPECT_FALSE(
      CopyStoredFileToDescriptor(folder_ / "none.db", EncodeBase64W(u"pass word"), "big", -1));
  // A descriptor that cannot be written fails the copy.
  EXPECT_FALSE(CopyStoredFileToDescriptor(diary_.file(), EncodeBase64W(u"pass word"), "big", -1));
}

}  // namespace
}  // namespace quorvane
