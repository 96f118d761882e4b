// Copying page values out of a real JavaScriptCore context, against the
// engine's own JSON.stringify of the same value in the same run: an object
// of n keys and a list of n numbers. The ratio should stay flat as n grows.
#include <benchmark/benchmark.h>
#include <jsc/jsc.h>

#include <string>

#include "bridge/script_conversion.h"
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

}  // namespace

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
