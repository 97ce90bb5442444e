// TCustomDIBX shared behaviour (clip rectangle, colour conversion, frames, tiling) and the
// TDIBX basics: size, pixels, fills, Assign, palette, loading and saving.
#include "graphics/dibx.h"

#include <bit>
#include <cstring>

#include "graphics/dibx_internal.h"
#include "graphics/gale.h"
#include "graphics/picture_io.h"

namespace vorn {

using namespace dibx_detail;

namespace dibx_detail {

// Gives a drawing call a source it can read without seeing its own writes. If src's rows lie
// outside dst's pixel block, the source itself is used; otherwise a private TDIBX copy is made. So
// a surface drawn onto itself, or onto pixels it shares, reads the original pixels rather than
// ones the same call has already written.
SourceView::SourceView(const TCustomDIBX& src, const TDIBSurface& dst) : view_(&src) {
  // An empty source is viewed directly; there is nothing to copy.
  if (src.IsEmpty()) return;
  // This is nullptr when src holds no pixels of its own; such a source is always copied below,
  // pixel by pixel.
  const uint8_t* first = src.RowAddress(0);
  size_t rowBytes = static_cast<size_t>(DibRowBytes(src.Width(), src.StorageBitCount()));
  // The span runs from the lower of the first and last row addresses to the end of the higher one,
  // so it holds for either sign of Pitch. With no destination block, or a span wholly before or
  // after it, the source is used as it is.
  if (first) {
    const uint8_t* last = src.RowAddress(src.Height() - 1);
    const uint8_t* lo = std::min(first, last);
    const uint8_t* hi = std::max(first, last) + rowBytes;
    const uint8_t* dlo = dst.Bits();
    if (!dlo || hi <= dlo || lo >= dlo + dst.SizeInBytes()) return;
  }
  // Reached for an overlapping pixel source and for every source without row addresses.
  int bits = src.BitCount();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) {
    // Nothing readable (a wave surface without a target): an empty picture draws nothing.
    copy_ = std::make_unique<TDIBX>();
    copy_->Release();
    view_ = copy_.get();
    return;
  }
  // The copy takes size, depth, colour key and palette from src. GetPalette and SetPalette share
  // the 0x00BBGGRR form, so the palette comes through unchanged.
  copy_ = std::make_unique<TDIBX>();
  copy_->SetSize(src.Width(), src.Height(), bits);
  copy_->SetColorKey(src.ColorKey());
  std::array<uint32_t, 256> palette;
  src.GetPalette(palette);
  copy_->SetPalette(palette);
  // Pixel sources copy whole rows, row padding included; others go through GetPixel and SetPixel
  // one pixel at a time.
  for (int32_t y = 0; y < src.Height(); ++y) {
    if (first) {
      std::memcpy(copy_->Surface().Row(y), src.RowAddress(y), rowBytes);
    } else {
      for (int32_t x = 0; x < src.Width(); ++x) copy_->SetPixel(x, y, src.GetPixel(x, y));
    }
  }
  // copy_ owns the copy for as long as the view lives, and view_ points at it.
  view_ = copy_.get();
}

}  // namespace dibx_detail

// Clips only to the surface bounds and drops an empty result. A clip_.right of 0 means no clip, so
// the first rectangle becomes the clip and later ones are merged into it with Union.
void TCustomDIBX::AddClip(const TRect& rect) {
  TRect r = Intersect(rect, Bounds());
  if (r.IsEmpty()) return;
  clip_ = clip_.right == 0 ? r : Union(clip_, r);
}

// Takes a 0x00BBGGRR colour (red in the low byte) and builds the raw pixel for 15, 16 and 32-bit
// surfaces. Other depths get the value back unchanged, and a negative colour, meaning none, gives
// -1.
int64_t TCustomDIBX::ColorToPixel(int64_t colour) const {
  if (colour < 0) return -1;
  int bits = BitCount();
  if (bits != 15 && bits != 16 && bits != 32) return colour;
  uint32_t c = static_cast<uint32_t>(colour);
  // Keeps the top popcount(mask) bits of an 8-bit channel and moves them into the field. Red 0xFF
  // on 5-6-5 (mask 0xF800, shift 11) gives 0xFF >> 3 = 31, then 31 << 11 = 0xF800; on 0x00RRGGBB
  // (mask 0xFF0000, shift 16) it gives 0xFF << 16.
  auto field = [](uint32_t v8, uint32_t mask, int shift) {
    int width = std::popcount(mask);
    return ((v8 >> (8 - width)) << shift) & mask;
  };
  return field(c & 0xFF, RedMask(), RedShift()) | field((c >> 8) & 0xFF, GreenMask(), GreenShift()) |
         field((c >> 16) & 0xFF, BlueMask(), BlueShift());
}

