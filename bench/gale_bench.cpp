// Decoding an 800 x 600 24-bit Gale picture (zlib rows, zlib tiles, raw rows) beside libpng
// decoding the same picture as a PNG, zlib inflating the same rows alone, and memcpy of the
// decoded bytes, all measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/gale.h"
#include "graphics/gale_writer.h"
#include "graphics/picture_io.h"
#include "resources/zlib_codec.h"
#include "support/picture_writers.h"

namespace vorn {
namespace {

constexpr int kW = 800, kH = 600;

// Smooth shapes with a little noise, like a painted background.
uint32_t Pixel(int x, int y) {
  // s lies between -1 and 1, so 128 + 100 × s lies between 28 and 228.
  const double s = std::sin(x / 37.0) * std::cos(y / 53.0);
  // Shifting the 32-bit product right by 29 keeps its top 3 bits, so the noise is 0 to 7.
  const uint32_t noise = (static_cast<uint32_t>(x * 7919 + y * 104729) * 2654435761u) >> 29;
  const uint32_t r = static_cast<uint32_t>(128 + 100 * s) + noise;
  // For example, x = 799 and y = 599 give 1398 / 6 = 233.
  const uint32_t g = static_cast<uint32_t>((x + y) / 6) & 0xFF;
  const uint32_t b = (static_cast<uint32_t>(96 + 60 * std::cos((x - y) / 71.0)) + noise) & 0xFF;
  return (r & 0xFF) << 16 | g << 8 | b;
}

// Holds one picture in six forms: three Gale encodings, a PNG, the raw decoded rows, and those
// rows deflated.
struct Pictures {
  std::vector<uint8_t> galeZlib, galeTiles, galeRaw, png, rows, deflatedRows;
  Pictures() {
    TGaleFrameList list;
    TGaleFrame& f = list.AddFrame();
    TGaleLayer& layer = f.AddLayer();
    layer.picture.SetSize(kW, kH, 24);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) layer.picture.SetPixel(x, y, Pixel(x, y));
    list.ComposeFrame(f);
    auto write = [&](GaleWriteOptions o) {
      MemoryStream out;
      WriteGale(list, out, o);
      return out.Take();
    };
    galeZlib = write({});
    GaleWriteOptions tiles;
    // 16 × 16 tiles; the other two encodings use rows.
    tiles.tileWidth = tiles.tileHeight = 16;
    galeTiles = write(tiles);
    GaleWriteOptions raw;
    raw.compression = GaleCompression::Raw;
    galeRaw = write(raw);
    // The PNG is built from the same Pixel function, not from the layer, so it holds the same
    // picture.
    png = testing::MakePng(kW, kH, Pixel, false);
    // Each row is copied in full, stride included; the total length is the byte count every
    // benchmark in this file reports.
    for (int y = 0; y < kH; ++y) rows.insert(rows.end(), layer.picture.Row(y), layer.picture.Row(y) + layer.picture.Stride());
    deflatedRows = Deflate(rows, 6);
  }
};

// Built once, on first use, and shared by every benchmark; the build stays outside the timed
// loops.
const Pictures& P() {
  static const Pictures p;
  return p;
}

// Each iteration makes a new view and a new frame list, so parsing, allocation and release are all
// timed.
void DecodeGale(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  for (auto _ : state) {
    MemoryView view(bytes);
    TGaleFrameList list;
    list.LoadFromStream(view);
    benchmark::DoNotOptimize(list.Frame(0).picture.Bits());
  }
  // Bytes processed count the decoded rows, so the rates compare across formats; the encoded size
  // is reported separately as file_bytes.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(P().rows.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_GaleZlibRows(benchmark::State& state) { DecodeGale(state, P().galeZlib); }
void BM_GaleZlibTiles16(benchmark::State& state) { DecodeGale(state, P().galeTiles); }
void BM_GaleRawRows(benchmark::State& state) { DecodeGale(state, P().galeRaw); }

void BM_LibpngSamePicture(benchmark::State& state) {
  for (auto _ : state) {
    MemoryView view(P().png);
    TDIBSurface s;
    ReadPng(s, view);
    benchmark::DoNotOptimize(s.Bits());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(P().rows.size()));
  state.counters["file_bytes"] = static_cast<double>(P().png.size());
}

void BM_ZlibInflateSameRows(benchmark::State& state) {
  std::vector<uint8_t> out;
  for (auto _ : state) {
    // out is reused across iterations, and the rows are inflated alone, without any Gale parsing.
    InflateInto(P().deflatedRows, out, "rows");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(P().rows.size()));
}

void BM_MemcpySameRows(benchmark::State& state) {
  std::vector<uint8_t> out(P().rows.size());
  for (auto _ : state) {
    std::memcpy(out.data(), P().rows.data(), out.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(P().rows.size()));
}

BENCHMARK(BM_GaleZlibRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaleZlibTiles16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaleRawRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngSamePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateSameRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
