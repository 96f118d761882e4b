/*
 * Checks that paths, numbers and tag come back exactly as given, and that asking does not clear
 * the kept drag.
 */
#include "windows/drag_in.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_drag_source.h"

namespace quorvane {
namespace {

TEST(DragInTest, AnswersTheKeptPathsUnchangedAndKeepsThem) {
  FakeDroppedFiles drops;
  // With nothing dragged, the path list is empty.
  EXPECT_TRUE(AnswerDropFiles(drops, 1, 2, "t").paths.empty());

  // Quotes, backslashes and newlines must come back unescaped.
  drops.paths = {"/home/u/a \"quoted\".txt", "/home/u/back\\slash", "/home/u/line\nbreak"};
  const DropFilesAnswer answer = AnswerDropFiles(drops, 10, -20, "tag 'x'");
  EXPECT_EQ(answer.paths, drops.paths);
  EXPECT_EQ(answer.first, 10);
  EXPECT_EQ(answer.second, -20);
  EXPECT_EQ(answer.tag, "tag 'x'");
  // A second call gets the same list.
  EXPECT_EQ(AnswerDropFiles(drops, 0, 0, "").paths, drops.paths);
}

}  // namespace
}  // namespace quorvane
