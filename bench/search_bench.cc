// The search by statement over a twenty-year diary (one entry of about 1 KB a
// day), with REGEXP and REGEXPi statements, on a plain and an encrypted
// diary, against `LC_ALL=C grep -E -c` (with -i for REGEXPi) over the same
// entry texts, one entry per line. Before timing, each pattern's hit count
// is checked to be grep's count. The search by file is timed alone.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/search_file_task.h"
#include "analysis/search_task.h"
#include "bench/sample_diary.h"
#include "bench/temp_folder.h"
#include "common/cipher_text.h"
#include "common/md5.h"
#include "common/text_conversion.h"
#include "core/app_core.h"

namespace quorvane::bench {
namespace {

struct Pattern {
  const char* text;
  bool ignore_case;
};

constexpr Pattern kPatterns[] = {
    {"(公園|駅前の喫茶店で).*(散歩|コーヒー)", false},
    {"Tom と[0-9]+時に", false},
    {"visual studio|the report を書", true},
    {"it was good\\. *$", true},
    // A repeat after alternatives of unequal length, whose literals most
    // entries hold although none matches: the JIT matcher scans them all.
    {"(を.|を)x*ました", false},
};

// The shared diaries and the entry-per-line file, made once per process.
class SearchBed {
 public:
  static SearchBed& Get() {
    static SearchBed bed;
    return bed;
  }

  const std::u16string& diary(bool encrypted) const { return encrypted ? encrypted_ : plain_; }
  AppCore& core() { return core_; }
  const std::string& lines_file() const { return lines_file_; }
  const std::string& chosen_file() const { return chosen_file_; }
  bool ok() const { return ok_; }

 private:
  SearchBed() {
    folder_ = TempFolder();
    const std::vector<SampleEntry> entries = SampleDiaryEntries();
    plain_ = Utf8ToWide(folder_ + "plain.db");
    encrypted_ = Utf8ToWide(folder_ + "encrypted.db");
    lines_file_ = folder_ + "entries.txt";
    std::ofstream lines(lines_file_, std::ios::binary);
    for (const SampleEntry& entry : entries) {
      std::string line = entry.text;
      for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
      }
      lines << line << '\n';
    }
    lines.close();
    ok_ = lines.good() && CreateSampleDiary(core_, plain_, u"", entries, "me") &&
          CreateSampleDiary(core_, encrypted_, WideBytesToBase64(u"bench pass"), entries, "me") &&
          AttachChosenFile(plain_) && AttachChosenFile(encrypted_);
  }

