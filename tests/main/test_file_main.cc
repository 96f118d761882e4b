// The main() of every test executable that holds a whole folder's test files.
//
// `--velmora_test_file=<name>_test.cc` keeps only the tests written in that
// source file, read from where each test was registered, so that CTest runs
// every file in a process of its own (some tests set process-wide state) while
// the folder links once. A --gtest_filter given as well narrows the selection
// further. Naming a file that registered no test fails, so that a renamed file
// cannot pass by running nothing. Without the flag every test runs.
//
// Every test process gets a temporary home first (tests/main/test_home.h).
#include <fnmatch.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/main/test_home.h"

namespace {

constexpr std::string_view kFileFlag = "--velmora_test_file=";

// Removes the file flag from the arguments and returns its value.
std::string TakeFileFlag(int& argc, char** argv) {
  std::string file;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kFileFlag.size()) == kFileFlag) {
      file = argument.substr(kFileFlag.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return file;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& name) {
  for (const std::string& pattern : patterns)
    if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
  return false;
}

// gtest's own filter syntax: positive patterns, then '-' and negative ones.
bool PassesFilter(const std::string& filter, const std::string& name) {
  const std::size_t dash = filter.find('-');
  const std::string positive = filter.substr(0, dash);
  const std::string negative = dash == std::string::npos ? "" : filter.substr(dash + 1);
  const std::vector<std::string> wanted = Split(positive, ':');
  if (!wanted.empty() && !MatchesAny(wanted, name)) return false;
  return !MatchesAny(Split(negative, ':'), name);
}

int RunSelectedTests(int argc, char** argv) {
  const std::string file = TakeFileFlag(argc, argv);
  testing::InitGoogleMock(&argc, argv);
  if (file.empty()) return RUN_ALL_TESTS();

  const std::string user_filter = GTEST_FLAG_GET(filter);
  std::string selection;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      if (std::filesystem::path(info.file()).filename() != file) continue;
      const std::string name = std::string(info.test_suite_name()) + "." + info.name();
      if (!PassesFilter(user_filter, name)) continue;
      if (!selection.empty()) selection += ':';
      selection += name;
    }
  }
  if (selection.empty()) {
    std::fprintf(stderr, "no test of %s matches the filter \"%s\"\n", file.c_str(),
                 user_filter.c_str());
    return 1;
  }
  GTEST_FLAG_SET(filter, selection);
  return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) {
  quorvane::testing::EnterTestHome();
  const int status = RunSelectedTests(argc, argv);
  quorvane::testing::LeaveTestHome();
  return status;
}