// Reads the whole table through the virtual GetPalette, then copies count entries starting at
// index first into entries[0..]. Slots whose index falls outside 0..255 keep what they held.
void TCustomDIBX::GetPaletteEntries(std::span<uint32_t> entries, int first, int count) const {
  std::array<uint32_t, 256> all;
  GetPalette(all);
  for (int i = 0; i < count && static_cast<size_t>(i) < entries.size(); ++i)
    if (first + i >= 0 && first + i < 256) entries[static_cast<size_t>(i)] = all[static_cast<size_t>(first + i)];
}

// Read, patch, write back: since SetPalette always replaces all 256 entries, the entries not named
// here keep their colours.
void TCustomDIBX::SetPaletteEntries(std::span<const uint32_t> entries, int first, int count) {
  std::array<uint32_t, 256> all;
  GetPalette(all);
  for (int i = 0; i < count && static_cast<size_t>(i) < entries.size(); ++i)
    if (first + i >= 0 && first + i < 256) all[static_cast<size_t>(first + i)] = entries[static_cast<size_t>(i)];
  SetPalette(all);
}

namespace {

// The four bands of a frame: top and bottom across, left and right between them. Worked out
// in 64 bits and kept inside the rectangle, so no coordinate can overflow. The bands never
// overlap (a translucent or additive frame blends each pixel once), and a frame wider than
// half the rectangle meets itself in the middle: every pixel is painted.
template <class Fn>
void Bands(const TRect& r, int32_t width, Fn&& fn) {
  // A non-positive width or an empty rectangle draws nothing.
  if (width <= 0 || r.IsEmpty()) return;
  int64_t l = r.left, t = r.top, rt = r.right, b = r.bottom;
  // The width is capped at the longer side, which already covers the whole rectangle and keeps the
  // later sums small.
  int64_t w = std::min<int64_t>(width, std::max(rt - l, b - t));
  // Each piece is clamped into the rectangle before narrowing to 32 bits, and empty pieces are
  // skipped.
  auto band = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    auto cx = [&](int64_t v) { return static_cast<int32_t>(std::clamp(v, l, rt)); };
    auto cy = [&](int64_t v) { return static_cast<int32_t>(std::clamp(v, t, b)); };
    TRect piece{cx(x0), cy(y0), cx(x1), cy(y1)};
    if (!piece.IsEmpty()) fn(piece);
  };
  // The bottom band starts no higher than where the top band ends. For rect {0,0,10,10} at width
  // 2: top rows 0..2, bottom rows 8..10, then sides at columns 0..2 and 8..10 over rows 2..8.
  int64_t top = std::min(t + w, b), bottom = std::max(b - w, top);
  band(l, t, rt, top);
  band(l, bottom, rt, b);
  // When the top and bottom bands meet, there is no room left for side bands. For {0,0,10,6} at
  // width 4, the bands are rows 0..4 and 4..6.
  if (top >= bottom) return;
  // The same rule holds for columns: the right band starts no further left than the left band
  // ends.
  int64_t left = std::min(l + w, rt), right = std::max(rt - w, left);
  band(l, top, left, bottom);
  band(right, top, rt, bottom);
}

}  // namespace

