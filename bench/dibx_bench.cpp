// Full-frame drawing at 800x600, each row beside a reference measured in the same run: Memcpy
// of the same bytes for the blends and copies, Memset for the fills. The argument is the bit
// depth. The RowKernel rows run one blend over the frame with every instruction set this
// processor can run, so the baseline and SSE4.1 paths are measured here too.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/dib_surface.h"
#include "graphics/dibx.h"
#include "graphics/dibx_kernels.h"

namespace vorn {
namespace {

constexpr int kW = 800, kH = 600;

// Bytes in one frame: 4 per pixel at 32 bits, 3 at 24, and 2 for anything else; for example, 32
// bits gives 800 × 600 × 4 = 1,920,000, and 16 bits gives 960,000.
int64_t FrameBytes(int bits) { return int64_t{kW} * kH * (bits == 32 ? 4 : bits == 24 ? 3 : 2); }

// dst and src use the benchmark's depth; mask is 8-bit, idx4 is 4-bit, and glyph is a 1-bit
// picture four times as wide and as tall as the frame (3200 × 2400).
struct Frame {
  TDIBX dst, src, mask, idx4, glyph;
  explicit Frame(int bits) {
    dst.SetSize(kW, kH, bits);
    src.SetSize(kW, kH, bits);
    mask.SetSize(kW, kH, 8);
    idx4.SetSize(kW, kH, 4);
    glyph.SetSize(kW * 4, kH * 4, 1);
    // A fixed seed makes every benchmark draw the same pixels on every run.
    std::mt19937 rng(7);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        dst.SetPixel(x, y, rng()), src.SetPixel(x, y, rng());
        mask.SetPixel(x, y, rng());
        idx4.SetPixel(x, y, rng());
      }
    for (int y = 0; y < kH * 4; ++y)
      for (int x = 0; x < kW * 4; ++x) glyph.SetPixel(x, y, rng() % 3 != 0);
    // The key is taken from src's own pixel at (3,3), so at least one source pixel matches it.
    src.SetColorKey(src.GetPixel(3, 3));
    idx4.SetColorKey(2);
  }
};

// The Frame is built outside the timed loop, and ClobberMemory keeps each operation's writes from
// being optimised away. Bytes processed come from dst's depth, read back through BitCount().
template <class Op>
void Run(benchmark::State& state, Op op) {
  Frame f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    op(f);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * FrameBytes(f.dst.BitCount()));
}

// Reference for the blends and copies: one frame's bytes at the argument's depth. It is registered
// with 24 bits as well, further down.
void Memcpy(benchmark::State& state) {
  size_t bytes = static_cast<size_t>(FrameBytes(static_cast<int>(state.range(0))));
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void Memset(benchmark::State& state) {
  size_t bytes = static_cast<size_t>(FrameBytes(static_cast<int>(state.range(0))));
  std::vector<uint8_t> a(bytes, 1);
  // v rises each iteration, so each fill writes a different byte; & 0xFF keeps it within 0 to 255.
  int v = 0;
  for (auto _ : state) {
    std::memset(a.data(), ++v & 0xFF, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void Fill(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.Fill(0x123456); }); }
void FillRect(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.FillRect(f.dst.Bounds(), 0x654321); }); }
void Translucent(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.DrawTranslucent(0, 0, 128, false, false, false, f.src.Bounds(), f.src); }); }
void Masked(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.DrawMask(0, 0, f.mask, false, false, f.src.Bounds(), f.src); }); }
void MaskedTranslucent(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.DrawMaskTranslucent(0, 0, 160, f.mask, false, false, f.src.Bounds(), f.src); }); }
void Additive(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.DrawAdd(0, 0, 100, false, false, true, f.src.Bounds(), f.src); }); }
void MaskedAdditive(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.DrawMaskAdd(0, 0, 200, f.mask, false, false, f.src.Bounds(), f.src); }); }
void Keyed(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.Draw(0, 0, false, false, true, f.src.Bounds(), f.src); }); }
void Flipped(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.DrawTranslucent(0, 0, 128, true, true, false, f.src.Bounds(), f.src); }); }
void FillTranslucent(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.FillRectTranslucent(f.dst.Bounds(), 0x1234, 100); }); }
void FillMask(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.FillMask(0, 0, 200, 0x1234, false, false, f.mask.Bounds(), f.mask); }); }
void AddColor(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.AddColor(f.dst.Bounds(), 0x0808); }); }
// The source region 400 × 300 is drawn into the full 800 × 600 frame, so it is scaled by two in
// each direction.
void Stretch(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.StretchDraw(f.dst.Bounds(), f.src, 128, false, false, false, TRect{0, 0, 400, 300}); }); }
// Same call as Stretch, but with 255 in place of 128 and a 640 × 480 region, a scale of 1.25.
void StretchCopy(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.StretchDraw(f.dst.Bounds(), f.src, 255, false, false, false, TRect{0, 0, 640, 480}); }); }
void Rotate(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.DrawRotate(400, 300, 128, false, false, false, 20, 300, 400, f.src.Bounds(), f.src, 256, 256); }); }
// Differs from Rotate only in 255 in place of 128 and in the last flag before the angle arguments.
void RotateCopy(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.DrawRotate(400, 300, 255, false, false, true, 20, 300, 400, f.src.Bounds(), f.src, 256, 256); }); }
void Pattern(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.PatternFill(f.dst.Bounds(), f.src, false, false, 13, 17); }); }
void PatternTranslucent(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.PatternFillTranslucent(f.dst.Bounds(), 256, 128, false, true, false, 13, 17, f.src, 256); }); }
void Indexed4(benchmark::State& s) {
  std::array<uint32_t, 16> colours;  // raw pixels of the depth, as callers make them
  // For example, i = 3 gives 0x2D2D2D at 32 bits and 0x2D2D at 16 bits; i = 15 gives 0xE1E1E1 or
  // 0xE1E1.
  for (uint32_t i = 0; i < 16; ++i) colours[i] = i * (s.range(0) == 32 ? 0x0F0F0F : 0x0F0F);
  // colours is captured by reference, which holds because Run calls the lambda only while this
  // function is still running.
  Run(s, [&](Frame& f) { f.dst.DrawIndexed4(0, 0, colours, 128, false, false, f.idx4.Bounds(), f.idx4); });
}
void Coverage(benchmark::State& s) { Run(s, [](Frame& f) { f.dst.DrawCoverage(0, 0, 4, 255, false, false, 0x4321, f.glyph.Bounds(), f.glyph); }); }

