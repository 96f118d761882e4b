// The page's word functions against the `mecab` command tokenising the same
// generated diary text (about 200 KB in lines under 8 KB) with the same
// dictionary, in the same run: words per second. Our side includes the
// tagger set-up of every call, as the page pays it (the dictionary is loaded
// by the first call of the process and kept); the command's side includes
// its process start and dictionary load. Also 314 short texts, one call
// each, against one command over all of them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/page_words.h"
#include "analysis/testing/mecab_program_folder.h"
#include "bench/sample_text.h"
#include "common/text_conversion.h"

namespace {

constexpr std::size_t kTextBytes = 200 * 1024;
constexpr std::size_t kMaxLineBytes = 8000;
constexpr int kShortTexts = 314;
constexpr std::size_t kShortTextBytes = 400;

// A program folder laid out like the build's, the sample text and how many
// words the command finds in it; made once.
struct Fixture {
  quorvane::testing::MecabProgramFolder program;
  std::string base = program.base();
  std::string input;
  std::u16string text;
  std::string short_input;
  std::vector<std::u16string> short_texts;
  double words = 0;

  Fixture() {
    const std::string utf8 = quorvane::bench::SampleText(2026).Text(kTextBytes, kMaxLineBytes);
    input = base + "input.txt";
    std::ofstream(input, std::ios::binary) << utf8 << "\n";
    text = quorvane::Utf8ToWide(utf8);
    short_input = base + "short.txt";
    std::ofstream shorts(short_input, std::ios::binary);
    for (int i = 0; i < kShortTexts; ++i) {
      std::string short_text = quorvane::bench::SampleText(7000 + i).Text(kShortTextBytes, 1000);
      for (char& c : short_text) {
        if (c == '\n') c = ' ';
      }
      shorts << short_text << "\n";
      short_texts.push_back(quorvane::Utf8ToWide(short_text));
    }
    FILE* pipe = popen((Command() + " | grep -vc '^EOS$'").c_str(), "r");
    if (pipe != nullptr) {
      char line[64] = {};
      if (fgets(line, sizeof line, pipe) != nullptr) words = std::stod(line);
      pclose(pipe);
    }
  }
  std::string Command(const std::string& file) const {
    return "mecab -r '" + program.resource_file() + "' -d '" + program.dictionary_folder() +
           "' < '" + file + "'";
  }
  std::string Command() const { return Command(input); }
};

const Fixture& GetFixture() {
  static const Fixture fixture;
  return fixture;
}

void CountWords(benchmark::State& state, const Fixture& fixture) {
  state.counters["words"] = benchmark::Counter(
      fixture.words * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTextBytes));
}

void Command(benchmark::State& state) {
  const Fixture& fixture = GetFixture();
  const std::string command = fixture.Command() + " > /dev/null";
  for (auto _ : state) {
    if (system(command.c_str()) != 0) state.SkipWithError("mecab failed");
  }
  CountWords(state, fixture);
}

void NounCounts(benchmark::State& state) {
  const Fixture& fixture = GetFixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorvane::GetNounAndAppearCount(fixture.text, fixture.base));
  }
  CountWords(state, fixture);
}

void WordList(benchmark::State& state) {
  const Fixture& fixture = GetFixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorvane::GetWordList(fixture.text, fixture.base));
  }
  CountWords(state, fixture);
}

// Each text its own call, as the page asks for a diary's entries one by one.
void ShortNounCounts(benchmark::State& state) {
  const Fixture& fixture = GetFixture();
  for (auto _ : state) {
    for (const std::u16string& text : fixture.short_texts) {
      benchmark::DoNotOptimize(quorvane::GetNounAndAppearCount(text, fixture.base));
    }
  }
}

void ShortCommand(benchmark::State& state) {
  const Fixture& fixture = GetFixture();
  const std::string command = fixture.Command(fixture.short_input) + " > /dev/null";
  for (auto _ : state) {
    if (system(command.c_str()) != 0) state.SkipWithError("mecab failed");
  }
}

BENCHMARK(NounCounts)->Name("nouns/velmora")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Command)->Name("nouns/mecab")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShortNounCounts)
    ->Name("nouns_texts/velmora")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ShortCommand)->Name("nouns_texts/mecab")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WordList)->Name("words/velmora")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Command)->Name("words/mecab")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