void TCustomDIBX::FrameRect(const TRect& rect, int32_t width, uint32_t pixel) {
  Bands(rect, width, [&](const TRect& b) { FillRect(b, pixel); });
}
void TCustomDIBX::FrameRectTranslucent(const TRect& rect, int32_t width, int32_t alpha, uint32_t pixel) {
  // Zero alpha returns at once. Other values go to FillRectTranslucent, which in TDIBX skips alpha
  // at or below 0 and fills solid at 255 or more.
  if (alpha == 0) return;
  Bands(rect, width, [&](const TRect& b) { FillRectTranslucent(b, pixel, alpha); });
}
void TCustomDIBX::FrameRectAdd(const TRect& rect, int32_t width, uint32_t pixel) {
  // Each band is added once, so the corners are not brightened twice.
  Bands(rect, width, [&](const TRect& b) { AddColor(b, pixel); });
}
void TCustomDIBX::FramePattern(const TRect& rect, int32_t width, int32_t offsetY, int32_t offsetX,
                               const TCustomDIBX& src) {
  // Every band gets the same offsets and source; PatternFill decides how they map into each band.
  Bands(rect, width, [&](const TRect& b) { PatternFill(b, src, false, false, offsetY, offsetX); });
}

namespace {

// Phase of a scroll offset inside a tile of size s (s > 0): o mod s, negative offsets from the end.
int32_t TilePhase(int64_t o, int64_t s) { return static_cast<int32_t>(o >= 0 ? o % s : (s - (-o) % s) % s); }

// Lays tiles of tileW x tileH over destRect with the work area installed as the clip rectangle;
// draw(x, y) draws one whole tile there. Empty tiles and gaps that would not advance draw nothing.
template <class Fn>
void Tiles(TCustomDIBX& self, const TRect& destRect, int32_t gapX, int32_t gapY, int32_t offsetX, int32_t offsetY,
           int32_t tileW, int32_t tileH, Fn&& draw) {
  // A tile with no width or height would never advance, so nothing is drawn.
  if (tileW <= 0 || tileH <= 0) return;
  // Negative gaps count as 0. The steps are 64-bit, so tile plus gap cannot overflow.
  int64_t stepX = int64_t{tileW} + std::max(gapX, 0), stepY = int64_t{tileH} + std::max(gapY, 0);
  // The work area is the destination cut down to the current clip; if nothing is visible, nothing
  // is drawn.
  TRect work = Intersect(destRect, self.ClipOrBounds());
  if (work.IsEmpty()) return;
  // The work area replaces the clip while tiles are drawn, so tiles crossing destRect's edge are
  // cut there. The caller's clip comes back at the end.
  TRect saved = self.Clip();
  self.SetClip(work);
  // The first tile starts phase pixels left of destRect. With left 100, offsetX 3 and tile 10 it
  // starts at 97; offsetX -3 gives phase 7 and a start at 93.
  int64_t x0 = int64_t{destRect.left} - TilePhase(offsetX, tileW);
  int64_t y0 = int64_t{destRect.top} - TilePhase(offsetY, tileH);
  // Start at the first tile that can reach the work area.
  if (x0 + stepX <= work.left) x0 += (work.left - x0) / stepX * stepX;
  // Whole steps are skipped up to the first tile that touches the work area. With x0 97, work.left
  // 250 and step 10, x0 jumps by (250 - 97) / 10 * 10 = 150 to 247, and tile 247..257 reaches 250.
  // Rows are handled the same way.
  if (y0 + stepY <= work.top) y0 += (work.top - y0) / stepY * stepY;
  // Tiles run left to right, top to bottom, until they pass the work area's right and bottom
  // edges. Coordinates below work.right fit in 32 bits.
  for (int64_t ty = y0; ty < work.bottom; ty += stepY)
    for (int64_t tx = x0; tx < work.right; tx += stepX) draw(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
  self.SetClip(saved);
}

}  // namespace

// The tile size is srcRect's size, and each tile is a plain Draw with no flips. Callers pass
// offsetY before offsetX, while Tiles takes X first.
void TCustomDIBX::TileDraw(const TRect& destRect, int32_t gapX, int32_t offsetY, int32_t offsetX, bool useKey,
                           const TRect& srcRect, const TCustomDIBX& src, int32_t gapY) {
  Tiles(*this, destRect, gapX, gapY, offsetX, offsetY, srcRect.Width(), srcRect.Height(),
        [&](int32_t x, int32_t y) { Draw(x, y, false, false, useKey, srcRect, src); });
}
void TCustomDIBX::TileDrawTranslucent(const TRect& destRect, int32_t gapX, int32_t offsetY, int32_t offsetX,
                                      bool useKey, const TRect& srcRect, const TCustomDIBX& src, int32_t gapY,
                                      int32_t alpha) {
  // Non-positive alpha draws nothing, before any clip work.
  if (alpha <= 0) return;
  Tiles(*this, destRect, gapX, gapY, offsetX, offsetY, srcRect.Width(), srcRect.Height(),
        [&](int32_t x, int32_t y) { DrawTranslucent(x, y, alpha, false, false, useKey, srcRect, src); });
}
void TCustomDIBX::TileDrawAdd(const TRect& destRect, int32_t gapX, int32_t offsetY, int32_t offsetX,
                              const TRect& srcRect, const TCustomDIBX& src, int32_t gapY, int32_t amount) {
  // A non-positive amount draws nothing. The third flag given to DrawAdd is true.
  if (amount <= 0) return;
  Tiles(*this, destRect, gapX, gapY, offsetX, offsetY, srcRect.Width(), srcRect.Height(),
        [&](int32_t x, int32_t y) { DrawAdd(x, y, amount, false, false, true, srcRect, src); });
}
void TCustomDIBX::TileDrawMask(const TRect& destRect, int32_t gapX, int32_t offsetY, int32_t offsetX,
                               const TRect& srcRect, const TCustomDIBX& src, int32_t gapY, const TCustomDIBX& mask) {
  // Every tile draws srcRect through the same mask, with no flips.
  Tiles(*this, destRect, gapX, gapY, offsetX, offsetY, srcRect.Width(), srcRect.Height(),
        [&](int32_t x, int32_t y) { DrawMask(x, y, mask, false, false, srcRect, src); });
}
void TCustomDIBX::TileDrawMaskTranslucent(const TRect& destRect, int32_t gapX, int32_t offsetY, int32_t offsetX,
                                          const TRect& srcRect, const TCustomDIBX& src, int32_t gapY,
                                          const TCustomDIBX& mask, int32_t alpha) {
  if (alpha <= 0) return;
  Tiles(*this, destRect, gapX, gapY, offsetX, offsetY, srcRect.Width(), srcRect.Height(),
        [&](int32_t x, int32_t y) { DrawMaskTranslucent(x, y, alpha, mask, false, false, srcRect, src); });
}
void TCustomDIBX::TileDrawMaskAdd(const TRect& destRect, int32_t gapX, int32_t offsetY, int32_t offsetX,
                                  const TRect& srcRect, const TCustomDIBX& src, int32_t gapY, const TCustomDIBX& mask,
                                  int32_t amount) {
  if (amount <= 0) return;
  Tiles(*this, destRect, gapX, gapY, offsetX, offsetY, srcRect.Width(), srcRect.Height(),
        [&](int32_t x, int32_t y) { DrawMaskAdd(x, y, amount, mask, false, false, srcRect, src); });
}
void TCustomDIBX::TileStretchDraw(const TRect& destRect, int32_t gapX, int32_t offsetY, int32_t offsetX, bool useKey,
                                  const TRect& srcRect, const TCustomDIBX& src, int32_t gapY, int32_t tileWidth,
                                  int32_t tileHeight, int32_t alpha) {
  // Tiles here are tileWidth by tileHeight, and each stretches srcRect into its box. Nothing is
  // drawn for non-positive alpha or an empty srcRect.
  if (alpha <= 0 || srcRect.IsEmpty()) return;
  Tiles(*this, destRect, gapX, gapY, offsetX, offsetY, tileWidth, tileHeight, [&](int32_t x, int32_t y) {
    TRect d{x, y, x + tileWidth, y + tileHeight};
    // Above 255 the draw turns additive with alpha - 256: 300 adds 44, and 256 adds 0.
    if (alpha > 255) StretchDrawAdd(d, src, alpha - 256, false, false, useKey, srcRect);
    else StretchDraw(d, src, alpha, false, false, useKey, srcRect);
  });
}
void TCustomDIBX::TileStretchDrawMask(const TRect& destRect, int32_t gapX, int32_t offsetY, int32_t offsetX,
                                      const TRect& srcRect, const TCustomDIBX& src, int32_t gapY, int32_t tileWidth,
                                      int32_t tileHeight, int32_t alpha, const TCustomDIBX& mask) {
  if (alpha <= 0 || srcRect.IsEmpty()) return;
  Tiles(*this, destRect, gapX, gapY, offsetX, offsetY, tileWidth, tileHeight, [&](int32_t x, int32_t y) {
    TRect d{x, y, x + tileWidth, y + tileHeight};
    // Same split as TileStretchDraw, drawn through the mask.
    if (alpha > 255) StretchDrawMaskAdd(d, src, alpha - 256, mask, false, false, srcRect);
    else StretchDrawMask(d, src, alpha, mask, false, false, srcRect);
  });
}

// Owns its surface, whose first size is 1 by 1 at 15 bits (5-5-5 in 16-bit storage).
TDIBX::TDIBX() : owned_(std::make_unique<TDIBSurface>()), surface_(owned_.get()) { SetSize(1, 1, 15); }

// owned_ stays null, and the borrowed surface must outlive this object. Width and height are
// copied, and only SetSize and Release refresh those copies.
TDIBX::TDIBX(TDIBSurface* borrowed) : surface_(borrowed) {
  width_ = surface_->Width();
  height_ = surface_->Height();
}

// The cached size is read back from the surface, not taken from the arguments.
void TDIBX::SetSize(int32_t width, int32_t height, int bits) {
  surface_->SetSize(width, height, bits);
  width_ = surface_->Width();
  height_ = surface_->Height();
}

// Outside the surface this returns 0, since TDIBSurface::GetPixel needs a point inside.
uint32_t TDIBX::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return surface_->GetPixel(x, y);
}

// Points outside the surface are ignored.
void TDIBX::SetPixel(int32_t x, int32_t y, uint32_t pixel) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  surface_->SetPixel(x, y, pixel);
}

// The byte offset is x * bits / 8, rounded down, so at 1 and 4 bits it is the byte holding the
// pixel. A 4-bit x of 5 gives byte 2; a 24-bit x of 3 gives byte 9.
uint8_t* TDIBX::PixelAddress(int32_t x, int32_t y) {
  if (IsEmpty() || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return surface_->Row(y) + static_cast<size_t>(x) * static_cast<size_t>(surface_->StorageBitCount()) / 8;
}

// Returns the row address, or nullptr when y is outside.
const uint8_t* TDIBX::RowAddress(int32_t y) const {
  if (y < 0 || y >= height_) return nullptr;
  return surface_->Row(y);
}

// Fills the whole surface, whatever the clip. At 1, 4 and 8 bits every byte of the block is set,
// row padding included. Any nonzero 1-bit value sets all bits, and a 4-bit index fills both
// nibbles: 3 * 0x11 = 0x33.
void TDIBX::Fill(uint32_t pixel) {
  if (IsEmpty()) return;
  switch (StorageBitCount()) {
    case 1: std::memset(surface_->Bits(), pixel ? 0xFF : 0x00, surface_->SizeInBytes()); break;
    case 4: std::memset(surface_->Bits(), static_cast<int>((pixel & 15) * 0x11), surface_->SizeInBytes()); break;
    case 8: std::memset(surface_->Bits(), static_cast<int>(pixel & 0xFF), surface_->SizeInBytes()); break;
    // Other depths go through the surface fill over the whole bounds.
    default: surface_->FillRect(Bounds(), pixel); break;
  }
}

// The rectangle is cut to the clip, or the bounds, before the surface fill.
void TDIBX::FillRect(const TRect& rect, uint32_t pixel) { surface_->FillRect(Intersect(rect, ClipOrBounds()), pixel); }

// Alpha at or below 0 does nothing, and 255 or more is a solid FillRect; only 1..254 blends.
void TDIBX::FillRectTranslucent(const TRect& rect, uint32_t pixel, int32_t alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) {
    FillRect(rect, pixel);
    return;
  }
  TRect r = Intersect(rect, ClipOrBounds());
  if (r.IsEmpty()) return;
  // The kernel set is picked from BitCount, and its row routine runs on each row of the clipped
  // rectangle, starting at r.left.
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    for (int32_t y = r.top; y < r.bottom; ++y) kern.fillTranslucent(DstRow<F>(*surface_, y) + r.left, r.Width(), pixel, static_cast<uint32_t>(alpha));
  });
}

