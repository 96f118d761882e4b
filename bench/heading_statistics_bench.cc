// The heading statistics of the text-diary analysis (every candidate
// compared with every other of its form across all files) on 15 files of
// 30 KB with a date on every line, against the candidate collection of the
// same files, which runs all 29 date and time expressions over every line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/sample_text.h"
#include "import/heading_candidates.h"
#include "import/heading_statistics.h"

namespace quorvane {
namespace {

constexpr int kFiles = 15;
constexpr std::size_t kFileBytes = 30 * 1024;

// Each line a date, then a short sentence; about 1,000 lines per file.
std::vector<std::string> DatedFiles() {
  bench::SampleText text(11);
  std::vector<std::string> files;
  for (int f = 0; f < kFiles; ++f) {
    std::string file;
    for (int line = 0; file.size() < kFileBytes; ++line) {
      file += "[20" + std::to_string(10 + f) + "/" + std::to_string(1 + line / 28 % 12) + "/" +
              std::to_string(1 + line % 28) + "] " + text.Sentence().substr(0, 12) + "\n";
    }
    files.push_back(file);
  }
  return files;
}

std::vector<FileData> Collected(const std::vector<std::string>& texts) {
  AppearRegexSet regexes;
  std::vector<FileData> files;
  for (const std::string& text : texts) {
    FileData file;
    file.path = "diary";
    file.lines = SplitLines(text);
    file.headings = CollectHeadingCandidates(text, regexes, [] { return false; });
    files.push_back(std::move(file));
  }
  return files;
}

void StatisticsVelmora(benchmark::State& state) {
  const std::vector<FileData> collected = Collected(DatedFiles());
  std::size_t candidates = 0;
  for (const FileData& file : collected) candidates += file.headings.size();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<FileData> files = collected;
    state.ResumeTiming();
    benchmark::DoNotOptimize(AnalyzeHeadingStatistics(files, [] { return false; }));
  }
  state.counters["candidates"] = static_cast<double>(candidates);
}

void CandidateCollection(benchmark::State& state) {
  const std::vector<std::string> texts = DatedFiles();
  for (auto _ : state) benchmark::DoNotOptimize(Collected(texts));
}

}  // namespace
}  // namespace quorvane

BENCHMARK(quorvane::StatisticsVelmora)
    ->Name("heading_statistics/velmora/15x30KB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(quorvane::CandidateCollection)
    ->Name("heading_statistics/collection/15x30KB")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