// Registers each benchmark twice, with 32 and 16 as state.range(0), and reports in microseconds.
#define VORN_BENCH(fn) BENCHMARK(fn)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond)
VORN_BENCH(Memcpy);
VORN_BENCH(Memset);
VORN_BENCH(Fill);
VORN_BENCH(FillRect);
VORN_BENCH(Translucent);
VORN_BENCH(Masked);
VORN_BENCH(MaskedTranslucent);
VORN_BENCH(Additive);
VORN_BENCH(MaskedAdditive);
VORN_BENCH(Keyed);
VORN_BENCH(Flipped);
VORN_BENCH(FillTranslucent);
VORN_BENCH(FillMask);
VORN_BENCH(AddColor);
VORN_BENCH(Stretch);
VORN_BENCH(StretchCopy);
VORN_BENCH(Rotate);
VORN_BENCH(RotateCopy);
VORN_BENCH(Pattern);
VORN_BENCH(PatternTranslucent);
VORN_BENCH(Indexed4);
VORN_BENCH(Coverage);

// The pixel surface's own copies (TDIBSurface), at 32, 24 and 16 bits.
struct Pictures {
  // Both pictures are full frames at the benchmark's depth; src also carries an alpha plane filled
  // with random values.
  TDIBSurface dst, src;
  explicit Pictures(int bits) {
    dst.SetSize(kW, kH, bits);
    src.SetSize(kW, kH, bits);
    // EnsureAlpha runs before the loop because Alpha() is written through for every pixel below.
    src.EnsureAlpha();
    std::mt19937 rng(11);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        dst.SetPixel(x, y, rng()), src.SetPixel(x, y, rng());
        src.Alpha()->SetPixel(x, y, rng());
      }
  }
};

template <class Op>
void RunPictures(benchmark::State& state, Op op) {
  // Unlike Run, this takes the bytes processed from the argument itself, so 24-bit runs report 3
  // bytes per pixel.
  int bits = static_cast<int>(state.range(0));
  Pictures p(bits);
  for (auto _ : state) {
    op(p);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * FrameBytes(bits));
}

void SurfaceTranslucent(benchmark::State& s) { RunPictures(s, [](Pictures& p) { p.dst.DrawTranslucent(0, 0, p.src.Bounds(), p.src, 128); }); }
// Same blend as SurfaceTranslucent, with 0x55 as an extra key argument.
void SurfaceKeyedTranslucent(benchmark::State& s) { RunPictures(s, [](Pictures& p) { p.dst.DrawTranslucent(0, 0, p.src.Bounds(), p.src, 128, 0x55); }); }
void SurfaceAlpha(benchmark::State& s) { RunPictures(s, [](Pictures& p) { p.dst.DrawAlpha(0, 0, p.src.Bounds(), p.src, 255); }); }
void SurfaceAlphaOpacity(benchmark::State& s) { RunPictures(s, [](Pictures& p) { p.dst.DrawAlpha(0, 0, p.src.Bounds(), p.src, 200); }); }
void SurfaceKeyed(benchmark::State& s) { RunPictures(s, [](Pictures& p) { p.dst.Draw(0, 0, p.src.Bounds(), p.src, 0x55); }); }
void SurfaceFillRect(benchmark::State& s) { RunPictures(s, [](Pictures& p) { p.dst.FillRect(p.dst.Bounds(), 0x123456); }); }

