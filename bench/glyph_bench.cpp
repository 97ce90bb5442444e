// Speed of glyph rendering: a glyph served from the cache, a glyph rasterised afresh (every
// request a miss), and one frame of revealing a full 800x600 message window (a reveal step
// and drawing every shown glyph through its coverage). Beside them, in the same run, memcpy
// of one 800x600 frame at 32 bits as the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/font_source.h"
#include "resources/cp932.h"
#include "text/font_pixels.h"
#include "text/page_render.h"
#include "text/vizaze.h"

namespace {

using namespace vorn;

constexpr int32_t kWidth = 800, kHeight = 600;

FontSource& Fonts() {
  static std::unique_ptr<FontSource> fonts = CreateFontSource();
  return *fonts;
}

// Kanji codes from the first level of CP932, all distinct.
std::vector<uint16_t> Kanji(int n) {
  std::vector<uint16_t> codes;
  for (int lead = 0x88; static_cast<int>(codes.size()) < n; ++lead)
    for (int trail = 0x9F; trail <= 0xFC && static_cast<int>(codes.size()) < n; ++trail)
      codes.push_back(static_cast<uint16_t>(lead << 8 | trail));
  return codes;
}

void MemcpyFrame(benchmark::State& state) {
  std::vector<uint8_t> src(size_t{kWidth} * kHeight * 4, 0x5A), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}
BENCHMARK(MemcpyFrame);

void GlyphFromCache(benchmark::State& state) {
  TFontPixelManager fonts(&Fonts());
  const std::vector<uint16_t> codes = Kanji(200);
  for (uint16_t c : codes) fonts.GetGlyph(c, kGothicFaceName, 0, 24);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fonts.GetGlyph(codes[i], kGothicFaceName, 0, 24));
    i = i + 1 == codes.size() ? 0 : i + 1;
  }
}
BENCHMARK(GlyphFromCache);

void GlyphRasterised(benchmark::State& state) {
  TFontPixelManager fonts(&Fonts());
  // Cycling through more glyphs than the cache holds makes every request a miss.
  const std::vector<uint16_t> codes = Kanji(300);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fonts.GetGlyph(codes[i], kGothicFaceName, 0, 24));
    i = i + 1 == codes.size() ? 0 : i + 1;
  }
  state.counters["misses"] = static_cast<double>(fonts.Rasterised());
}
BENCHMARK(GlyphRasterised);

// A window full of 24-pixel text: 33 characters a row, 24 rows, a coloured word and ruby in
// every row; antialiased; `border` gives every character an outline.
void RevealFrame(benchmark::State& state) {
  const bool border = state.range(0) != 0;
  TViZaze z;
  z.width = kWidth;
  z.height = kHeight;
  z.fontSize = 24;
  z.color = 0xFFFFFF;
  z.borderWidth = border ? 1 : 0;
  z.waitRate = 256;
  z.fadeTime = 0;
  std::string row = Utf8ToCp932("吾輩は<RUBY VALUE=ねこ>猫</RUBY>である。名前は<FONT COLOR=#FF8040>まだ無い</FONT>。どこで生れたかとんと見当がつかぬ");
  std::string markup;
  for (int i = 0; i < 24; ++i) markup += row + "\r\n";
  z.Parse(markup, 0);  // no waits: the whole page shows in the first step
  TWdPages pages;
  z.Layout(pages, 0, -1, TTextMetrics());
  TWdPage& page = pages.at(0);
  TFontPixelManager fonts(&Fonts());
  TPageCanvas canvas;
  canvas.Render(page, z, fonts, 32, true);
  page.Reset();
  TDIBX target;
  target.SetSize(kWidth, kHeight, 32);
  target.Fill(0x203040);
  page.Step(z, 15);
  int shown = 0;
  for (const TWdRow& r : page.rows)
    for (const TWdCell& c : r.cells) shown += c.opacity > 0;
  const TTextMetrics pictures;
  for (auto _ : state) {
    page.Step(z, 15);
    canvas.Draw(page, z, target, pictures);
    benchmark::ClobberMemory();
  }
  state.counters["glyphs"] = shown;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(RevealFrame)->Arg(0)->Arg(1);

}  // namespace