// Clipped like FillRect, then the format's add routine runs on each row.
void TDIBX::AddColor(const TRect& rect, uint32_t pixel) {
  TRect r = Intersect(rect, ClipOrBounds());
  if (r.IsEmpty()) return;
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    for (int32_t y = r.top; y < r.bottom; ++y) kern.addColor(DstRow<F>(*surface_, y) + r.left, r.Width(), pixel);
  });
}

// Same shape as AddColor, with the subtract routine.
void TDIBX::SubColor(const TRect& rect, uint32_t pixel) {
  TRect r = Intersect(rect, ClipOrBounds());
  if (r.IsEmpty()) return;
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    const auto& kern = Kernels<F>();
    for (int32_t y = r.top; y < r.bottom; ++y) kern.subColor(DstRow<F>(*surface_, y) + r.left, r.Width(), pixel);
  });
}

// Never resizes this surface. A source of different size, pitch or depth is drawn at 0,0 with no
// flips and no key.
void TDIBX::Assign(const TCustomDIBX& src) {
  auto* other = dynamic_cast<const TDIBX*>(&src);
  if (&src == this || (other && other->surface_ == surface_)) return;  // the same pixels already
  // With matching size, pitch and bit count, the whole block is copied in one memcpy.
  if (other && other->width_ == width_ && other->height_ == height_ && other->Pitch() == Pitch() &&
      other->BitCount() == BitCount()) {
    std::memcpy(surface_->Bits(), other->surface_->Bits(), surface_->SizeInBytes());
    return;
  }
  Draw(0, 0, false, false, false, src.Bounds(), src);
}

