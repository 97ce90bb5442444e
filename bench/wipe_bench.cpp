// One step of every transition kind at 800x600 in 32 bits, each over a sweep of elapsed times
// (so the mask kinds rebuild their mask at nearly every step). Every row reports the median
// step in processor time ("median_us") and that median as a multiple of a memcpy of one frame measured in the
// same run ("x_memcpy"). The last rows are a whole frame of a full-screen cross-fade as the
// headless player runs it: the screen-base list composes, the transition steps, the frame is
// presented.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "components/vorn_base_list.h"
#include "graphics/wipe.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/frame_buffer.h"
#include "resources/system_random.h"
#include "support/test_components.h"
#include "support/wipe_scene.h"

namespace vorn {
namespace {

constexpr int kW = 800, kH = 600;
constexpr int32_t kDuration = 1000;

// The process's processor time in microseconds (the benchmark runs on one thread): steps
// are timed by the work they do, so other processes on a busy machine do not stretch them.
double CpuMicros() { return static_cast<double>(std::clock()) * 1e6 / CLOCKS_PER_SEC; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Median processor microseconds of a memcpy of one 32-bit frame, measured once per run.
double MemcpyMedianUs() {
  static const double median = [] {
    size_t bytes = size_t{kW} * kH * 4;
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    std::vector<double> times;
    for (int i = 0; i < 400; ++i) {
      const double t0 = CpuMicros();
      std::memcpy(a.data(), b.data(), bytes);
      benchmark::DoNotOptimize(a.data());
      benchmark::ClobberMemory();
      times.push_back(CpuMicros() - t0);
    }
    return Median(times);
  }();
  return median;
}

void Report(benchmark::State& state, const std::vector<double>& times) {
  double median = Median(times);
  state.counters["median_us"] = median;
  state.counters["x_memcpy"] = median / MemcpyMedianUs();
}

void Memcpy(benchmark::State& state) {
  size_t bytes = size_t{kW} * kH * 4;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  std::vector<double> times;
  for (auto _ : state) {
    const double t0 = CpuMicros();
    std::memcpy(a.data(), b.data(), bytes);
    benchmark::ClobberMemory();
    times.push_back(CpuMicros() - t0);
  }
  Report(state, times);
}
BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);

// A rule picture for the rule kinds: a diagonal ramp.
class BenchRules final : public RulePictureSource {
 public:
  std::unique_ptr<TDIBSurface> LoadRulePicture(const std::string&) override {
    auto p = std::make_unique<TDIBSurface>();
    *p = testing::GreyPicture(256, 256, [](int x, int y) { return static_cast<uint8_t>((x + y) / 2); });
    return p;
  }
};

void Step(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  testing::WipeScene scene(kW, kH, 32);
  BenchRules rules;
  SystemRandom random(1);
  WipeServices services;
  services.rules = &rules;
  services.random = &random;
  WipeArguments args;
  args.duration = kDuration;
  args.ruleName = "rule";
  auto wipe = StartWipe(kind, scene.target, scene.from, scene.to, args, services);
  std::vector<double> times;
  int32_t t = 0;
  for (auto _ : state) {
    // 37 is prime to the duration: the sweep visits every time once per 1000 steps.
    t = (t + 37) % kDuration;
    wipe->SetElapsed(t);
    const double t0 = CpuMicros();
    wipe->Step();
    benchmark::ClobberMemory();
    times.push_back(CpuMicros() - t0);
  }
  state.SetLabel(wipe->ClassName());
  Report(state, times);
}
BENCHMARK(Step)->DenseRange(1, kWipeKindCount)->Unit(benchmark::kMicrosecond);

// The screen-base list's host for the frames below: transitions of every kind, no rule pictures.
class BenchHost final : public ComponentHost {
 public:
  std::unique_ptr<TCustomWipe> CreateWipe(int kind, TCustomDIBX& target, TCustomDIBX& from,
                                          TCustomDIBX& to) override {
    return vorn::CreateWipe(kind, target, from, to);
  }
};

// A frame of a full-screen cross-fade as the headless player runs it: a flip on the
// screen-base list with a full-screen picture on each base, then per frame the list composes
// (the transition steps onto the composed surface) and the composed surface is presented to
// the headless display. Argument 1 also repaints both bases whole every frame (the worst case:
// a script that changes the whole next picture while the transition runs).
void CrossFadeFrame(benchmark::State& state) {
  const bool repaint = state.range(0) != 0;
  EngineState engineState;
  BenchHost host;
  TVornBaseList list(engineState, &host);
  list.SetSize(kW, kH);
  for (int base = 0; base < 2; ++base) {
    auto* picture = list.Create<test::TestPicture>();
    picture->SetParent(base == 0 ? &list.CurrentBase() : &list.OtherBase());
    picture->SetPicture(kW, kH, static_cast<uint32_t>(base + 1), false);
  }
  list.Compose();
  list.ClearDirty();
  list.Flip(list.CurrentIndex(), 1, WipeArguments(kDuration), false);
  BackendOptions options;
  std::string whyNot;
  auto platform = CreateHeadlessPlatform(options, whyNot);
  FrameBuffer screen(kW, kH);
  std::vector<double> times;
  int32_t t = 0;
  for (auto _ : state) {
    t = (t + 37) % kDuration;
    const double t0 = CpuMicros();
    if (repaint) {
      list.CurrentBase().MarkAllDirty();
      list.OtherBase().MarkAllDirty();
    }
    list.Transition()->SetElapsed(t);
    list.Compose();
    const TCustomDIBX& composed = list.Composed();
    for (int y = 0; y < kH; ++y)
      std::memcpy(screen.Row(y), composed.RowAddress(y), size_t{kW} * sizeof(uint32_t));
    platform->display->Present(screen);
    list.ClearDirty();
    benchmark::ClobberMemory();
    times.push_back(CpuMicros() - t0);
  }
  Report(state, times);
}
BENCHMARK(CrossFadeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