#define VORN_PICTURE_BENCH(fn) BENCHMARK(fn)->Arg(32)->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond)
// Memcpy and Memset are registered again at 24 bits, so the 24-bit surface rows have a reference
// too.
BENCHMARK(Memcpy)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memset)->Arg(24)->Unit(benchmark::kMicrosecond);
VORN_PICTURE_BENCH(SurfaceTranslucent);
VORN_PICTURE_BENCH(SurfaceKeyedTranslucent);
VORN_PICTURE_BENCH(SurfaceAlpha);
VORN_PICTURE_BENCH(SurfaceAlphaOpacity);
VORN_PICTURE_BENCH(SurfaceKeyed);
VORN_PICTURE_BENCH(SurfaceFillRect);

// Palette conversion of a full frame: a smooth picture with some noise, as photographs are.
void PaletteConversion(benchmark::State& state) {
  TDIBSurface picture;
  picture.SetSize(kW, kH, 32);
  std::mt19937 rng(3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // r follows x, g follows y and b follows x + y, each plus 0 to 23 of noise, masked to 8
      // bits. For example, at x = 799, 799 × 255 / 800 = 254, and adding 23 gives 277, which &
      // 0xFF wraps to 21.
      uint32_t r = (x * 255 / kW + rng() % 24) & 0xFF, g = (y * 255 / kH + rng() % 24) & 0xFF,
               b = ((x + y) * 255 / (kW + kH) + rng() % 24) & 0xFF;
      picture.SetPixel(x, y, (r << 16) | (g << 8) | b);
    }
  bool dither = state.range(0) != 0;
  TDIBSurface work;
  for (auto _ : state) {
    // ConvertDepth is applied to work itself, so each iteration first restores the 32-bit picture;
    // pausing the timer keeps that copy out of the measurement.
    state.PauseTiming();
    work.CopyFrom(picture);
    state.ResumeTiming();
    work.ConvertDepth(8, 256, dither);
    benchmark::ClobberMemory();
  }
}
// This benchmark sets no byte count, so it reports time per frame; it runs with dither 0 and
// dither 1.
BENCHMARK(PaletteConversion)->ArgName("dither")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One blend over the frame through each compiled instruction set's row kernels.
template <class F>
void RowKernel(benchmark::State& state, int variant, bool masked) {
  Frame f(F::kBits);
  // Selects one compiled variant's kernel table; its rows are run over the same Frame the other
  // benchmarks use.
  const DibxKernels<F>& k = KernelVariant<F>(variant);
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) {
      // Each row is reinterpreted as kW pixels of the format's pixel type and handed to the kernel
      // one row at a time.
      auto* d = reinterpret_cast<typename F::Pixel*>(f.dst.Surface().Row(y));
      auto* s = reinterpret_cast<const typename F::Pixel*>(f.src.Surface().Row(y));
      if (masked) k.mask(d, s, f.mask.Surface().Row(y), kW);
      else k.translucent(d, s, kW, 128, false, 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * FrameBytes(F::kBits));
}

template <class F>
void RegisterRowKernels() {
  // Two benchmarks per variant, named for example "RowKernel/mask/<bits>/<isa>", with the isa
  // string taken from the variant itself.
  for (int v = 0; v < KernelVariantCount<F>(); ++v)
    for (bool masked : {false, true}) {
      std::string name = std::string("RowKernel/") + (masked ? "mask/" : "translucent/") + std::to_string(F::kBits) +
                         "/" + KernelVariant<F>(v).isa;
      // v and masked are captured by value, so each registered benchmark keeps its own variant and
      // mode.
      benchmark::RegisterBenchmark(name.c_str(), [v, masked](benchmark::State& s) { RowKernel<F>(s, v, masked); })
          ->Unit(benchmark::kMicrosecond);
    }
}

// Initialising this namespace-scope constant runs the registrations during static initialisation,
// before the benchmark runner lists its benchmarks; the value 0 itself is not used.
const int kRegistered = [] {
  RegisterRowKernels<Fmt8888>();
  RegisterRowKernels<Fmt565>();
  return 0;
}();

}  // namespace
}  // namespace vorn
