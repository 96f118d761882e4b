// Analyses on several threads at once give what one analysis alone gives:
// each thread compiles the fixed expressions it uses for itself.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "import/text_diary_analysis.h"

namespace quorvane {
namespace {

// Only the .txt paths become files to analyse, while allFiles keeps every path so the photo a
// diary mentions can be found.
std::u16string AnalyzeOnce(const std::vector<std::string>& paths) {
  std::vector<FileData> files;
  for (const std::string& path : paths) {
    if (path.ends_with(".txt")) files.push_back({path, {}, {}});
  }
  TextAnalysisOptions options;
  options.allFiles = paths;
  options.diaryExtensions = {"txt"};
  options.byteLimit = 30720;
  options.sampleLineCount = 10;
  BaseDate base{2001, 2, 3};
  StickyStop stop([] { return false; });
  return AnalyzeTextDiaries(files, options, DominantResult{}, base, stop);
}

TEST(TextDiaryAnalysisThreadTest, ConcurrentAnalysesAgree) {
  ScopedTempDir dir;
  std::string text;
  for (int day = 1; day <= 28; ++day) {
    text += "■ 2024年2月" + std::to_string(day) + "日（水）\n12:" + std::to_string(10 + day) +
            " tea [img:photo.jpg]\n\n";
  }
  // a.txt repeats the heading form and an image mention 28 times; b.txt adds a slash date and a
  // 12-hour time.
  const std::vector<std::string> paths = {dir.WriteFile("a.txt", text),
                                          dir.WriteFile("b.txt", "2024/01/02\nx 7:05 PM\n"),
                                          dir.WriteFile("photo.jpg", "j")};
  const std::u16string alone = AnalyzeOnce(paths);
  ASSERT_FALSE(alone.empty());
  std::vector<std::u16string> results(4);
  std::vector<std::thread> threads;
  for (std::u16string& result : results)
    threads.emplace_back([&paths, &result] { result = AnalyzeOnce(paths); });
  for (std::thread& thread : threads) thread.join();
  for (const std::u16string& result : results) EXPECT_EQ(result, alone);
}

}  // namespace
}  // namespace quorvane
