// One step of every transition kind at 800x600 in 32 bits, each over a sweep of elapsed times
// (so the mask kinds rebuild their mask at nearly every step). Every row reports the median
// step in processor time ("median_us") and that median as a multiple of a memcpy of one frame measured in the
// same run ("x_memcpy"). The last rows are a whole frame of a full-screen cross-fade as the
// headless player runs it: both screen bases painted, the transition step, the presentation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "graphics/wipe.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/frame_buffer.h"
#include "resources/system_random.h"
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

// A frame of a full-screen cross-fade as the headless player runs it: each base repaints its
// dirty screen (its colour, then a full-screen picture) into its own surface, the transition
// steps onto the composed surface, and the composed surface is presented to the headless
// display.
void CrossFadeFrame(benchmark::State& state) {
  testing::WipeScene scene(kW, kH, 32);
  TDIBX picture0 = testing::CopyOf(scene.from), picture1 = testing::CopyOf(scene.to);
  BackendOptions options;
  std::string whyNot;
  auto platform = CreateHeadlessPlatform(options, whyNot);
  FrameBuffer screen(kW, kH);
  WipeArguments args;
  args.duration = kDuration;
  auto wipe = StartWipe(1, scene.target, scene.from, scene.to, args);
  std::vector<double> times;
  int32_t t = 0;
  for (auto _ : state) {
    t = (t + 37) % kDuration;
    const double t0 = CpuMicros();
    scene.from.FillRect(scene.from.Bounds(), 0x102030);
    scene.from.Draw(0, 0, false, false, false, picture0.Bounds(), picture0);
    scene.to.FillRect(scene.to.Bounds(), 0x302010);
    scene.to.Draw(0, 0, false, false, false, picture1.Bounds(), picture1);
    wipe->SetElapsed(t);
    wipe->Step();
    for (int y = 0; y < kH; ++y)
      std::memcpy(screen.Row(y), scene.target.RowAddress(y), size_t{kW} * sizeof(uint32_t));
    platform->display->Present(screen);
    benchmark::ClobberMemory();
    times.push_back(CpuMicros() - t0);
  }
  Report(state, times);
}
BENCHMARK(CrossFadeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
