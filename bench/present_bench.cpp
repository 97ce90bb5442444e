// Present of a full 800 x 600 frame through the SDL backend's window (a virtual X server is
// enough: run under xvfb-run), at 32 and 16 bits, and of one 100 x 100 dirty rectangle,
// beside memcpy of the frame's bytes in the same run. Without a display the window rows
// report an error and only the memcpy row runs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "shell/window_layout.h"

namespace vorn {
namespace {

constexpr int kW = 800, kH = 600;

struct Window {
  std::unique_ptr<Platform> platform;
  std::string why;
  Window() {
    BackendOptions options;
    options.renderer = "software";
    platform = CreateSdlPlatform(options, why);
    if (!platform) return;
    platform->display->Open("present_bench", kW, kH + kDockHeight);
    platform->display->ApplyLayout(ComputeWindowLayout(kW, kH, true, false));
    platform->display->Show();
  }
};

Window& TheWindow() {
  static Window w;
  return w;
}

void Present(benchmark::State& state, int bits, TRect rect) {
  Window& w = TheWindow();
  if (!w.platform) {
    state.SkipWithError(("no window: " + w.why).c_str());
    return;
  }
  const int bpp = bits == 32 ? 4 : 2;
  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH * bpp);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
  const FrameView frame{pixels.data(), kW * bpp, kW, kH, bits};
  for (auto _ : state) {
    pixels[static_cast<size_t>(rect.top) * kW * bpp] ^= 1;
    w.platform->display->PresentFrame(frame, std::span<const TRect>(&rect, 1));
  }
  state.SetBytesProcessed(state.iterations() * int64_t{rect.Width()} * rect.Height() * bpp);
}

void BM_PresentFull32(benchmark::State& state) { Present(state, 32, {0, 0, kW, kH}); }
void BM_PresentFull16(benchmark::State& state) { Present(state, 16, {0, 0, kW, kH}); }
void BM_PresentRect100(benchmark::State& state) { Present(state, 32, {350, 250, 450, 350}); }

void BM_MemcpyFrame32(benchmark::State& state) {
  std::vector<uint8_t> a(static_cast<size_t>(kW) * kH * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}

BENCHMARK(BM_MemcpyFrame32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFull32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFull16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRect100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
