// Page values crossing the bridge in a real JavaScriptCore context, each
// against a reference in the same run:
// - copying an object of n keys and a list of n numbers out of the engine,
//   against the engine's own JSON.stringify of the same value (the ratio
//   should stay flat as n grows);
// - App_SaveJson of an object of n keys called from the page, against
//   JSON.stringify plus App_SaveText of the same object;
// - App_GetWordList called from the page on about 200 KB of Japanese text,
//   its 51,000-odd result objects included, against the `mecab` command
//   tagging the same text with the same dictionary.
#include <benchmark/benchmark.h>
#include <jsc/jsc.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "analysis/testing/mecab_program_folder.h"
#include "bench/sample_text.h"
#include "bridge/script_conversion.h"
#include "bridge/testing/script_install.h"
#include "platform/webkit/jsc/jsc_script_value.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace {

using quorvane::JscTestContext;
using quorvane::ScriptValuePtr;

std::string MakeValue(bool object, int64_t n) {
  std::string count = std::to_string(n);
  if (object)
    return "var v = {}; for (var i = 0; i < " + count + "; i++) v['key' + i] = i * 0.5; v";
  return "var v = []; for (var i = 0; i < " + count + "; i++) v.push(i * 0.5); v";
}

void Copy(benchmark::State& state, bool object) {
  JscTestContext context;
  ScriptValuePtr value = context.EvaluateValue(MakeValue(object, state.range(0)));
  for (auto _ : state) {
    bool cut = false;
    quorvane::PageValue copy = quorvane::ReadScriptValue(*value, &cut);
    benchmark::DoNotOptimize(copy);
    if (cut) state.SkipWithError("the copy was cut");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Stringify(benchmark::State& state, bool object) {
  JscTestContext context;
  context.EvaluateValue(MakeValue(object, state.range(0)));
  JSCValue* stringify =
      jsc_context_evaluate(context.get(), "(function () { return JSON.stringify(v); })", -1);
  for (auto _ : state) {
    JSCValue* text = jsc_value_function_callv(stringify, 0, nullptr);
    benchmark::DoNotOptimize(text);
    g_object_unref(text);
  }
  g_object_unref(stringify);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void CopyObject(benchmark::State& state) { Copy(state, true); }
void StringifyObject(benchmark::State& state) { Stringify(state, true); }
void CopyList(benchmark::State& state) { Copy(state, false); }
void StringifyList(benchmark::State& state) { Stringify(state, false); }

// A context with every page function, and a folder to write into.
struct PageFixture {
  JscTestContext context;
  quorvane::ScopedTempDir folder;

  PageFixture() { quorvane::InstallPageBridge(context.get(), nullptr); }

  // A function of no arguments made from `body`, to call in the loop.
  JSCValue* Function(const std::string& body) {
    std::string source = "(function () { " + body + " })";
    return jsc_context_evaluate(context.get(), source.c_str(), -1);
  }
};

std::string JsString(const std::string& text) { return "'" + text + "'"; }

// The page's answer must be 0 (saved); anything else ends the benchmark.
void RunSave(benchmark::State& state, PageFixture& page, const std::string& call) {
  JSCValue* save = page.Function("return " + call + ";");
  for (auto _ : state) {
    JSCValue* answer = jsc_value_function_callv(save, 0, nullptr);
    bool saved = jsc_value_is_number(answer) && jsc_value_to_int32(answer) == 0;
    g_object_unref(answer);
    if (!saved) {
      state.SkipWithError("not saved");
      break;
    }
  }
  g_object_unref(save);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SaveJson(benchmark::State& state) {
  PageFixture page;
  page.context.EvaluateValue(MakeValue(true, state.range(0)));
  std::string path = JsString(page.folder / "saved.json");
  RunSave(state, page, "App_SaveJson(" + path + ", v, false)");
}

void StringifySaveText(benchmark::State& state) {
  PageFixture page;
  page.context.EvaluateValue(MakeValue(true, state.range(0)));
  std::string path = JsString(page.folder / "saved.txt");
  RunSave(state, page, "App_SaveText(" + path + ", JSON.stringify(v, null, 2), false)");
}

constexpr std::size_t kTextBytes = 200 * 1024;
constexpr std::size_t kMaxLineBytes = 8000;

// A program folder with the dictionary and the sample text as a file; made once.
struct WordsFixture {
  quorvane::testing::MecabProgramFolder program;
  std::string text = quorvane::bench::SampleText(2026).Text(kTextBytes, kMaxLineBytes);
  std::string input = program.base() + "input.txt";

  WordsFixture() { std::ofstream(input, std::ios::binary) << text << "\n"; }
};

const WordsFixture& GetWordsFixture() {
  static const WordsFixture fixture;
  return fixture;
}

void WordListThroughPage(benchmark::State& state) {
  const WordsFixture& words = GetWordsFixture();
  PageFixture page;
  JSCValue* text = jsc_value_new_string(page.context.get(), words.text.c_str());
  jsc_context_set_value(page.context.get(), "text", text);
  g_object_unref(text);
  page.context.Evaluate("var folder = " + JsString(words.program.base()) + ";");
  JSCValue* list = page.Function("var lines = App_GetWordList(text, folder); return lines.length;");
  for (auto _ : state) {
    JSCValue* lines = jsc_value_function_callv(list, 0, nullptr);
    bool listed = jsc_value_is_number(lines) && jsc_value_to_int32(lines) > 0;
    g_object_unref(lines);
    if (!listed) {
      state.SkipWithError("no words");
      break;
    }
  }
  g_object_unref(list);
}

void WordListCommand(benchmark::State& state) {
  const WordsFixture& words = GetWordsFixture();
  const std::string command = "mecab -r '" + words.program.resource_file() + "' -d '" +
                              words.program.dictionary_folder() + "' < '" + words.input +
                              "' > /dev/null";
  for (auto _ : state) {
    if (system(command.c_str()) != 0) state.SkipWithError("mecab failed");
  }
}

}  // namespace

BENCHMARK(SaveJson)
    ->Name("save_json/velmora")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StringifySaveText)
    ->Name("save_json/stringify_save_text")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WordListThroughPage)
    ->Name("word_list/velmora")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WordListCommand)->Name("word_list/mecab")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyObject)
    ->Name("object_keys/velmora")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StringifyObject)
    ->Name("object_keys/stringify")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CopyList)
    ->Name("number_list/velmora")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StringifyList)
    ->Name("number_list/stringify")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
