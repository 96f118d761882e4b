// What the import benchmarks share: one timed import into a fresh encrypted
// diary per iteration.
#ifndef VELMORA_BENCH_IMPORT_RUNS_H_
#define VELMORA_BENCH_IMPORT_RUNS_H_

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "bench/sample_diary.h"
#include "bench/temp_folder.h"
#include "common/cipher_text.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/task_requests.h"
#include "core/task_result.h"
#include "import/import_records.h"
#include "import/import_task_kinds.h"

namespace quorvane::bench {

// Each iteration creates an encrypted diary in a fresh folder, then times
// one import into it from the task's start to its result. `fill` names
// what is imported and how (sources, kind, extensions); the diary and the
// user are set here.
inline void TimeImports(benchmark::State& state,
                        const std::function<void(ImportExecuteRequest&)>& fill) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = TempFolder();
    auto core = std::make_unique<AppCore>();
    RegisterImportTaskKinds(core->task_factories());
    const std::u16string diary = Utf8ToWide(folder + "diary.db");
    if (!SQLCreate(*core, diary, WideBytesToBase64(u"bench password"), SampleDiarySchema(), true,
                   1000)) {
      abort();
    }
    ImportExecuteRequest request;
    request.user_name = u"me";
    request.path = diary;
    request.dominant_result = std::make_shared<const DominantResult>();
    fill(request);
    state.ResumeTiming();
    core->BeginImportExecute(request);
    while (core->IsProcessing()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    TaskResult result;
    if (!core->PopTaskResult(result) || result.error != 0) state.SkipWithError("import failed");
    state.PauseTiming();
    SQLClose(*core, diary);
    core.reset();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

}  // namespace quorvane::bench

#endif  // VELMORA_BENCH_IMPORT_RUNS_H_
