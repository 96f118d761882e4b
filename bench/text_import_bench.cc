// The import of a generated text diary (twenty years of daily entries under
// "[YYYY/MM/DD]" headings, 3,000 of them mentioning a picture of their own
// as "[img:pic-N.jpg]") into a fresh encrypted diary, against the same
// import with the pictures not taken as images: the difference is the pass
// that learns the marks and puts an image element in place of each of the
// 3,000 mentions over all 7,300 entries (plus the pictures' digests and
// copies, 1 KB each).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/import_runs.h"
#include "bench/sample_diary.h"
#include "common/cipher_text.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/task_result.h"
#include "import/appear_records.h"
#include "import/import_records.h"
#include "import/import_task_kinds.h"

namespace {

constexpr int kMentionsPerHundredDays = 41;  // 3,000 of 7,300
constexpr int kPictureBytes = 1 << 10;

// diary.txt and its pictures, made once per process.
class TextDiary {
 public:
  TextDiary() : folder_(quorvane::bench::TempFolder()) {
    const std::vector<quorvane::bench::SampleEntry> entries =
        quorvane::bench::SampleDiaryEntries(20, 5);
    std::ofstream out(folder_ + "diary.txt", std::ios::binary);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string& date = entries[i].date;
      out << '[' << date.substr(0, 4) << '/' << date.substr(5, 2) << '/' << date.substr(8, 2)
          << "]\n"
          << entries[i].text;
      if (static_cast<int>(i % 100) < kMentionsPerHundredDays && mentions_ < 3000) {
        const std::string name = "pic-" + std::to_string(mentions_++) + ".jpg";
        out << " [img:" << name << "]";
        std::ofstream(folder_ + name, std::ios::binary) << std::string(kPictureBytes - 8, 'p') << i;
      }
      out << "\n";
    }
  }
  ~TextDiary() { std::filesystem::remove_all(folder_); }

  const std::string& folder() const { return folder_; }
  int mentions() const { return mentions_; }

 private:
  std::string folder_;
  int mentions_ = 0;
};

const TextDiary& TheDiary() {
  static const TextDiary diary;
  return diary;
}

quorvane::TextAppears BracketedDates() {
  quorvane::TextAppears appears;
  appears.date.regexIndex = 13;
  appears.date.regexCapture = "//";
  appears.date.leftCount = appears.date.rightCount = 1;
  appears.date.leftText = "[";
  appears.date.rightText = "]";
  appears.heading = appears.date;
  return appears;
}

void ImportTextDiary(benchmark::State& state, const std::u16string& image_extensions) {
  const TextDiary& text_diary = TheDiary();
  quorvane::bench::TimeImports(state, [&](quorvane::ImportExecuteRequest& request) {
    request.source_paths = quorvane::Utf8ToWide(text_diary.folder());
    request.diary_extensions = u"txt";
    request.kind = u"text";
    request.year = 2005, request.month = 1, request.day = 1;
    request.text_appears = std::make_shared<const quorvane::TextAppears>(BracketedDates());
    request.image_extensions = image_extensions;
  });
  state.counters["mentions"] = text_diary.mentions();
}

void WithPictures(benchmark::State& state) { ImportTextDiary(state, u"jpg"); }
void WithoutPictures(benchmark::State& state) { ImportTextDiary(state, u"png"); }

BENCHMARK(WithPictures)->Name("import_text/velmora/7300")->Unit(benchmark::kMillisecond);
BENCHMARK(WithoutPictures)->Name("import_text/plain/7300")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
