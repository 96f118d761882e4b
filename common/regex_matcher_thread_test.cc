#include <gtest/gtest.h>
#include <locale.h>

#include <string>
#include <thread>
#include <vector>

#include "common/regex_matcher.h"

namespace quorvane {
namespace {

// Import tasks match on worker threads while other threads may run under
// their own locale: each search stays byte-wise and leaves every thread's
// locale as it found it.
TEST(RegexMatcherThreadTest, WorkersMatchBytesAndKeepTheirLocales) {
  locale_t utf8 = newlocale(LC_ALL_MASK, "ja_JP.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) {
    utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  }
  if (utf8 == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no UTF-8 locale";

  std::string text;
  for (int i = 0; i < 500; ++i) text += "日記 Entry ";
  constexpr int kThreads = 6;
  std::vector<std::size_t> counts(kThreads, 0);
  std::vector<int> kept_locale(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const bool own_locale = t % 2 == 0;
      if (own_locale) uselocale(utf8);
      const locale_t before = uselocale(static_cast<locale_t>(nullptr));
      for (int round = 0; round < 20; ++round) {
        // "." is one byte: "日記" is six of them, and "日.." ends inside "記".
        counts[t] += RegexFindAll("^.{6} entry", text, [] { return false; }, 3, false).size();
        for (const RegexMatch& match : RegexFindAll("日..", text, [] { return false; }, 3, false)) {
          counts[t] += match.text.size();
        }
      }
      kept_locale[t] = uselocale(static_cast<locale_t>(nullptr)) == before;
      if (own_locale) uselocale(LC_GLOBAL_LOCALE);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(counts[t], 20u * (1 + 500 * 5)) << t;
    EXPECT_TRUE(kept_locale[t]) << t;
  }
  freelocale(utf8);
}

}  // namespace
}  // namespace quorvane
