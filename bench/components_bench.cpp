// One frame of the screen bases at 800x600, 32 bits: 100 keyed pictures of 64x64 over an
// opaque full-screen background, ten of them moving. "Dirty" composes only the dirty rectangles, "Full" repaints
// the whole screen, and "Memcpy" copies one frame's bytes in the same run for reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "components/vorn_base_list.h"
#include "support/test_components.h"

namespace vorn {
namespace {

constexpr int kW = 800, kH = 600;

struct Scene {
  EngineState state;
  TVornBaseList list{state};
  std::vector<test::TestPicture*> moving;
  int frame = 0;

  Scene() {
    list.SetSize(kW, kH);
    test::TestPicture* background = list.Create<test::TestPicture>();
    background->SetName("bg");
    background->SetParent(&list.CurrentBase());
    background->SetPicture(kW, kH, 1, false);  // opaque
    background->SetPriority(-1);
    std::mt19937 rng(5);
    for (int i = 0; i < 100; ++i) {
      test::TestPicture* p = list.Create<test::TestPicture>();
      p->SetParent(&list.CurrentBase());
      p->SetPicture(64, 64, static_cast<uint32_t>(i + 2));
      p->SetBounds(static_cast<int32_t>(rng() % (kW - 64)), static_cast<int32_t>(rng() % (kH - 64)), 64, 64);
      if (i % 10 == 0) moving.push_back(p);
    }
    list.Compose();
    list.ClearDirty();
  }

  // Each moving picture goes 3 pixels right or left, turning every 40 frames.
  void Move() {
    const int32_t step = (frame++ / 40) % 2 == 0 ? 3 : -3;
    for (test::TestPicture* p : moving) p->SetBounds(p->Left() + step, p->Top() + 1 - (frame % 3), 64, 64);
  }
};

void BM_FrameDirtyRectangles(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    s.Move();
    s.list.Compose();
    s.list.ClearDirty();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}
BENCHMARK(BM_FrameDirtyRectangles);

void BM_FrameFullRepaint(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    s.Move();
    s.list.CurrentBase().MarkAllDirty();
    s.list.Compose();
    s.list.ClearDirty();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}
BENCHMARK(BM_FrameFullRepaint);

void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}
BENCHMARK(BM_FrameMemcpy);

}  // namespace
}  // namespace vorn
