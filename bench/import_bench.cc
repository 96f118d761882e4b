// The import of a generated 7,300-entry archive (twenty years of daily
// entries, every tenth with a picture beside it) into a fresh encrypted
// diary, against the entry reader alone over the same archive: what the
// import adds to reading is dates, colours, picture digests and copies, the
// temporary database and the merge.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "bench/import_runs.h"
#include "bench/sample_text.h"
#include "common/cipher_text.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/task_result.h"
#include "import/article_from_json.h"
#include "import/article_json_reader.h"
#include "import/import_records.h"
#include "import/import_task_kinds.h"

namespace {

constexpr int kEntries = 7300;
constexpr int kEntriesPerPicture = 10;
constexpr int kPictureBytes = 8 << 10;

// The archive folder: export.json and the pictures, made once per process.
class Archive {
 public:
  Archive() : folder_(quorvane::bench::TempFolder()) {
    quorvane::bench::SampleText sample(11);
    const std::string picture = sample.Text(kPictureBytes).substr(0, kPictureBytes);
    std::ofstream out(folder_ + "export.json", std::ios::binary);
    out << '[';
    for (int i = 0; i < kEntries; ++i) {
      char date[32];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d 21:%02d:00", 2005 + i / 365, 1 + i / 28 % 12,
                    1 + i % 28, i % 60);
      const std::string text = sample.Text(1000);
      nlohmann::json entry = {{"guid", "entry-" + std::to_string(i)},
                              {"date", date},
                              {"text", text},
                              {"html", "<p>" + text + "</p>"},
                              {"property", {{{"name", "steps"}, {"value", 8000 + i % 5000}}}}};
      if (i % kEntriesPerPicture == 0) {
        const std::string guid = "pic-" + std::to_string(i);
        entry["images"] = {{{"guid", guid}, {"extension", "png"}, {"filename", "a.png"}}};
        entry["html"] = entry["html"].get<std::string>() + "<img data-guid=\"" + guid + "\">";
        // Each picture differs, so each is one content.
        std::ofstream(folder_ + guid + ".png", std::ios::binary) << picture << i;
      }
      out << (i ? "," : "") << entry.dump();
    }
    out << ']';
  }
  ~Archive() { std::filesystem::remove_all(folder_); }

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

const Archive& TheArchive() {
  static const Archive archive;
  return archive;
}

void ImportArchive(benchmark::State& state) {
  const Archive& archive = TheArchive();
  quorvane::bench::TimeImports(state, [&](quorvane::ImportExecuteRequest& request) {
    request.source_paths = quorvane::Utf8ToWide(archive.folder());
    request.diary_extensions = u"json";
    request.kind = u"json";
  });
  state.counters["entries"] = kEntries;
}

void ReadArchive(benchmark::State& state) {
  const Archive& archive = TheArchive();
  for (auto _ : state) {
    quorvane::JsonLoadResult result;
    std::size_t html_bytes = 0;
    quorvane::LoadArticleJsonItems(result, archive.folder() + "export.json", true, nullptr,
                                   [&](quorvane::ValueTree& item) {
                                     html_bytes += quorvane::ArticleFromJson(item).html.size();
                                     return true;
                                   });
    if (!result.ok) state.SkipWithError(result.message.c_str());
    benchmark::DoNotOptimize(html_bytes);
  }
  state.counters["entries"] = kEntries;
}

BENCHMARK(ImportArchive)->Name("import_archive/velmora/7300")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadArchive)->Name("import_archive/plain/7300")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
