// Imports parse dates on their worker threads while other tasks run: each
// thread keeps its own compiled patterns and gets the same answers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "content/text_date.h"

namespace quorvane {
namespace {

TEST(TextDateThreadTest, ThreadsParseAlike) {
  const std::u16string texts[] = {
      u"令和元年5月1日", u"Sept 9, 2024", u"31/12/1999", u"２０２４／０３／０５",
      u"nothing",        u"午後3:05",     u"3:00 Pm"};
  std::atomic<int> mismatches = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        for (const std::u16string& text : texts) {
          const TextDate date = ParseDateFromText(text);
          const TextTime time = ParseTimeFromText(text);
          const TextDate again = ParseDateFromText(text);
          if (date.found != again.found || date.year != again.year || date.day != again.day) {
            ++mismatches;
          }
          if (text == u"午後3:05" && (!time.found || time.hour != 15)) ++mismatches;
          if (text == u"Sept 9, 2024" && (!date.found || date.month != 9)) ++mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace quorvane
