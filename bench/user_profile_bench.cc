// The user profile of the twenty-year encrypted diary of the search
// benchmark (one entry of about 1 KB a day, every fifth with emoji) with an
// emoji list of a few thousand, as the page sends it, against the `mecab`
// command tokenising the same texts with the same dictionary in the same
// run. Our side includes a statement per statistic over the diary (its
// pages read and decoded by the first, kept in the engine's cache for the
// pass) and every statistic (the dictionary is loaded by the first run of
// the process and kept); the command's its process start and dictionary
// load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/testing/mecab_program_folder.h"
#include "analysis/user_profile_task.h"
#include "bench/sample_diary.h"
#include "common/cipher_text.h"
#include "common/text_conversion.h"
#include "core/app_core.h"

namespace quorvane::bench {
namespace {

// Single pictographs, flags and family sequences: about three thousand.
std::vector<std::u16string> PageEmojiList() {
  std::vector<std::u16string> emoji;
  for (char32_t c = U'\U0001F300'; c <= U'\U0001FAFF'; ++c) {
    emoji.push_back(Utf8ToWide(Utf32ToUtf8(std::u32string(1, c))));
  }
  for (char32_t a = 0; a < 26; ++a) {
    for (char32_t b = 0; b < 26; b += 2) {
      emoji.push_back(
          Utf8ToWide(Utf32ToUtf8(std::u32string{U'\U0001F1E6' + a, U'\U0001F1E6' + b})));
    }
  }
  const std::u16string people[] = {u"👨", u"👩", u"👧", u"👦"};
  for (const std::u16string& a : people) {
    for (const std::u16string& b : people) {
      for (const std::u16string& c : people) emoji.push_back(a + u"\u200D" + b + u"\u200D" + c);
    }
  }
  return emoji;
}

class ProfileBed {
 public:
  static ProfileBed& Get() {
    static ProfileBed bed;
    return bed;
  }

  bool ok() const { return ok_; }
  AppCore& core() { return core_; }
  const std::u16string& diary() const { return diary_; }
  const std::string& folder() const { return program_.base(); }
  const std::vector<std::u16string>& emoji() const { return emoji_; }

  std::string Command() const {
    return "mecab -r '" + program_.resource_file() + "' -d '" + program_.dictionary_folder() +
           "' -b " + std::to_string(longest_line_ + 65536) + " < '" + lines_file_ + "' > /dev/null";
  }

 private:
  ProfileBed() : emoji_(PageEmojiList()) {
    std::vector<SampleEntry> entries = SampleDiaryEntries();
    for (std::size_t i = 0; i < entries.size(); i += 5) {
      const std::string picked = WideToUtf8(emoji_[i % emoji_.size()]);
      entries[i].text += " " + picked + " 😀\n" + picked;
      entries[i].html = "<p>" + entries[i].text + "</p>";
    }
    diary_ = Utf8ToWide(program_.temp() / "years.db");
    lines_file_ = program_.temp() / "years.txt";
    std::ofstream lines(lines_file_, std::ios::binary);
    for (const SampleEntry& entry : entries) {
      std::string line = entry.text;
      std::replace(line.begin(), line.end(), '\n', ' ');
      longest_line_ = std::max(longest_line_, line.size());
      lines << line << '\n';
    }
    lines.close();
    ok_ = lines.good() &&
          CreateSampleDiary(core_, diary_, WideBytesToBase64(u"bench pass"), entries, "me");
  }
  ~ProfileBed() { SQLClose(core_, diary_); }

  testing::MecabProgramFolder program_;
  AppCore core_;
  std::vector<std::u16string> emoji_;
  std::u16string diary_;
  std::string lines_file_;
  std::size_t longest_line_ = 0;
  bool ok_ = false;
};

void Profile(benchmark::State& state) {
  ProfileBed& bed = ProfileBed::Get();
  if (!bed.ok()) {
    state.SkipWithError("no diary");
    return;
  }
  for (auto _ : state) {
    UserProfileTask task({.path = bed.diary(), .emoji = bed.emoji(), .mecab_folder = bed.folder()});
    task.Run(&bed.core());
    if (task.profile() == nullptr) state.SkipWithError("no profile");
    benchmark::DoNotOptimize(task.profile());
  }
  state.counters["emoji"] = static_cast<double>(bed.emoji().size());
}

void Command(benchmark::State& state) {
  const std::string command = ProfileBed::Get().Command();
  for (auto _ : state) {
    if (system(command.c_str()) != 0) state.SkipWithError("mecab failed");
  }
}

BENCHMARK(Profile)->Name("user_profile/velmora")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Command)->Name("user_profile/mecab")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvane::bench

BENCHMARK_MAIN();