  // Stores a small file and refers to it from every 100th entry's
  // attachment list, for the search by file.
  bool AttachChosenFile(const std::u16string& diary) {
    chosen_file_ = folder_ + "chosen.bin";
    const std::string bytes = "a chosen file\n";
    std::ofstream(chosen_file_, std::ios::binary) << bytes;
    Md5 md5;
    md5.Update(bytes.data(), bytes.size());
    md5.Final();
    sqlite3* db = core_.GetDatabase(diary);
    if (db == nullptr) return false;
    DatabaseLock lock(core_);
    const std::string sql =
        "INSERT INTO files(guid, type, size, hash, referred, blob) VALUES('f-1', 'bin', " +
        std::to_string(bytes.size()) + ", '" + std::string(md5.hex_digest()) +
        "', 1, x'00');"
        "UPDATE logs SET attach = '[{\"filename\":\"chosen.bin\",\"guid\":\"f-1\"}]' "
        "WHERE rowid % 100 = 0;";
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~SearchBed() {
    SQLClose(core_, plain_);
    SQLClose(core_, encrypted_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  AppCore core_;
  std::string folder_;
  std::u16string plain_;
  std::u16string encrypted_;
  std::string lines_file_;
  std::string chosen_file_;
  bool ok_ = false;
};

std::string Statement(const Pattern& pattern) {
  return std::string("SELECT date, guid, user FROM logs WHERE ") +
         (pattern.ignore_case ? "REGEXPi('" : "REGEXP('") + pattern.text + "', text)";
}

std::size_t SearchHits(SearchBed& bed, const Pattern& pattern, bool encrypted) {
  SearchTask task(
      {.sources = {{bed.diary(encrypted), u"", u"me"}}, .statement = Statement(pattern)});
  task.Run(&bed.core());
  return task.status() == 0 ? task.hits().size() : static_cast<std::size_t>(-1);
}

// grep's count of matching lines; -1 when grep did not run.
long GrepCount(const std::string& file, const Pattern& pattern) {
  const std::string command = std::string("LC_ALL=C grep -E -c ") +
                              (pattern.ignore_case ? "-i " : "") + "'" + pattern.text + "' '" +
                              file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  long count = -1;
  if (fscanf(pipe, "%ld", &count) != 1) count = -1;
  pclose(pipe);
  return count;
}

void Search(benchmark::State& state, bool ignore_case, bool encrypted) {
  SearchBed& bed = SearchBed::Get();
  const Pattern& pattern = kPatterns[state.range(0)];
  if (!bed.ok() || pattern.ignore_case != ignore_case) {
    state.SkipWithError("no diary, or the pattern is of the other kind");
    return;
  }
  const long expected = GrepCount(bed.lines_file(), pattern);
  std::size_t hits = SearchHits(bed, pattern, encrypted);
  if (expected < 0 || hits != static_cast<std::size_t>(expected)) {
    state.SkipWithError("the search and grep disagree");
    return;
  }
  for (auto _ : state) {
    hits = SearchHits(bed, pattern, encrypted);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

void Grep(benchmark::State& state, bool ignore_case) {
  SearchBed& bed = SearchBed::Get();
  const Pattern& pattern = kPatterns[state.range(0)];
  if (!bed.ok() || pattern.ignore_case != ignore_case) {
    state.SkipWithError("no diary, or the pattern is of the other kind");
    return;
  }
  long count = 0;
  for (auto _ : state) {
    count = GrepCount(bed.lines_file(), pattern);
    benchmark::DoNotOptimize(count);
  }
  state.counters["hits"] = static_cast<double>(count);
}

// The search by file has no outside reference; its time is shown alone.
void FileSearch(benchmark::State& state) {
  SearchBed& bed = SearchBed::Get();
  const bool encrypted = state.range(0) != 0;
  std::size_t hits = 0;
  for (auto _ : state) {
    SearchFileTask task(
        {.sources = {{bed.diary(encrypted), u"", u"me"}}, .paths = Utf8ToWide(bed.chosen_file())});
    task.Run(&bed.core());
    hits = task.hits().size();
    benchmark::DoNotOptimize(hits);
  }
  if (hits != 73) state.SkipWithError("the search by file found another number of entries");
  state.counters["hits"] = static_cast<double>(hits);
}

void RegexpPlain(benchmark::State& state) { Search(state, false, false); }
void RegexpEncrypted(benchmark::State& state) { Search(state, false, true); }
void RegexpGrep(benchmark::State& state) { Grep(state, false); }
void RegexpiPlain(benchmark::State& state) { Search(state, true, false); }
void RegexpiEncrypted(benchmark::State& state) { Search(state, true, true); }
void RegexpiGrep(benchmark::State& state) { Grep(state, true); }

// Arguments index kPatterns: 0, 1 and 4 are REGEXP patterns, 2 and 3 REGEXPi.
BENCHMARK(RegexpPlain)
    ->Name("regexp_plain/velmora")
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RegexpGrep)
    ->Name("regexp_plain/grep")
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RegexpEncrypted)
    ->Name("regexp_encrypted/velmora")
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RegexpGrep)
    ->Name("regexp_encrypted/grep")
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RegexpiPlain)
    ->Name("regexpi_plain/velmora")
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RegexpiGrep)->Name("regexpi_plain/grep")->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RegexpiEncrypted)
    ->Name("regexpi_encrypted/velmora")
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RegexpiGrep)
    ->Name("regexpi_encrypted/grep")
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FileSearch)->Name("file_search/velmora")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane::bench

BENCHMARK_MAIN();
