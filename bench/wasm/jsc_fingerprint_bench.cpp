// The fingerprint module in JavaScriptCore, the web view's script engine, on 4 minutes of
// 44.1 kHz audio made by the script (tones and noise):
//   ModuleFingerprint    one lf_fingerprint call once the engine has optimised the module's code
//                        (the page's later files)
//   ModuleFirstCall      a new context: instantiating the compiled module and its first call,
//                        which runs before the engine has optimised the hot loops (the page's
//                        first file)
// The times are the script's own clock around the calls. Run it on 2 cores as `make bench` does:
// taskset -c 0,1 build/lumoq-wasm-bench; LUMOQ_WASM_MODULE=<file> measures another build of the
// module. bench/wasm/fingerprint_bench.mjs compares the same
// module in Node with the native engine.

#include <benchmark/benchmark.h>
#include <glib.h>
#include <jsc/jsc.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Made once per context: the samples, the compiled module and `run`, which instantiates on
// first use and gives the milliseconds of one lf_fingerprint call (or -1 for a wrong word count).
constexpr const char* SETUP = R"js(
(() => {
  const rate = 44100;
  const samples = new Float32Array(rate * 240);
  let state = 1;
  for (let i = 0; i < samples.length; ++i) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    const t = i / rate;
    const note = 220 * 2 ** (Math.floor(t * 4) % 12 / 12);
    samples[i] = 0.3 * Math.sin(2 * Math.PI * note * t) + 0.1 * Math.sin(2 * Math.PI * 3 * note * t) +
      0.05 * (state / 4294967296 - 0.5);
  }
  const module = new WebAssembly.Module(moduleBytes);
  let lf = null;
  globalThis.run = () => {
    if (!lf) lf = new WebAssembly.Instance(module, {}).exports;
    const size = samples.byteLength;
    const p = lf.lf_alloc(size) >>> 0;
    new Float32Array(lf.memory.buffer, p, samples.length).set(samples);
    const start = now();
    const count = lf.lf_fingerprint(p, samples.length, rate) >>> 0;
    const end = now();
    lf.lf_free(p, size);
    return count === 1917 ? end - start : -1;
  };
})();
)js";

double monotonic_ms() { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }

struct ContextDeleter {
  void operator()(JSCContext* context) const { g_object_unref(context); }
};
using Context = std::unique_ptr<JSCContext, ContextDeleter>;

// A context with `moduleBytes`, `now` and `run`, or null with `error` set.
Context make_context(std::string& error) {
  const char* chosen = g_getenv("LUMOQ_WASM_MODULE");
  const std::string path = chosen ? chosen : LUMOQ_WASM_MODULE;
  gchar* bytes = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &bytes, &length, nullptr)) {
    error = "cannot read " + path;
    return nullptr;
  }
  Context context(jsc_context_new());
  JSCValue* array = jsc_value_new_typed_array(context.get(), JSC_TYPED_ARRAY_UINT8, length);
  gsize room = 0;
  std::memcpy(jsc_value_typed_array_get_data(array, &room), bytes, length);
  g_free(bytes);
  jsc_context_set_value(context.get(), "moduleBytes", array);
  g_object_unref(array);
  JSCValue* now = jsc_value_new_function(context.get(), "now", G_CALLBACK(monotonic_ms), nullptr,
                                         nullptr, G_TYPE_DOUBLE, 0);
  jsc_context_set_value(context.get(), "now", now);
  g_object_unref(now);
  g_object_unref(jsc_context_evaluate(context.get(), SETUP, -1));
  if (JSCException* exception = jsc_context_get_exception(context.get())) {
    error = jsc_exception_report(exception);
    return nullptr;
  }
  return context;
}

// One run(): its milliseconds, or a negative value after setting the state's error.
double run_once(JSCContext* context, benchmark::State& state) {
  JSCValue* result = jsc_context_evaluate(context, "run()", -1);
  const double ms = jsc_value_to_double(result);
  g_object_unref(result);
  if (jsc_context_get_exception(context) || ms < 0) {
    state.SkipWithError("lf_fingerprint failed or gave the wrong number of words");
    return -1;
  }
  return ms;
}

void ModuleFingerprint(benchmark::State& state) {
  std::string error;
  const Context context = make_context(error);
  if (!context) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The engine optimises the hot loops over the first calls.
  for (int warm = 0; warm < 4; ++warm) {
    if (run_once(context.get(), state) < 0) return;
  }
  for (auto _ : state) {
    const double ms = run_once(context.get(), state);
    if (ms < 0) return;
    state.SetIterationTime(ms / 1000.0);
  }
}
BENCHMARK(ModuleFingerprint)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void ModuleFirstCall(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    const Context context = make_context(error);
    if (!context) {
      state.SkipWithError(error.c_str());
      return;
    }
    const double ms = run_once(context.get(), state);
    if (ms < 0) return;
    state.SetIterationTime(ms / 1000.0);
  }
}
BENCHMARK(ModuleFirstCall)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
