/*
 * Tests the stored-file load end to end through AppCore. Each case stores a blob in a diary,
 * starts a load with BeginLoadImage, waits until the core is idle, then pops every slice of the
 * result and checks slicing, positions, text decoding and status codes. Every test runs twice,
 * once on a diary without a password and once on one with a password, chosen by the test
 * parameter. Load builds the request from the diary's path, and PopImage gathers the pops of one
 * load.
 */
#include "core/load_image_task.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/attachment_task_kinds.h"
#include "core/testing/stored_files_diary.h"

namespace quorvane {
namespace {

using testing::PatternBytes;
using testing::StoredFilesDiary;

// Busy-waits until the core has no work left, so every result is complete before it is popped;
// yielding hands the processor to the worker meanwhile.
void WaitIdle(AppCore& core) {
  while (core.IsProcessing()) std::this_thread::yield();
}

// Every pop of the first completed image, in order.
std::vector<TaskResult> PopImage(AppCore& core) {
  std::vector<TaskResult> pops;
  // Collects pops only while the next finished task is an image load, and stops early if a pop
  // fails.
  while (core.GetPopTaskType() == kTaskTypeLoadImage) {
    TaskResult result;
    if (!core.PopTaskResult(result)) break;
    // The last slice is the one whose position has reached the size; for an empty blob 0 >= 0
    // makes the first pop the last, so exactly one pop is taken.
    const bool last = result.base64Position >= result.base64Size;
    pops.push_back(std::move(result));
    if (last) break;
  }
  return pops;
}

// In text mode the base64 field carries the decoded text, so joining it gives the text rather than
// base64.
std::string Joined(const std::vector<TaskResult>& pops) {
  std::string all;
  for (const TaskResult& pop : pops) all += pop.base64;
  return all;
}

// The expected base64 is computed here, independently of the task, from the raw stored bytes.
std::string Base64Of(const std::string& bytes) {
  std::string text;
  Base64Encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, text);
  return text;
}

// The parameter is the diary's password; an empty one gives the unencrypted diary.
class LoadImageTaskTest : public ::testing::TestWithParam<std::u16string> {
 protected:
  // The attachment task kinds must be registered on the core before BeginLoadImage can create the
  // task.
  void SetUp() override {
    RegisterAttachmentTaskKinds(core_.task_factories());
    ASSERT_TRUE(diary_.created());
  }

  // Sets read_flag to choose text mode; the extra request text is filled in, but no test checks it
  // against any result.
  std::vector<TaskResult> Load(const std::string& guid, bool as_text,
                               std::u16string user = u"花子") {
    LoadImageRequest request;
    request.path = diary_.path();
    request.guid = Utf8ToWide(guid);
    request.user_name = std::move(user);
    request.read_flag = as_text;
    request.text = u"kept";
    EXPECT_TRUE(core_.BeginLoadImage(std::move(request)));
    WaitIdle(core_);
    return PopImage(core_);
  }

