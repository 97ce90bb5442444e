// TDIBSurface storage and the operations that do not blend: sizing, rows and pixels, the
// alpha plane, fills, trimming, cropping, mirroring, copies, resizing and colour counting.
#include "graphics/dib_surface.h"

#include <bit>
#include <cstring>
#include <string>

#include "graphics/dibx_kernels.h"
#include "resources/error.h"

namespace vorn {

namespace {

// n pixels of 2, 3 or 4 bytes from p on := pixel. A value whose bytes are all equal is a
// memset; others go through the vector fill (three pixels of 24 bits repeat every 12 bytes).
void FillPixels(uint8_t* p, size_t n, int bytes, uint32_t pixel) {
  // Splits pixel into its four bytes, low byte first, for the uniform test and the 24-bit pattern.
  uint8_t b0 = static_cast<uint8_t>(pixel), b1 = static_cast<uint8_t>(pixel >> 8),
          b2 = static_cast<uint8_t>(pixel >> 16), b3 = static_cast<uint8_t>(pixel >> 24);
  // Only the bytes the pixel actually has are compared. For example, 0xFFFF at 16 bits is uniform
  // and is filled by memset with 0xFF.
  bool uniform = b0 == b1 && (bytes < 3 || b1 == b2) && (bytes < 4 || b2 == b3);
  if (uniform) {
    std::memset(p, b0, n * static_cast<size_t>(bytes));
  } else if (bytes == 2) {
    Kernels<Fmt565>().fill(reinterpret_cast<PixelWord16*>(p), static_cast<int>(n), pixel);
  } else if (bytes == 4) {
    Kernels<Fmt8888>().fill(reinterpret_cast<PixelWord32*>(p), static_cast<int>(n), pixel);
  } else {
    // 48 bytes is 16 whole 3-byte pixels, so each copy keeps the pixel alignment. The last memcpy
    // writes the remaining tail of fewer than 48 bytes.
    uint8_t pattern[48];
    for (size_t i = 0; i < sizeof pattern; i += 3) pattern[i] = b0, pattern[i + 1] = b1, pattern[i + 2] = b2;
    size_t total = n * 3, done = 0;
    for (; done + sizeof pattern <= total; done += sizeof pattern) std::memcpy(p + done, pattern, sizeof pattern);
    std::memcpy(p + done, pattern, total - done);
  }
}

}  // namespace

// Rows are padded to a multiple of 4 bytes. For example, width 3 at 24 bits gives (72 + 31) / 32 x
// 4 = 12, and width 5 at 1 bit gives 4. A width outside 0 to kMaxSurfaceDimension returns -1.
int64_t DibRowBytes(int64_t width, int storageBits) {
  if (width < 0 || width > kMaxSurfaceDimension) return -1;
  return (width * storageBits + 31) / 32 * 4;
}

// 15 bits selects 5-5-5, 16 bits selects 5-6-5, and every other depth, palette depths included,
// gets 8-8-8 masks.
void TDIBSurface::SetMasks(int bitCount) {
  if (bitCount == 15) {
    redMask_ = 0x7C00, greenMask_ = 0x03E0, blueMask_ = 0x001F;
    redShift_ = 10, greenShift_ = 5, blueShift_ = 0;
  } else if (bitCount == 16) {
    redMask_ = 0xF800, greenMask_ = 0x07E0, blueMask_ = 0x001F;
    redShift_ = 11, greenShift_ = 5, blueShift_ = 0;
  } else {
    redMask_ = 0xFF0000, greenMask_ = 0xFF00, blueMask_ = 0xFF;
    redShift_ = 16, greenShift_ = 8, blueShift_ = 0;
  }
}

// All checks come before any member changes, so a throw leaves the surface as it was. Afterwards
// every pixel byte is zero.
void TDIBSurface::SetSize(int32_t width, int32_t height, int bitCount) {
  int storage = bitCount == 15 ? 16 : bitCount;
  if (storage != 1 && storage != 4 && storage != 8 && storage != 16 && storage != 24 && storage != 32)
    throw EVornError("surface: unsupported bit count " + std::to_string(bitCount));
  if (width < 0 || height < 0 || width > kMaxSurfaceDimension || height > kMaxSurfaceDimension)
    throw EVornError("surface: size " + std::to_string(width) + " x " + std::to_string(height) +
                     " out of range");
  int64_t rowBytes = DibRowBytes(width, storage);
  if (rowBytes * height > kMaxSurfaceBytes) throw EVornError("surface: pixel block too large");
  // If either side is zero, both become zero, so an empty surface always has width, height and
  // stride of 0.
  if (width == 0 || height == 0) width = height = 0, rowBytes = 0;
  width_ = width;
  height_ = height;
  storageBits_ = storage;
  stride_ = static_cast<int32_t>(rowBytes);
  SetMasks(bitCount);
  const size_t bytes = static_cast<size_t>(rowBytes * height);
  // When the block must grow, a fresh one is swapped in and the old storage is released with it.
  // Otherwise the existing capacity is reused and cleared.
  if (bytes > pixels_.capacity()) {
    // A new block is zero as it comes; only storage used before needs clearing.
    decltype(pixels_) fresh;
    fresh.resize(bytes);
    pixels_.swap(fresh);
  } else {
    pixels_.assign(bytes, 0);
  }
  // An existing alpha plane follows the new size and is cleared to zero as well.
  if (alpha_) alpha_->SetSize(width, height, 8);
}

void TDIBSurface::Clear() {
  width_ = height_ = stride_ = 0;
  pixels_.clear();
  pixels_.shrink_to_fit();
  alpha_.reset();
}

// Only y is checked. Callers of GetPixel and SetPixel must keep x within 0 to width_ - 1.
uint8_t* TDIBSurface::Row(int32_t y) {
  if (y < 0 || y >= height_) throw EVornError("scan line index out of range");
  return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
}

const uint8_t* TDIBSurface::Row(int32_t y) const {
  if (y < 0 || y >= height_) throw EVornError("scan line index out of range");
  return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
}

uint32_t TDIBSurface::GetPixel(int32_t x, int32_t y) const {
  const uint8_t* row = Row(y);
  switch (storageBits_) {
    // At 1 bit the leftmost pixel is the byte's top bit; at 4 bits it is the high nibble.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    case 16: { uint16_t v; std::memcpy(&v, row + 2 * x, 2); return v; }
    case 24: { const uint8_t* p = row + 3 * x; return p[0] | (p[1] << 8) | (uint32_t{p[2]} << 16); }
    default: { uint32_t v; std::memcpy(&v, row + 4 * x, 4); return v; }
  }
}

void TDIBSurface::SetPixel(int32_t x, int32_t y, uint32_t pixel) {
  uint8_t* row = Row(y);
  switch (storageBits_) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = (pixel & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4:
      row[x >> 1] = (x & 1) ? ((row[x >> 1] & 0xF0) | (pixel & 0x0F)) : ((row[x >> 1] & 0x0F) | ((pixel & 0x0F) << 4));
      break;
    case 8: row[x] = static_cast<uint8_t>(pixel); break;
    case 16: { uint16_t v = static_cast<uint16_t>(pixel); std::memcpy(row + 2 * x, &v, 2); break; }
    case 24: {
      uint8_t* p = row + 3 * x;
      p[0] = static_cast<uint8_t>(pixel), p[1] = static_cast<uint8_t>(pixel >> 8), p[2] = static_cast<uint8_t>(pixel >> 16);
      break;
    }
    default: std::memcpy(row + 4 * x, &pixel, 4); break;
  }
}

// Creating or resizing the plane zeroes it; a plane already the right size keeps its contents.
void TDIBSurface::EnsureAlpha() {
  if (!alpha_) alpha_ = std::make_unique<TDIBSurface>();
  if (alpha_->width_ != width_ || alpha_->height_ != height_ || alpha_->storageBits_ != 8)
    alpha_->SetSize(width_, height_, 8);
}

// Sets every alpha value to 255, the value DrawAlpha treats as a full copy. It does nothing when
// there is no plane.
void TDIBSurface::ResetAlpha() {
  if (alpha_) std::fill(alpha_->pixels_.begin(), alpha_->pixels_.end(), uint8_t{255});
}

// The plane is ensured even when source8 does not match, in which case it is left as it was.
void TDIBSurface::CopyAlpha(const TDIBSurface& source8) {
  EnsureAlpha();
  if (source8.storageBits_ != 8 || source8.width_ != width_ || source8.height_ != height_) return;
  for (int32_t y = 0; y < height_; ++y) std::memcpy(alpha_->Row(y), source8.Row(y), static_cast<size_t>(width_));
}

// For example, rect (10,5,20,8) copies source rows 5 to 7, columns 10 to 19, into alpha rows 0 to
// 2, columns 0 to 9.
void TDIBSurface::CopyAlphaRect(const TDIBSurface& source8, const TRect& rect) {
  EnsureAlpha();
  if (source8.storageBits_ != 8) return;
  // Row r of the rectangle goes to alpha row r, column c to column c; both sides bounded.
  TRect r = Intersect(rect, source8.Bounds());
  int32_t w = std::min(r.Width(), width_);
  for (int32_t y = r.top; y < r.bottom && y - r.top < height_; ++y) {
    if (w <= 0) break;
    std::memmove(alpha_->Row(y - r.top), source8.Row(y) + r.left, static_cast<size_t>(w));  // may be its own plane
  }
}

// The rectangle is clipped to the surface. At 15 bits the unused top bit is cleared so it stays
// zero.
void TDIBSurface::FillRect(const TRect& rect, uint32_t pixel) {
  TRect r = Intersect(rect, Bounds());
  if (r.IsEmpty()) return;
  if (BitCount() == 15) pixel &= 0x7FFF;
  if (storageBits_ >= 16) {
    int bytes = storageBits_ / 8;
    size_t w = static_cast<size_t>(r.Width());
    // This holds only when the rectangle spans the full width and the rows have no padding. For
    // example, width 2 at 16 bits makes rows of exactly 4 bytes.
    if (w * static_cast<size_t>(bytes) == static_cast<size_t>(stride_)) {
      // Whole rows without padding: one run over the block.
      FillPixels(Row(r.top), w * static_cast<size_t>(r.Height()), bytes, pixel);
    } else {
      for (int32_t y = r.top; y < r.bottom; ++y) FillPixels(Row(y) + r.left * bytes, w, bytes, pixel);
    }
    return;
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* row = Row(y);
    switch (storageBits_) {
      case 1: {
        // Single pixels run up to a byte boundary, whole bytes are memset, then the tail is set
        // pixel by pixel. For example, left 3 and right 20 set bits 3 to 7, one byte for 8 to 15,
        // then 16 to 19.
        int32_t x = r.left;
        for (; x < r.right && (x & 7); ++x) SetPixel(x, y, pixel);
        int32_t whole = (r.right - x) / 8;
        std::memset(row + x / 8, (pixel & 1) ? 0xFF : 0x00, static_cast<size_t>(whole));
        for (x += whole * 8; x < r.right; ++x) SetPixel(x, y, pixel);
        break;
      }
      case 4: {
        int32_t x = r.left;
        // Multiplying the nibble by 0x11 puts it in both halves of each byte; an odd start pixel
        // and an odd end pixel are set singly.
        if (x & 1) SetPixel(x++, y, pixel);
        int32_t whole = (r.right - x) / 2;
        std::memset(row + x / 2, static_cast<int>((pixel & 0x0F) * 0x11), static_cast<size_t>(whole));
        if ((x += whole * 2) < r.right) SetPixel(x, y, pixel);
        break;
      }
      default: std::memset(row + r.left, static_cast<int>(pixel & 0xFF), static_cast<size_t>(r.Width())); break;
    }
  }
}

// A negative key or an empty surface returns the full bounds, and a surface that is all key
// returns an empty rect. The later loops end because some row and some column then hold a pixel
// other than the key.
TRect TDIBSurface::TrimBounds(int64_t key) const {
  if (key < 0 || IsEmpty()) return Bounds();
  uint32_t k = static_cast<uint32_t>(key);
  auto rowHas = [&](int32_t y) {
    for (int32_t x = 0; x < width_; ++x) if (GetPixel(x, y) != k) return true;
    return false;
  };
  int32_t top = 0, bottom = height_;
  while (top < bottom && !rowHas(top)) ++top;
  if (top == bottom) return TRect{};
  while (!rowHas(bottom - 1)) --bottom;
  auto colHas = [&](int32_t x) {
    for (int32_t y = top; y < bottom; ++y) if (GetPixel(x, y) != k) return true;
    return false;
  };
  int32_t left = 0, right = width_;
  while (!colHas(left)) ++left;
  while (!colHas(right - 1)) --right;
  return {left, top, right, bottom};
}

// A surface that is all key shrinks to its top-left 1 x 1 pixel rather than to nothing.
void TDIBSurface::Trim(int64_t key) {
  TRect r = TrimBounds(key);
  if (r == Bounds()) return;
  if (r.IsEmpty()) r = {0, 0, 1, 1};
  Crop(r);
}

// A rectangle that misses the surface leaves it 0 x 0 at the same depth. The palette is kept, and
// the alpha plane is cropped by the same rectangle.
void TDIBSurface::Crop(const TRect& rect) {
  TRect r = Intersect(rect, Bounds());
  if (r.IsEmpty()) {
    SetSize(0, 0, BitCount());
    return;
  }
  TDIBSurface out;
  out.SetSize(r.Width(), r.Height(), BitCount());
  out.palette_ = palette_;
  for (int32_t y = 0; y < out.height_; ++y)
    for (int32_t x = 0; x < out.width_; ++x) out.SetPixel(x, y, GetPixel(r.left + x, r.top + y));
  if (alpha_) {
    alpha_->Crop(r);
    out.alpha_ = std::move(alpha_);
  }
  *this = std::move(out);
}

// Copies the geometry, masks, palette and clip, and moves the pixel block and alpha plane.
TDIBSurface& TDIBSurface::operator=(TDIBSurface&& other) noexcept {
  width_ = other.width_, height_ = other.height_, stride_ = other.stride_;
  storageBits_ = other.storageBits_;
  redMask_ = other.redMask_, greenMask_ = other.greenMask_, blueMask_ = other.blueMask_;
  redShift_ = other.redShift_, greenShift_ = other.greenShift_, blueShift_ = other.blueShift_;
  palette_ = other.palette_;
  pixels_ = std::move(other.pixels_);
  alpha_ = std::move(other.alpha_);
  clip = other.clip;
  return *this;
}

// Swaps pairs from both ends inward, so the middle column of an odd width stays put. The alpha
// plane is mirrored too.
void TDIBSurface::MirrorHorizontal() {
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0, e = width_ - 1; x < e; ++x, --e) {
      uint32_t a = GetPixel(x, y), b = GetPixel(e, y);
      SetPixel(x, y, b), SetPixel(e, y, a);
    }
  if (alpha_) alpha_->MirrorHorizontal();
}

