// Expressions and variables beside the same work written in C++, each with the number of
// variables (or the length of the expression) as the benchmark's argument so that growth
// shows: the evaluation of a compiled mix (integer and real arithmetic, string concatenation,
// comparisons, array access), a lookup by name, a page return that frees its locals, and the
// evaluation and compilation of one long sum.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "params/build_vorn_parser.h"
#include "params/number_format.h"
#include "params/param_collection.h"
#include "params/vorn_parser.h"
#include "resources/sjis_case.h"

namespace {

using namespace vorn;

// Globals that only make the collection large ("g0", "g1", ...).
void AddGlobals(TParamCollection& vars, int64_t count) {
  for (int64_t k = 0; k < count; ++k) vars.CreateVariable("g" + std::to_string(k), PT_INT, SCOPE_GLOBAL);
}

const std::vector<int64_t> kVariableCounts = {1000, 100000};

struct Fixture {
  TParamCollection vars;
  TVornParser parser;
  explicit Fixture(int64_t globals) {
    AddGlobals(vars, globals);
    vars.CreateVariable("i", PT_INT, SCOPE_GLOBAL)->Value().SetInt(7);
    vars.CreateVariable("r", PT_FLOAT, SCOPE_GLOBAL)->Value().SetFloat(1.25L);
    vars.CreateVariable("s", PT_STR, SCOPE_GLOBAL)->Value().SetStr("name");
    auto* a = vars.CreateVariable("a", PT_INT, SCOPE_GLOBAL);
    a->Value().SetDims({4, 8});
    for (int k = 0; k < 32; ++k) a->Value().SetIntAt(k, k);
    vars.CreateVariable("n", PT_INT, SCOPE_GLOBAL);
    vars.CreateVariable("x", PT_FLOAT, SCOPE_GLOBAL);
    vars.CreateVariable("t", PT_STR, SCOPE_GLOBAL);
    vars.CreateVariable("f", PT_BOOL, SCOPE_GLOBAL);
    TBuildVornParser b;
    b.Compile("n = (i * 3 + a[2, i - 1]) % 17");
    b.Compile("x = r * 2.5 + i / 2.0");
    b.Compile("t = s ++ \"_\" ++ n");
    b.Compile("f = n >= 5 & x < 100.0");
    parser = b.Build();
  }
};

void BM_CompiledMix(benchmark::State& state) {
  Fixture fx(state.range(0));
  for (auto _ : state) {
    fx.parser.Execute(fx.vars);
    benchmark::DoNotOptimize(fx.vars.Count());
  }
  if (fx.vars.FindVariable("t")->Value().GetStr() != "name_9") state.SkipWithError("the mix computed a wrong text");
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompiledMix)->ArgsProduct({kVariableCounts});

// Reference: the same four statements in C++ with the same value semantics (extended reals,
// the general number format for the string join).
void BM_NativeMix(benchmark::State& state) {
  int32_t i = 7;
  long double r = 1.25L;
  std::string s = "name";
  std::vector<int32_t> a(32);
  for (int k = 0; k < 32; ++k) a[static_cast<size_t>(k)] = k;
  benchmark::DoNotOptimize(a.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(i);
    int32_t n = (i * 3 + a[static_cast<size_t>(2 * 8 + (i - 1))]) % 17;
    long double x = r * 2.5L + i / 2.0L;
    std::string t = s + "_" + FormatInt(n);
    bool f = n >= 5 && x < 100.0L;
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(f);
  }
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NativeMix);

void BM_CompileMix(benchmark::State& state) {
  for (auto _ : state) {
    TBuildVornParser b;
    b.Compile("n = (i * 3 + a[2, i - 1]) % 17");
    b.Compile("t = s ++ \"_\" ++ n");
    benchmark::DoNotOptimize(b.Build());
  }
}
BENCHMARK(BM_CompileMix);

// ---- lookup by name ----

// Sixteen names looked up per iteration, in mixed case, among `range(0)` other variables.
const char* const kLookupNames[16] = {"Alpha", "beta", "GAMMA", "delta", "Epsilon", "zeta", "ETA", "theta",
                                      "iota", "Kappa", "lambda", "MU", "nu", "xi", "Omicron", "pi"};

void BM_Lookup(benchmark::State& state) {
  TParamCollection vars;
  AddGlobals(vars, state.range(0));
  for (const char* n : kLookupNames) vars.CreateVariable(std::string(n) + "Var", PT_INT, SCOPE_GLOBAL);
  std::vector<std::string> queries;
  for (const char* n : kLookupNames) queries.push_back(UpperCase(n) + "VAR");
  for (auto _ : state) {
    for (const std::string& q : queries) benchmark::DoNotOptimize(vars.FindVariable(q));
  }
  state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_Lookup)->ArgsProduct({kVariableCounts});

// Reference: a hash map of the same size, exact names (no case folding).
void BM_NativeLookup(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  for (int64_t k = 0; k < state.range(0); ++k) map.emplace("g" + std::to_string(k), 0);
  std::vector<std::string> queries;
  for (const char* n : kLookupNames) {
    queries.push_back(std::string(n) + "Var");
    map.emplace(queries.back(), 0);
  }
  for (auto _ : state) {
    for (const std::string& q : queries) benchmark::DoNotOptimize(map.find(q));
  }
  state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_NativeLookup)->ArgsProduct({kVariableCounts});

// ---- a page return ----

// A called page's scope: `range(1)` locals made, then the return frees them, among `range(0)`
// globals.
void BM_CallReturn(benchmark::State& state) {
  TParamCollection vars;
  AddGlobals(vars, state.range(0));
  std::vector<std::string> names;
  for (int64_t k = 0; k < state.range(1); ++k) names.push_back("loc" + std::to_string(k));
  for (auto _ : state) {
    vars.SetCurrentScope(1);
    for (const std::string& n : names) vars.CreateVariable(n, PT_INT, SCOPE_LOCAL);
    vars.DeleteScope(1);
    vars.SetCurrentScope(0);
  }
  if (vars.FindVariable("loc0")) state.SkipWithError("a local outlived its return");
  state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_CallReturn)->ArgsProduct({kVariableCounts, {4, 64}});

// Reference: the same names inserted into a hash map of the same size and erased again.
void BM_NativeCallReturn(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  for (int64_t k = 0; k < state.range(0); ++k) map.emplace("g" + std::to_string(k), 0);
  std::vector<std::string> names;
  for (int64_t k = 0; k < state.range(1); ++k) names.push_back("loc" + std::to_string(k));
  for (auto _ : state) {
    for (const std::string& n : names) map.emplace(n, 0);
    for (const std::string& n : names) map.erase(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_NativeCallReturn)->ArgsProduct({kVariableCounts, {4, 64}});

// ---- one long expression ----

// "x = v + v + ... + v" with `range(0)` terms.
std::string LongSum(int64_t terms) {
  std::string text = "x = v";
  for (int64_t k = 1; k < terms; ++k) text += " + v";
  return text;
}

const std::vector<int64_t> kTerms = {1000, 5000, 20000};

void BM_LongSumEval(benchmark::State& state) {
  TParamCollection vars;
  vars.CreateVariable("v", PT_INT, SCOPE_GLOBAL)->Value().SetInt(3);
  TParamCollectionItem* x = vars.CreateVariable("x", PT_INT, SCOPE_GLOBAL);
  TVornParser parser = CompileExpression(LongSum(state.range(0)));
  for (auto _ : state) parser.Execute(vars);
  if (x->Value().GetInt() != 3 * state.range(0)) state.SkipWithError("the sum is wrong");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LongSumEval)->ArgsProduct({kTerms})->Complexity(benchmark::oN);

// Reference: the same additions in C++.
void BM_NativeLongSum(benchmark::State& state) {
  std::vector<int32_t> terms(static_cast<size_t>(state.range(0)), 3);
  for (auto _ : state) {
    int32_t x = 0;
    for (int32_t t : terms) {
      benchmark::DoNotOptimize(t);
      x += t;
    }
    benchmark::DoNotOptimize(x);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NativeLongSum)->ArgsProduct({kTerms})->Complexity(benchmark::oN);

void BM_LongSumCompile(benchmark::State& state) {
  const std::string text = LongSum(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(CompileExpression(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LongSumCompile)->ArgsProduct({kTerms})->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// Nested groups and calls compile in linear time too: "x = Max((((v))), ...)" style depth.
void BM_NestedCompile(benchmark::State& state) {
  std::string inner = "v";
  for (int64_t k = 0; k < state.range(0); ++k) inner = (k % 2 ? "Max(" : "(") + inner + (k % 2 ? ", 1)" : " + 1)");
  const std::string text = "x = " + inner;
  for (auto _ : state) benchmark::DoNotOptimize(CompileExpression(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NestedCompile)->ArgsProduct({{250, 1000, 4000}})->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace
