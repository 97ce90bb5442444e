// Test pictures and layered animations for the Gale tests.
#include "support/gale_fixtures.h"

#include <algorithm>
#include <string>

namespace vorn::testing {

namespace {

// Scrambles a 32-bit value with alternating xor-shifts and multiplies, so inputs that differ by
// one give unrelated outputs; every pattern, palette and alpha value in these fixtures comes from
// it.
uint32_t Mix(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

}  // namespace

TDIBSurface GalePicture(int32_t w, int32_t h, int bits, uint32_t seed, int32_t period) {
  TDIBSurface s;
  s.SetSize(w, h, bits);
  // Only palette depths get a palette: 1 << bits entries, e.g. 256 for 8 bits. Every entry except
  // entry 0 has its lowest bit forced to 1.
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i)
      s.Palette()[static_cast<size_t>(i)] = (Mix(static_cast<uint32_t>(i) * 7919u + 13u) & 0xFFFFFF) | (i == 0 ? 0 : 1);
  }
  // Masks each pixel to the depth's colour bits: 15 gives 0x7FFF, 16 gives 0xFFFF, 24 and 32 both
  // give 0xFFFFFF (so a 32-bit pixel's top byte stays 0), and anything else gives (1 << bits) - 1,
  // e.g. 0xFF for 8.
  const uint32_t mask = bits == 15 ? 0x7FFF : bits == 16 ? 0xFFFF : bits == 32 || bits == 24 ? 0xFFFFFF : (1u << bits) - 1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Folds coordinates into the period, e.g. period 4 maps x = 5 to 1, so every 4 x 4 tile
      // equals the first; period 0 or below keeps the raw coordinates and nothing repeats.
      const int32_t px = period > 0 ? x % period : x, py = period > 0 ? y % period : y;
      s.SetPixel(x, y, Mix(static_cast<uint32_t>(px) * 31337u + static_cast<uint32_t>(py) * 7u + seed) & mask);
    }
  return s;
}

void AddGaleAlpha(TDIBSurface& picture, uint32_t seed) {
  picture.EnsureAlpha();
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      // Picks one of five levels per pixel: 0 stays 0, 1 becomes 255, and 2, 3 and 4 become 100,
      // 150 and 200.
      const uint32_t v = Mix(static_cast<uint32_t>(x + 3 * y) + seed) % 5;
      picture.Alpha()->SetPixel(x, y, v == 0 ? 0 : v == 1 ? 255 : v * 50);
    }
}

void BuildGaleAnimation(TGaleFrameList& list, const GaleAnimation& a) {
  list.Clear();
  for (int k = 0; k < a.frames; ++k) {
    TGaleFrame& f = list.AddFrame();
    f.name = "frame" + std::to_string(k);
    f.displayTime = 100 + k;
    f.flags = static_cast<uint8_t>(k);
    for (int i = 0; i < a.layers; ++i) {
      TGaleLayer& layer = f.AddLayer();
      layer.name = "layer" + std::to_string(i);
      // With `still`, layer 0 always uses seed 1, so it is identical in every frame; otherwise
      // seeds are 100 * k + i + 1, e.g. frame 1 layer 1 gets 102.
      const uint32_t seed = (i == 0 && a.still) ? 1u : static_cast<uint32_t>(100 * k + i + 1);
      layer.picture = GalePicture(a.width, a.height, a.bits, seed, a.period);
      if (i == 1) {
        layer.opacity = 128;
        layer.colorKey = layer.picture.GetPixel(0, 0);
      }
      // Comes after the layer-1 block on purpose: with two layers and alpha on, layer 1 first
      // takes a key from pixel (0, 0), then loses it to -1 here while keeping opacity 128.
      if (a.alpha && i == a.layers - 1) {
        AddGaleAlpha(layer.picture, static_cast<uint32_t>(k + i));
        layer.alphaInUse = true;
        layer.colorKey = -1;
      }
    }
    if (a.rects) {
      // The second rectangle of rects1 covers the whole picture; rects2 moves with the frame
      // index, e.g. frame 2 gets {2, 2, 5, 6}.
      f.rects1 = {{1, 2, 5, 6}, {0, 0, a.width, a.height}};
      f.rects2 = {{k, k, k + 3, k + 4}};
    }
    // Composed only after all the frame's layers and rectangles are set.
    list.ComposeFrame(f);
  }
}

