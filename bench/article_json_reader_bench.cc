// The streaming entry reader over a generated 200 MB export of a diary,
// against a whole-document parse of the same file by the JSON library. Peak
// memory is reported as a counter: the resident high-water mark the run
// added, over the file's size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/sample_text.h"
#include "import/article_json_reader.h"

namespace quorvane {
namespace {

constexpr std::size_t kArchiveBytes = 200u << 20;

// The export of a diary of daily entries, written once per process and
// removed at exit.
class Archive {
 public:
  Archive() {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base && *base ? base : "/tmp") + "/velmora-bench-" +
            std::to_string(::getpid()) + ".json";
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    bench::SampleText text(7);
    std::size_t written = 1;
    out << '[';
    for (int day = 0; written < kArchiveBytes; ++day) {
      const std::string body = text.Text(1500, 400);
      nlohmann::json entry = {
          {"date", "2006-01-01 21:00:00"},
          {"modified", "2006-01-02 08:00:00"},
          {"guid", "entry-" + std::to_string(day)},
          {"color", "#808080"},
          {"text", body},
          {"html", "<p>" + body + "</p>"},
          {"svg", ""},
          {"images",
           {{{"guid", "img-" + std::to_string(day)}, {"extension", "png"}, {"filename", "a.png"}}}},
          {"embeds", nlohmann::json::array()},
          {"attachments", nlohmann::json::array()},
          {"property",
           {{{"name", "weather"}, {"value", "sunny"}},
            {{"name", "steps"}, {"value", 8000 + day % 5000}}}}};
      const std::string item = (day ? "," : "") + entry.dump();
      out << item;
      written += item.size();
    }
    out << ']';
    size_ = written + 1;
  }
  ~Archive() { std::remove(path_.c_str()); }

  const std::string& path() const { return path_; }
  std::size_t size() const { return size_; }

 private:
  std::string path_;
  std::size_t size_ = 0;
};

const Archive& TheArchive() {
  static const Archive archive;
  return archive;
}

// Kilobytes of a line of /proc/self/status ("VmRSS:", "VmHWM:").
long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  }
  return 0;
}

// Starts a new high-water mark at the current resident size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void ReportPeak(benchmark::State& state, long rss_before_kb) {
  const double added = static_cast<double>(StatusKilobytes("VmHWM:") - rss_before_kb) * 1024.0;
  state.counters["peak_over_file"] = added / static_cast<double>(TheArchive().size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TheArchive().size()));
}

void StreamVelmora(benchmark::State& state) {
  const Archive& archive = TheArchive();
  long before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetPeak();
    before = StatusKilobytes("VmRSS:");
    state.ResumeTiming();
    JsonLoadResult result;
    LoadArticleJsonItems(result, archive.path(), true, nullptr, [](ValueTree&) { return true; });
    if (!result.ok) state.SkipWithError(result.message.c_str());
    state.counters["items"] = static_cast<double>(result.itemCount);
  }
  ReportPeak(state, before);
}

void WholeDocumentPlain(benchmark::State& state) {
  const Archive& archive = TheArchive();
  long before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetPeak();
    before = StatusKilobytes("VmRSS:");
    state.ResumeTiming();
    std::ifstream in(archive.path(), std::ios::binary);
    const nlohmann::json document = nlohmann::json::parse(in);
    state.counters["items"] = static_cast<double>(document.size());
  }
  ReportPeak(state, before);
}

BENCHMARK(StreamVelmora)
    ->Name("json_archive/velmora/200MB")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WholeDocumentPlain)
    ->Name("json_archive/plain/200MB")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