  ScopedTempDir folder_;
  AppCore core_;
  // Members are built in declaration order, so the diary is built after the folder and the core it
  // uses.
  StoredFilesDiary diary_{core_, folder_, GetParam()};
};

TEST_P(LoadImageTaskTest, Base64OfEveryBlobSizeComesBackInSlices) {
  // Sizes around slice boundaries: 767 bytes encode to 4 * 256 = 1024 characters, exactly one
  // slice, and 10000 bytes to 4 * 3334 = 13336 characters, 14 slices.
  for (std::size_t size : {1u, 767u, 9999u, 10000u, 10001u, 20000u, 100000u}) {
    SCOPED_TRACE(size);
    const std::string guid = "{image-" + std::to_string(size) + "}";
    const std::string bytes = PatternBytes(size, static_cast<unsigned>(size));
    ASSERT_TRUE(diary_.StoreFile(guid, "image/png", bytes));

    const std::vector<TaskResult> pops = Load(guid, false);
    const std::string expected = Base64Of(bytes);
    // Ceiling division of the base64 length by the slice size; 1 byte gives 4 characters, so (4 +
    // 1023) / 1024 = 1 pop.
    ASSERT_EQ(pops.size(), (expected.size() + kImageSliceBytes - 1) / kImageSliceBytes);
    std::int64_t position = 0;
    for (const TaskResult& pop : pops) {
      EXPECT_EQ(pop.type, kTaskTypeLoadImage);
      EXPECT_EQ(pop.error, 0);
      EXPECT_EQ(pop.filepath, diary_.path());
      EXPECT_EQ(pop.guid, Utf8ToWide(guid));
      EXPECT_EQ(pop.userName, u"花子");
      EXPECT_EQ(pop.imageType, u"image/png");
      EXPECT_EQ(pop.base64Size, static_cast<std::int64_t>(expected.size()));
      position += static_cast<std::int64_t>(pop.base64.size());
      // Each pop's position must equal the running total of the characters handed out so far.
      EXPECT_EQ(pop.base64Position, position);
    }
    EXPECT_TRUE(Joined(pops) == expected);
    EXPECT_TRUE(Base64DecodeToString(Joined(pops)) == bytes);
    // Once the last slice is popped the task must be gone from the core.
    EXPECT_EQ(core_.GetTaskCount(), 0);
  }
}

// 2250 bytes encode to 4 * 750 = 3000 characters, which split as 1024 + 1024 + 952.
TEST_P(LoadImageTaskTest, ThreeThousandCharactersComeOutAsThreeSlices) {
  ASSERT_TRUE(diary_.StoreFile("{g}", "image/gif", PatternBytes(2250)));
  const std::vector<TaskResult> pops = Load("{g}", false);
  ASSERT_EQ(pops.size(), 3u);
  const std::vector<std::size_t> sizes = {pops[0].base64.size(), pops[1].base64.size(),
                                          pops[2].base64.size()};
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1024, 1024, 952}));
  EXPECT_EQ(pops[0].base64Position, 1024);
  EXPECT_EQ(pops[1].base64Position, 2048);
  EXPECT_EQ(pops[2].base64Position, 3000);
  EXPECT_EQ(core_.GetCompleteTaskCount(), 0);
}

// The first three-byte character occupies bytes 1023 to 1025, so a 1024-byte cut would land inside
// it; the slice must stop at 1023.
TEST_P(LoadImageTaskTest, SlicesOfTextNeverSplitACharacter) {
  // 1023 ASCII bytes put the first slice's boundary inside a three-byte character.
  const std::string text = std::string(1023, 'a') + "漢字かな交じり" + std::string(2000, 'b') + "終";
  ASSERT_TRUE(diary_.StoreFile("{t}", "text/plain", text));
  const std::vector<TaskResult> pops = Load("{t}", true);
  ASSERT_GE(pops.size(), 2u);
  EXPECT_EQ(pops[0].base64.size(), 1023u);
  EXPECT_TRUE(pops[1].base64.starts_with("漢"));
  for (const TaskResult& pop : pops) {
    EXPECT_LE(pop.base64.size(), kImageSliceBytes);
    // A slice holding part of a character would not survive the round trip through UTF-16
    // unchanged.
    EXPECT_EQ(WideToUtf8(Utf8ToWide(pop.base64)), pop.base64);  // whole characters only
  }
  EXPECT_EQ(Joined(pops), text);
  EXPECT_EQ(pops[0].imageType, u"text/plain");
}

TEST_P(LoadImageTaskTest, TextIsDecodedByTheEncodingItWasStoredIn) {
  const std::string words = "日本語のテキスト\r\n二行目";
  // The same words are stored three ways: as Shift_JIS, as UTF-16 little-endian with its
  // byte-order mark, and as UTF-8 with its byte-order mark.
  ASSERT_TRUE(diary_.StoreFile("{sjis}", "text/plain", Utf8ToShiftJis(words)));
  const std::u16string wide = Utf8ToWide(words);
  std::string utf16 = "\xFF\xFE";
  // Each UTF-16 unit is written low byte first, then high byte, to match the little-endian mark.
  for (char16_t unit : wide) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  ASSERT_TRUE(diary_.StoreFile("{utf16}", "text/plain", utf16));
  ASSERT_TRUE(diary_.StoreFile("{bom}", "text/plain", "\xEF\xBB\xBF" + words));

  for (const char* guid : {"{sjis}", "{utf16}", "{bom}"}) {
    SCOPED_TRACE(guid);
    const std::vector<TaskResult> pops = Load(guid, true);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].error, 0);
    // All three must come back as the same UTF-8 text, so the UTF-8 byte-order mark is not part of
    // the output.
    EXPECT_EQ(pops[0].base64, words);
  }
}