// Whole rows are swapped through one row-sized buffer, padding included. The alpha plane is
// flipped too.
void TDIBSurface::FlipVertical() {
  std::vector<uint8_t> tmp(static_cast<size_t>(stride_));
  for (int32_t y = 0, e = height_ - 1; y < e; ++y, --e) {
    std::memcpy(tmp.data(), Row(y), tmp.size());
    std::memcpy(Row(y), Row(e), tmp.size());
    std::memcpy(Row(e), tmp.data(), tmp.size());
  }
  if (alpha_) alpha_->FlipVertical();
}

// Takes the pixels, palette and depth, but drops any alpha plane of its own and keeps its own
// clip.
void TDIBSurface::CopyFrom(const TDIBSurface& source) {
  if (&source == this) return;
  width_ = source.width_, height_ = source.height_, stride_ = source.stride_;
  storageBits_ = source.storageBits_;
  SetMasks(source.BitCount());
  palette_ = source.palette_;
  pixels_ = source.pixels_;
  alpha_.reset();
}

void TDIBSurface::CopyFromWithAlpha(const TDIBSurface& source) {
  if (&source == this) return;
  CopyFrom(source);
  if (source.alpha_) {
    alpha_ = std::make_unique<TDIBSurface>();
    alpha_->CopyFrom(*source.alpha_);
  }
}

// Nearest-neighbour sampling from source (x x width_ / newWidth, y x height_ / newHeight). For
// example, width 4 to 2 takes columns 0 and 2. An empty source leaves the result zeroed.
void TDIBSurface::Resize(int32_t width, int32_t height) {
  if (width == width_ && height == height_) return;
  TDIBSurface out;
  out.SetSize(width, height, BitCount());
  out.palette_ = palette_;
  if (!IsEmpty()) {
    for (int32_t y = 0; y < out.height_; ++y) {
      int32_t sy = static_cast<int32_t>(int64_t{y} * height_ / out.height_);
      for (int32_t x = 0; x < out.width_; ++x)
        out.SetPixel(x, y, GetPixel(static_cast<int32_t>(int64_t{x} * width_ / out.width_), sy));
    }
  }
  if (alpha_) {
    alpha_->Resize(width, height);
    out.alpha_ = std::move(alpha_);
  }
  *this = std::move(out);
}

// At palette depths this counts distinct indices, not distinct palette colours, and stops early
// once all 2^bits indices have been seen. Deeper surfaces set one bit per value and count the
// bits.
int64_t TDIBSurface::CountColours() const {
  if (IsEmpty()) return 0;
  if (storageBits_ <= 8) {
    int limit = 1 << storageBits_;
    std::array<bool, 256> seen{};
    int count = 0;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) {
        uint32_t v = GetPixel(x, y);
        if (!seen[v]) {
          seen[v] = true;
          if (++count == limit) return count;  // every value occurs: no need to look further
        }
      }
    return count;
  }
  // 16 bits: one flag per value; 24 and 32 bits: a 2^24-bit set over the low three bytes.
  size_t words = storageBits_ == 16 ? (1u << 16) / 64 : (1u << 24) / 64;
  std::vector<uint64_t> set(words, 0);
  uint32_t mask = storageBits_ == 16 ? 0xFFFF : 0xFFFFFF;
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) {
      uint32_t v = GetPixel(x, y) & mask;
      set[v >> 6] |= uint64_t{1} << (v & 63);
    }
  int64_t count = 0;
  for (uint64_t w : set) count += std::popcount(w);
  return count;
}

// Palette depths pick the closest of the first 2^bits palette entries; direct depths keep the top
// bits of each channel. For example, (255,128,0) at 16 bits gives 0xF800 | 0x400 = 0xFC00.
uint32_t TDIBSurface::MakePixel(uint8_t r, uint8_t g, uint8_t b) const {
  switch (BitCount()) {
    case 1: return NearestIndex(r, g, b, 2);
    case 4: return NearestIndex(r, g, b, 16);
    case 8: return NearestIndex(r, g, b, 256);
    case 15: return ((r >> 3u) << 10) | ((g >> 3u) << 5) | (b >> 3u);
    case 16: return ((r >> 3u) << 11) | ((g >> 2u) << 5) | (b >> 3u);
    default: return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  }
}

// Each field must already be at its channel's width. The masks cut off any higher bits so they
// cannot spill into the next channel.
uint32_t TDIBSurface::PixelFromFields(uint32_t r, uint32_t g, uint32_t b) const {
  return ((r << redShift_) & redMask_) | ((g << greenShift_) & greenMask_) | ((b << blueShift_) & blueMask_);
}

// Palette depths look up the palette entry for the pixel's low byte.
void TDIBSurface::SplitPixel(uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b) const {
  if (storageBits_ <= 8) {
    uint32_t c = palette_[pixel & 0xFF];
    r = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8), b = static_cast<uint8_t>(c);
    return;
  }
  // A 5-bit field is widened by a shift of 3, a 6-bit field by 2, with no bit replication.
  auto expand = [](uint32_t v, uint32_t mask, int shift) {
    uint32_t field = (v & mask) >> shift;
    int width = std::popcount(mask);
    return static_cast<uint8_t>(width >= 8 ? field : field << (8 - width));
  };
  r = expand(pixel, redMask_, redShift_);
  g = expand(pixel, greenMask_, greenShift_);
  b = expand(pixel, blueMask_, blueShift_);
}

// Uses squared RGB distance. Because the comparison is strict, a tie keeps the lower index, and
// entry 0 wins when count is 0 or less.
uint8_t TDIBSurface::NearestIndex(uint8_t r, uint8_t g, uint8_t b, int count) const {
  int best = 0;
  int64_t bestD = INT64_MAX;
  for (int i = 0; i < count && i < 256; ++i) {
    uint32_t c = palette_[i];
    int dr = int((c >> 16) & 0xFF) - r, dg = int((c >> 8) & 0xFF) - g, db = int(c & 0xFF) - b;
    int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
    if (d < bestD) bestD = d, best = i;
  }
  return static_cast<uint8_t>(best);
}

}  // namespace vorn
