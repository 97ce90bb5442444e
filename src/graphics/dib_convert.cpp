// TDIBSurface::ConvertDepth: towards palette depths it keeps, gathers or quantises the
// palette; towards direct-colour depths it converts channel by channel.
#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "graphics/dib_surface.h"
#include "graphics/quantizer.h"
#include "resources/error.h"

namespace vorn {

// Fills out with width_ colours as 0xRRGGBB; out must hold at least width_ values. At 32 bits the
// top byte is dropped, 24-bit pixels are assembled from little-endian bytes, and palette depths
// look up the palette.
void TDIBSurface::RowColours(int32_t y, uint32_t* out) const {
  const uint8_t* row = Row(y);
  switch (storageBits_) {
    case 32:
      for (int32_t x = 0; x < width_; ++x) {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        out[x] = v & 0xFFFFFF;
      }
      break;
    case 24:
      for (int32_t x = 0; x < width_; ++x, row += 3) out[x] = row[0] | (row[1] << 8) | (uint32_t{row[2]} << 16);
      break;
    case 16: {
      // Fields widened by shifting, without bit replication (as SplitPixel does).
      auto widen = [](uint32_t v, uint32_t mask, int shift) {
        // For example, the 565 green mask 0x07E0 has 6 bits at shift 5, so a field of 63 becomes
        // 63 << 2 = 252.
        return ((v & mask) >> shift) << (8 - std::popcount(mask));
      };
      for (int32_t x = 0; x < width_; ++x) {
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        out[x] = (widen(v, redMask_, redShift_) << 16) | (widen(v, greenMask_, greenShift_) << 8) |
                 widen(v, blueMask_, blueShift_);
      }
      break;
    }
    default:
      for (int32_t x = 0; x < width_; ++x) out[x] = palette_[GetPixel(x, y)] & 0xFFFFFF;
      break;
  }
}

// A surface already at the target depth is returned at once. Otherwise the result is built in a
// separate surface and moved into *this at the end.
void TDIBSurface::ConvertDepth(int bitCount, int colours, bool dither) {
  if (bitCount == BitCount()) return;
  int targetStorage = bitCount == 15 ? 16 : bitCount;
  TDIBSurface out;
  // An unsupported depth throws here, before any member of *this has changed.
  out.SetSize(width_, height_, bitCount);  // validates bitCount
  if (targetStorage <= 8) {
    int room = 1 << targetStorage;
    // For example, a 4-bit target asked for 300 colours gets 16, and one asked for 0 gets 1.
    colours = std::clamp(colours, 1, room);
    // Covers 1 to 4 or 8 bits and 4 to 8 bits.
    if (storageBits_ <= 8 && storageBits_ < targetStorage) {
      // A larger palette depth holds every current index: same palette, same indices.
      out.palette_ = palette_;
      for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) out.SetPixel(x, y, GetPixel(x, y));
    } else {
      std::vector<uint32_t> rgb(static_cast<size_t>(width_) * static_cast<size_t>(height_));
      for (int32_t y = 0; y < height_; ++y) RowColours(y, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width_));
      // Few enough colours: the palette is exactly the colours in use, in order of appearance.
      std::vector<uint32_t> used;
      // uint8_t slots are enough because colours is at most 256.
      std::unordered_map<uint32_t, uint8_t> index;
      // 0xFFFFFFFF cannot match any colour, because RowColours keeps only 24 bits.
      uint32_t last = 0xFFFFFFFF;  // runs of one colour are looked up once
      for (uint32_t c : rgb) {
        if (c == last || index.count(c)) {
          last = c;
          continue;
        }
        // The colour budget is full and a new colour has appeared, so the exact palette is
        // abandoned. For example, with a budget of 2 and pixels A, B, C, reaching C clears used
        // and the quantiser takes over.
        if (static_cast<int>(used.size()) == colours) {
          used.clear();
          break;
        }
        index.emplace(c, static_cast<uint8_t>(used.size()));
        used.push_back(c);
        last = c;
      }
      std::vector<uint8_t> idx;
      // A zero-size surface takes this branch with an empty index buffer and an all-zero palette.
      if (!used.empty() || rgb.empty()) {
        idx.resize(rgb.size());
        last = 0xFFFFFFFF;
        uint8_t lastIndex = 0;
        for (size_t i = 0; i < rgb.size(); ++i) {
          // Every colour is in index here, because used was not cleared.
          if (rgb[i] != last) last = rgb[i], lastIndex = index[last];
          idx[i] = lastIndex;
        }
      } else {
        // The quantised palette and a per-pixel index buffer of width_ x height_ come from these
        // calls, with dither passed through.
        used = OctreeQuantize(rgb, colours);
        idx = MapToPalette(rgb, width_, height_, used, dither);
      }
      // Palette entries past the colours in use are left as 0.
      out.palette_.fill(0);
      std::copy(used.begin(), used.end(), out.palette_.begin());
      for (int32_t y = 0; y < height_; ++y) {
        const uint8_t* row = idx.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        // At 8 bits an index row is a pixel row, so it is copied whole; 1 and 4 bits are packed
        // pixel by pixel.
        if (targetStorage == 8) {
          std::memcpy(out.Row(y), row, static_cast<size_t>(width_));
          continue;
        }
        for (int32_t x = 0; x < width_; ++x) out.SetPixel(x, y, row[x]);
      }
    }
  } else {
    // Direct-colour targets reuse one row buffer, and MakePixel packs each colour into the
    // target's layout.
    std::vector<uint32_t> rgb(static_cast<size_t>(width_));
    for (int32_t y = 0; y < height_; ++y) {
      RowColours(y, rgb.data());
      for (int32_t x = 0; x < width_; ++x) {
        uint32_t c = rgb[static_cast<size_t>(x)];
        out.SetPixel(x, y, out.MakePixel(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)));
      }
    }
  }
  // The alpha plane moves over unchanged and the clip rectangle is kept, so only the pixel data
  // and palette differ afterwards.
  out.alpha_ = std::move(alpha_);
  out.clip = clip;
  *this = std::move(out);
}

}  // namespace vorn