TEST_P(LoadImageTaskTest, TextReadsNoFurtherThanTheBlobNorTheStoredSize) {
  // The size column caps how much is read: a stored size larger than the blob still yields only
  // the blob, 5 cuts "truncated" to "trunc", and a negative size yields an empty text with status
  // 0.
  ASSERT_TRUE(diary_.StoreFile("{long}", "text/plain", "short", /*size_column=*/1000000));
  ASSERT_TRUE(diary_.StoreFile("{cut}", "text/plain", "truncated", /*size_column=*/5));
  ASSERT_TRUE(diary_.StoreFile("{neg}", "text/plain", "negative", /*size_column=*/-4));
  EXPECT_EQ(Joined(Load("{long}", true)), "short");
  EXPECT_EQ(Joined(Load("{cut}", true)), "trunc");
  const std::vector<TaskResult> negative = Load("{neg}", true);
  ASSERT_EQ(negative.size(), 1u);
  EXPECT_EQ(negative[0].error, 0);
  EXPECT_EQ(negative[0].base64, "");
}

// An empty blob still counts as found, in both modes, and its single pop has size and position 0.
TEST_P(LoadImageTaskTest, AnEmptyBlobIsFoundAndPoppedOnce) {
  ASSERT_TRUE(diary_.StoreFile("{empty}", "image/png", ""));
  for (bool as_text : {false, true}) {
    const std::vector<TaskResult> pops = Load("{empty}", as_text);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].error, 0);
    EXPECT_EQ(pops[0].base64Size, 0);
    EXPECT_EQ(pops[0].base64Position, 0);
    EXPECT_EQ(core_.GetTaskCount(), 0);
  }
}

// An unknown guid gives 110 in both modes; a path that is not an open diary gives 2, with the path
// echoed back in the result.
TEST_P(LoadImageTaskTest, MissingRowsAndClosedDiariesFail) {
  for (bool as_text : {false, true}) {
    const std::vector<TaskResult> pops = Load("{nobody}", as_text);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].error, 110);
    EXPECT_EQ(pops[0].base64Size, 0);
  }
  LoadImageRequest request;
  request.path = u"/not/open.db";
  request.guid = u"{x}";
  ASSERT_TRUE(core_.BeginLoadImage(std::move(request)));
  WaitIdle(core_);
  const std::vector<TaskResult> pops = PopImage(core_);
  ASSERT_EQ(pops.size(), 1u);
  EXPECT_EQ(pops[0].error, 2);
  EXPECT_EQ(pops[0].filepath, u"/not/open.db");
}

TEST_P(LoadImageTaskTest, ACancelledLoadLeavesNoResult) {
  // The blob is large, so the cancel below will likely reach the task while it is still queued or
  // reading.
  ASSERT_TRUE(diary_.StoreFile("{big}", "image/png", PatternBytes(2'000'000)));
  LoadImageRequest request;
  request.path = diary_.path();
  request.guid = u"{big}";
  request.user_name = u"u";
  ASSERT_TRUE(core_.BeginLoadImage(std::move(request)));
  core_.CancelLoadImage(u"{big}", u"u");
  WaitIdle(core_);
  // Cancelled while queued or running, or finished first and then deleted.
  EXPECT_EQ(core_.GetTaskCount(), 0);
}

// Names the two instances by whether the password is empty.
INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, LoadImageTaskTest,
                         ::testing::Values(std::u16string(), std::u16string(u"pass word")),
                         [](const ::testing::TestParamInfo<std::u16string>& param_info) {
                           return param_info.param.empty() ? "Plain" : "Encrypted";
                         });

}  // namespace
}  // namespace quorvane