// Drops to 0 by 0 but keeps the bit count, so a later LoadFromStream still converts to the same
// depth.
void TDIBX::Release() {
  int bits = BitCount();
  surface_->SetSize(0, 0, bits);
  width_ = height_ = 0;
}

void TDIBX::GetPalette(std::array<uint32_t, 256>& entries) const {
  // Entries are 0x00BBGGRR colours; the surface keeps 0x00RRGGBB.
  for (size_t i = 0; i < 256; ++i) {
    // Swaps the red and blue bytes: 0x00112233 becomes 0x00332211.
    uint32_t c = surface_->Palette()[i];
    entries[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
}

// The same byte swap, which is its own inverse, turns the entries back into 0x00RRGGBB.
void TDIBX::SetPalette(const std::array<uint32_t, 256>& entries) {
  for (size_t i = 0; i < 256; ++i) {
    uint32_t c = entries[i];
    surface_->Palette()[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
}

// Peeks up to four bytes, then seeks back so each reader starts at the picture's first byte. Only
// the first matching format is tried.
bool TDIBX::LoadFromStream(Stream& stream) {
  uint8_t head[4] = {};
  int64_t start = stream.Position();
  size_t got = stream.Read(head, sizeof head);
  stream.Seek(start);
  TDIBSurface picture;
  // "BM" needs two bytes read; PNG needs four and checks bytes 1 to 3 only.
  if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
    ReadBmp(picture, stream);
  } else if (got >= 4 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') {
    ReadPng(picture, stream);
  } else if (got >= 4 && std::memcmp(head, "Gale", 4) == 0) {
    // Only frame 0 is kept. An empty list returns false without touching this surface.
    TGaleFrameList gale;
    gale.LoadFromStream(stream, true);
    if (gale.Count() == 0) return false;
    picture = std::move(gale.Frame(0).picture);
  } else {
    return false;
  }
  // The picture is converted to this surface's current depth, with its alpha plane dropped first,
  // so only colour reaches the surface.
  int bits = BitCount();
  picture.FreeAlpha();
  picture.ConvertDepth(bits);
  // Resizes to the picture, then copies its pixels; the clip and colour key stay as they were.
  SetSize(picture.Width(), picture.Height(), bits);
  surface_->CopyFrom(picture);
  return true;
}

// Converts a private copy to 24 bits, leaving this surface untouched, then writes that copy as a
// bitmap.
void TDIBX::SaveToStream(Stream& stream) const {
  TDIBSurface copy;
  copy.CopyFrom(*surface_);
  copy.ConvertDepth(24);
  WriteBmp(copy, stream);
}

}  // namespace vorn
