// The word analyses of whole diaries against the `mecab` command tokenising
// the same texts with the same dictionary in the same run: related words,
// trend words and the word graph over the twenty-year encrypted diary of the
// search benchmark (one entry of about 1 KB a day), and the same three over
// one entry of two words repeated 50,000 times. Our side includes the
// dictionary load of each pass and reading the diary; the command's its
// process start and dictionary load.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "analysis/related_words_task.h"
#include "analysis/testing/mecab_program_folder.h"
#include "analysis/trend_words_task.h"
#include "analysis/word_graph_task.h"
#include "bench/sample_diary.h"
#include "common/cipher_text.h"
#include "common/text_conversion.h"
#include "core/app_core.h"

namespace quorvane::bench {
namespace {

// The repeated entry is kRepeatedWords written kRepeats times on one line: 16 bytes of UTF-8 each
// (five 3-byte characters and a blank), so 800,000 bytes in all.
constexpr int kRepeats = 50000;
constexpr char kRepeatedWords[] = "公園と散歩 ";

// A diary and the same texts one entry per line for the command.
struct Corpus {
  // longest_line is the largest line in bytes after newlines become blanks; Command sizes mecab's
  // -b buffer from it.
  std::u16string diary;
  std::string lines_file;
  std::size_t longest_line = 0;
};

class WordBed {
 public:
  // Built on the first Get and then shared by every benchmark in the process, so both diaries and
  // line files are made only once.
  static WordBed& Get() {
    static WordBed bed;
    return bed;
  }

  const Corpus& corpus(bool repeated) const { return repeated ? repeated_ : years_; }
  AppCore& core() { return core_; }
  const std::string& folder() const { return program_.base(); }
  bool ok() const { return ok_; }

  // The -b value is the longest line plus 65,536, e.g. 865,536 for the repeated entry; output goes
  // to /dev/null, so the timing covers only reading and tokenising.
  std::string Command(const Corpus& corpus) const {
    return "mecab -r '" + program_.resource_file() + "' -d '" + program_.dictionary_folder() +
           "' -b " + std::to_string(corpus.longest_line + 65536) + " < '" + corpus.lines_file +
           "' > /dev/null";
  }

 private:
  WordBed() {
    std::vector<SampleEntry> entries = SampleDiaryEntries();
    // The repeated corpus is made only when the twenty-year one succeeded, since the && stops at
    // the first failure.
    ok_ = Make("years", entries, years_);
    std::string text;
    for (int i = 0; i < kRepeats; ++i) text += kRepeatedWords;
    // The kept first entry supplies the date and other fields; only its text and html are
    // replaced.
    entries.resize(1);
    entries[0].text = text;
    entries[0].html = "<p>" + text + "</p>";
    ok_ = ok_ && Make("repeated", entries, repeated_);
  }
  ~WordBed() {
    SQLClose(core_, years_.diary);
    SQLClose(core_, repeated_.diary);
  }

  bool Make(const std::string& name, const std::vector<SampleEntry>& entries, Corpus& corpus) {
    corpus.diary = Utf8ToWide(program_.temp() / (name + ".db"));
    corpus.lines_file = program_.temp() / (name + ".txt");
    std::ofstream lines(corpus.lines_file, std::ios::binary);
    for (const SampleEntry& entry : entries) {
      std::string line = entry.text;
      // Newlines and carriage returns become blanks so that each entry is exactly one line of the
      // file that mecab reads.
      for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
      }
      corpus.longest_line = std::max(corpus.longest_line, line.size());
      lines << line << '\n';
    }
    lines.close();
    // Both diaries are created encrypted with the same passphrase, and a failed write of the lines
    // file also makes the result false.
    return lines.good() &&
           CreateSampleDiary(core_, corpus.diary, WideBytesToBase64(u"bench pass"), entries, "me");
  }

  testing::MecabProgramFolder program_;
  AppCore core_;
  Corpus years_;
  Corpus repeated_;
  bool ok_ = false;
};

// The related-words and trend-words tasks select every entry's text with this statement.
constexpr char kAllTexts[] = "SELECT text FROM logs;";

std::size_t RelatedWords(WordBed& bed, const Corpus& corpus) {
  RelatedWordsTask task({.mecab_folder = bed.folder(),
                         .text = "散歩",
                         .sources = {{corpus.diary, u"", u"me"}},
                         .statement = kAllTexts,
                         .query = u"q",
                         .most_words = 20,
                         .longest_word = 20});
  task.Run(&bed.core());
  return task.ranked().size();
}

std::size_t TrendWords(WordBed& bed, const Corpus& corpus) {
  TrendWordsTask task({.mecab_folder = bed.folder(),
                       .sources = {{corpus.diary, u"", u"me"}},
                       .statement = kAllTexts,
                       .smallest_count = 3,
                       .most_words = 10,
                       .longest_word = 20,
                       .tag = u"t",
                       .priority = false});
  task.Run(&bed.core());
  return task.result_words().size();
}

std::size_t WordGraph(WordBed& bed, const Corpus& corpus) {
  WordGraphTask task({.key = u"k",
                      .text = u"",
                      .sources = {{corpus.diary, u"", u"me"}},
                      .distance_limit = 10,
                      .most_words = 100,
                      .longest_word = 20,
                      .condition = "",
                      .mecab_folder = bed.folder(),
                      .priority = false});
  task.Run(&bed.core());
  return task.nodes().size();
}

// Taking the analysis as a template argument gives each one its own benchmark function; argument 0
// picks the twenty-year diary and 1 the repeated entry.
template <std::size_t (*Analysis)(WordBed&, const Corpus&)>
void Ours(benchmark::State& state) {
  WordBed& bed = WordBed::Get();
  const Corpus& corpus = bed.corpus(state.range(0) != 0);
  if (!bed.ok()) {
    state.SkipWithError("no diary");
    return;
  }
  std::size_t found = 0;
  for (auto _ : state) {
    found = Analysis(bed, corpus);
    benchmark::DoNotOptimize(found);
  }
  // Only the last iteration's count is checked and reported.
  if (found == 0) state.SkipWithError("the analysis found nothing");
  state.counters["words"] = static_cast<double>(found);
}

// The command is the same for all three analyses, since mecab only tokenises; it is registered
// three times so that each analysis has its own reference timing.
void Command(benchmark::State& state) {
  WordBed& bed = WordBed::Get();
  const std::string command = bed.Command(bed.corpus(state.range(0) != 0));
  for (auto _ : state) {
    // A non-zero exit marks the run as failed, but the loop keeps running.
    if (system(command.c_str()) != 0) state.SkipWithError("mecab failed");
  }
}

// Argument 0: the twenty-year diary; 1: the entry of repeated words.
BENCHMARK(Ours<RelatedWords>)
    ->Name("related_words/velmora")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Real time is used because the command's work happens in a child process, which the calling
// thread's CPU time would not include.
BENCHMARK(Command)
    ->Name("related_words/mecab")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Ours<TrendWords>)
    ->Name("trend_words/velmora")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Command)
    ->Name("trend_words/mecab")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Ours<WordGraph>)
    ->Name("word_graph/velmora")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Command)
    ->Name("word_graph/mecab")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quorvane::bench

BENCHMARK_MAIN();
