// A word analysis of a text that is one long run of a single character class
// against the same analysis of ordinary diary text, both 1 Mi characters:
// the analyser scans each run from every position, so without cutting long
// runs the first took minutes. The analysis is the page's noun count (a
// tagger made per call, every node read), with Debian's UTF-8 IPA
// dictionary in a program folder laid out like the build's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "analysis/page_words.h"
#include "analysis/testing/mecab_program_folder.h"
#include "bench/sample_text.h"
#include "common/text_conversion.h"

namespace {

constexpr std::size_t kCharacters = std::size_t{1} << 20;

const std::string& Base() {
  static const quorvane::testing::MecabProgramFolder folder;
  return folder.base();
}

// 1 Mi characters drawn from `alphabet`, the same for the same alphabet.
std::u16string RunOf(std::u16string_view alphabet) {
  quorvane::bench::SampleText random(7);
  std::u16string text(kCharacters, u' ');
  for (char16_t& c : text) c = alphabet[random.Next() % alphabet.size()];
  return text;
}

const std::u16string& Ordinary() {
  static const std::u16string text = [] {
    std::u16string all =
        quorvane::Utf8ToWide(quorvane::bench::SampleText(2026).Text(4 * kCharacters));
    all.resize(kCharacters);
    return all;
  }();
  return text;
}

void Analyse(benchmark::State& state, const std::u16string& text) {
  const std::string& base = Base();
  for (auto _ : state) benchmark::DoNotOptimize(quorvane::GetNounAndAppearCount(text, base));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCharacters));
}

void OneClass(benchmark::State& state, std::u16string_view alphabet) {
  const std::u16string text = RunOf(alphabet);
  Analyse(state, text);
}

void OrdinaryText(benchmark::State& state) { Analyse(state, Ordinary()); }

struct ClassText {
  const char* name;
  std::u16string_view alphabet;
};

constexpr ClassText kClasses[] = {
    {"katakana",
     u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"},
    {"hiragana",
     u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん"},
    {"kanji", u"日本語文章東京大学映画読書料理写真音楽公園会社家族週末駅前喫茶店友達"},
    {"latin", u"abcdefghijklmnopqrstuvwxyz"},
    {"digits", u"0123456789"},
    {"spaces", u" "},
    {"symbols", u"!#$%&()*+-/<=>?@[]^_{|}~「」『』・…"},
    {"greek_cyrillic", u"αβγδεζηθικλμνξοπρστυφχψωабвгдежзийклмнопрстуфхцчшщ"},
    {"one_letter", u"a"},
};

void Register() {
  for (const ClassText& c : kClasses) {
    const std::string rest = std::string("/") + c.name;
    benchmark::RegisterBenchmark(("long_run/velmora" + rest).c_str(), OneClass, c.alphabet)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("long_run/ordinary" + rest).c_str(), OrdinaryText)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