std::vector<uint8_t> GaleBytes(const TGaleFrameList& list, const GaleWriteOptions& options) {
  MemoryStream out;
  WriteGale(list, out, options);
  return out.Take();
}

std::vector<uint8_t> MakeGale(const GaleAnimation& a, const GaleWriteOptions& options) {
  // The image key goes to the list at construction, so the same options object decides both the
  // list's key and how it is written.
  TGaleFrameList list(options.imageKey);
  BuildGaleAnimation(list, a);
  return GaleBytes(list, options);
}

std::vector<std::vector<uint8_t>> GaleMutationSeeds() {
  std::vector<std::vector<uint8_t>> seeds;
  // One animation object is reused and changed per version, so the three seeds after the loop keep
  // the alpha and rects settings left by version 106; the function returns 11 seeds.
  GaleAnimation a;
  a.width = 9;
  a.height = 7;
  a.period = 4;
  for (int version : {0, 100, 101, 102, 103, 104, 105, 106}) {
    GaleWriteOptions o;
    o.version = version;
    a.alpha = version >= 100;
    a.rects = version >= 104;
    if (version >= 103) o.tileWidth = o.tileHeight = 4;
    if (version == 103) o.compression = GaleCompression::Raw;
    seeds.push_back(MakeGale(a, o));
  }
  GaleWriteOptions scrambled;
  scrambled.scrambled = true;
  scrambled.imageKey = 5;
  scrambled.tileWidth = 3;
  scrambled.tileHeight = 2;
  seeds.push_back(MakeGale(a, scrambled));
  GaleWriteOptions jpeg;
  jpeg.compression = GaleCompression::Jpeg;
  seeds.push_back(MakeGale(a, jpeg));
  a.bits = 8;
  seeds.push_back(MakeGale(a));
  return seeds;
}

void PutGaleHeader(BinaryWriter& w, const GaleHand& h) {
  const std::string sig = "Gale" + std::to_string(h.version);
  w.FixedString(sig);
  w.I32(h.headerSize);
  // The buffer is at least 40 bytes so the fixed offsets up to 36 can always be filled, but only
  // headerSize bytes (none if negative) are written, so a smaller headerSize cuts those fields off
  // and a larger one pads with zeros.
  std::vector<uint8_t> header(static_cast<size_t>(std::max(h.headerSize, 40)), 0);
  // Stores a 32-bit value little-endian at byte offset `at`.
  auto put = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) header[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  put(0, h.version);
  put(16, h.frames);
  header[20] = 1;
  header[21] = h.scrambled ? 1 : 0;
  header[22] = h.compression;
  put(28, h.tileWidth);
  put(32, h.tileHeight);
  w.Bytes(header.data(), static_cast<size_t>(std::max(h.headerSize, 0)));
}

void PutGaleFrameStart(BinaryWriter& w, int32_t layers, int32_t width, int32_t height, int32_t bits) {
  w.CountedString("");
  w.I32(-1);
  w.I32(100);
  w.U8(0);
  w.I32(0);
  w.I32(layers);
  w.I32(width);
  w.I32(height);
  w.I32(bits);
}

void PutGaleLayer(BinaryWriter& w, int version, const std::vector<uint8_t>& colour, const std::vector<uint8_t>& alpha) {
  w.I32(0);
  w.I32(0);
  w.U8(1);
  w.I32(-1);
  w.I32(255);
  // The alpha-in-use byte exists only from version 101; it is 1 whenever an alpha block is given.
  if (version >= 101) w.U8(alpha.empty() ? 0 : 1);
  w.CountedString("");
  w.I32(static_cast<int32_t>(colour.size()));
  w.Bytes(colour.data(), colour.size());
  // Before version 100 the alpha bytes are dropped entirely; from 100 a length of 0 is written
  // when none is given.
  if (version >= 100) {
    w.I32(static_cast<int32_t>(alpha.size()));
    w.Bytes(alpha.data(), alpha.size());
  }
}

void PutGaleNoRects(BinaryWriter& w) {
  // Writes -1 in place of each rectangle count.
  w.I32(-1);
  w.I32(-1);
}

}  // namespace vorn::testing
