// The popup markup of a whole entry against reducing the same entry to plain
// text, in the same run: both walk every position once, so the ratio must
// stay flat from 64 KiB to 1 MiB, also for texts whose "<" never closes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/sample_text.h"
#include "common/text_conversion.h"
#include "content/plain_text.h"
#include "content/popup_markup.h"

namespace quorvane {
namespace {

// Diary HTML: paragraphs of sentences with inline tags, dates, an address
// and hashtags.
CharList OrdinaryEntry(std::size_t elements) {
  bench::SampleText sample(42);
  std::u16string html;
  int n = 0;
  while (html.size() < elements) {
    std::string paragraph = "<p>" + sample.Sentence();
    switch (n++ % 5) {
      case 0:
        paragraph += "<b>3日前</b>に";
        break;
      case 1:
        paragraph += "2024/5/3 の話。";
        break;
      case 2:
        paragraph += "<span style=\"color:red\">https://example.com/a?b=1</span>";
        break;
      case 3:
        paragraph += "#旅行 と #日記";
        break;
      default:
        paragraph += "<i>" + sample.Sentence() + "</i>";
        break;
    }
    html += Utf8ToWide(paragraph + sample.Sentence() + "</p>\n");
  }
  return SplitIntoChars(html);
}

// «1<\'» repeated: every "<" opens a tag that never closes.
CharList UnclosedTags(std::size_t elements) {
  std::u16string text;
  while (text.size() < elements) text += u"1<\\'";
  return SplitIntoChars(text);
}

template <CharList (*Make)(std::size_t)>
void Markup(benchmark::State& state) {
  const CharList text = Make(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    HashtagList hashtags;
    benchmark::DoNotOptimize(ReplaceHtml(text, {2024, 5, 15}, u"P", {}, {}, hashtags));
  }
}

template <CharList (*Make)(std::size_t)>
void PlainText(benchmark::State& state) {
  const CharList text = Make(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(GetPlainText(text));
}

constexpr std::int64_t k64KiB = 64 << 10;
constexpr std::int64_t k1MiB = 1 << 20;

// Sizes in characters.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(k64KiB)->Arg(k1MiB)->Unit(benchmark::kMillisecond);
}

BENCHMARK(Markup<OrdinaryEntry>)->Name("ordinary/velmora")->Apply(Sizes);
BENCHMARK(PlainText<OrdinaryEntry>)->Name("ordinary/plain")->Apply(Sizes);
BENCHMARK(Markup<UnclosedTags>)->Name("unclosed_tags/velmora")->Apply(Sizes);
BENCHMARK(PlainText<UnclosedTags>)->Name("unclosed_tags/plain")->Apply(Sizes);

}  // namespace
}  // namespace quorvane

BENCHMARK_MAIN();
