// The mosaic, the ripple, the twisting slats and the crack.
#include "graphics/wipe_warp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "graphics/wipe_pixels.h"
#include "resources/numeric.h"

namespace vorn {

using namespace wipe_detail;

// ---- mosaic -------------------------------------------------------------------------------------

void TWipeMosaic::Render() {
  // b = t x 1023 div T in four phases: `from` coarsening, `to` fading in (alpha (b - 256)
  // div 4, then (b - 256) div 2) while the blocks are coarsest and refine again, then `to`
  // refining. The small picture is (W div 4) x s shr 8 by (H div 4) x s shr 8.
  const int64_t b = Scale(1023);
  const int64_t s = b < 512 ? 263 - ((b / 2) * 15 / 16) : ((b - 512) / 2) * 15 / 16 + 24;
  const int32_t sw = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{W() / 4} * s) >> 8));
  const int32_t sh = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{H() / 4} * s) >> 8));
  const int bits = target_.BitCount();
  auto fit = [&](TDIBX& work) {
    if (work.Width() != sw || work.Height() != sh || work.BitCount() != bits) work.SetSize(sw, sh, bits);
  };
  fit(work_);
  work_.StretchDraw(work_.Bounds(), b < 768 ? from_ : to_, 255, false, false, false, from_.Bounds());
  if (b >= 256 && b < 768) {
    fit(over_);
    over_.StretchDraw(over_.Bounds(), to_, 255, false, false, false, to_.Bounds());
    const int64_t alpha = b < 512 ? (b - 256) / 4 : (b - 256) / 2;
    work_.DrawTranslucent(0, 0, static_cast<int32_t>(alpha), false, false, false, over_.Bounds(), over_);
  }
  target_.StretchDraw(target_.Bounds(), work_, 255, false, false, false, work_.Bounds());
}

// ---- ripple -------------------------------------------------------------------------------------

void TWipeRipple::SetParam(int index, int32_t value) {
  bool changed = index == 0 && value != params_[0];
  TCustomWipe::SetParam(index, value);
  if (changed) BuildProfile();
}

void TWipeRipple::BuildProfile() {
  // L = min(W div 2, H div 2) x 2 div 3 entries: four teeth rising to param 0 pixels. A screen
  // too small for teeth of at least one entry gets a flat profile.
  const int64_t length = std::max<int64_t>(0, std::min(W() / 2, H() / 2)) * 2 / 3;
  const int64_t tooth = length / 4;
  profile_.assign(static_cast<size_t>(length), 0);
  if (tooth <= 0) return;
  for (int64_t i = 0; i < length; ++i)
    profile_[static_cast<size_t>(i)] = static_cast<int32_t>((i % tooth) * params_[0] / tooth);
}

void TWipeRipple::PrepareKind() {
  BuildProfile();
  const int32_t w = std::max(W(), 0), h = std::max(H(), 0);
  quadW_ = (w + 1) / 2;
  quadH_ = (h + 1) / 2;
  const size_t cells = static_cast<size_t>(quadW_) * static_cast<size_t>(quadH_);
  distance_.assign(cells, 0);
  cos_.assign(cells, 0);
  sin_.assign(cells, 0);
  // Offsets of the bottom-right quadrant's pixel centres from the screen's centre.
  const double ox = (w - quadW_) + 0.5 - w / 2.0, oy = (h - quadH_) + 0.5 - h / 2.0;
  for (int32_t j = 0; j < quadH_; ++j)
    for (int32_t i = 0; i < quadW_; ++i) {
      const double dx = ox + i, dy = oy + j, r = std::hypot(dx, dy);
      const size_t c = static_cast<size_t>(j) * quadW_ + i;
      distance_[c] = static_cast<int32_t>(RoundHalfEven(r));
      if (r > 0) {
        cos_[c] = static_cast<int32_t>(RoundHalfEven(dx / r * 65536.0));
        sin_[c] = static_cast<int32_t>(RoundHalfEven(dy / r * 65536.0));
      }
    }
}

void TWipeRipple::Render() {
  const int32_t w = W(), h = H();
  const int64_t length = static_cast<int64_t>(profile_.size());
  const int64_t p = Scale(RoundHalfEven(std::hypot(w / 2.0, h / 2.0)) + length);
  const TRect area = CommonArea(target_, from_, to_);
  if (area.right != w || area.bottom != h || distance_.size() != static_cast<size_t>(quadW_) * quadH_) return;
  // Quadrant offsets o map back to pixels: right/bottom x = W - quadW + o, left/top x =
  // quadW - 1 - o. Odd sizes have a centre pixel, reached by rounding rather than flooring.
  const int64_t roundX = (w & 1) ? 32768 : 0, roundY = (h & 1) ? 32768 : 0;
  WithSharedFormat(target_, from_, to_, [&](auto f) {
    using F = decltype(f);
    using P = typename F::Pixel;
    const PixelRows<F> toRows(to_, h);
    for (int32_t j = 0; j < quadH_; ++j) {
      const int32_t ys[2] = {h - quadH_ + j, quadH_ - 1 - j};
      P* d[2] = {WriteRow<F>(target_, ys[0]), WriteRow<F>(target_, ys[1])};
      const P* fr[2] = {ReadRow<F>(from_, ys[0]), ReadRow<F>(from_, ys[1])};
      const P* tr[2] = {toRows[ys[0]], toRows[ys[1]]};
      // Along a quadrant row the distance only grows: `to` in place while it is below
      // p - L + 1 (k < 0), the ring up to p, `from` beyond.
      const int32_t* n = distance_.data() + static_cast<size_t>(j) * quadW_;
      const int32_t inner = static_cast<int32_t>(std::lower_bound(n, n + quadW_, p - length + 1) - n);
      const int32_t outer = static_cast<int32_t>(std::upper_bound(n, n + quadW_, p) - n);
      auto copy = [&](const P* const* rows, int32_t i0, int32_t i1) {
        if (i0 >= i1) return;
        const size_t bytes = static_cast<size_t>(i1 - i0) * sizeof(P);
        for (int v = 0; v < 2; ++v) {
          std::memcpy(d[v] + (w - quadW_ + i0), rows[v] + (w - quadW_ + i0), bytes);
          std::memcpy(d[v] + (quadW_ - i1), rows[v] + (quadW_ - i1), bytes);
        }
      };
      copy(tr, 0, inner);
      copy(fr, std::max(inner, outer), quadW_);
      for (int32_t i = inner; i < outer; ++i) {
        const size_t c = static_cast<size_t>(j) * quadW_ + i;
        const int32_t xs[2] = {w - quadW_ + i, quadW_ - 1 - i};
        const int64_t r = n[i] + profile_[static_cast<size_t>(n[i] + (length - 1) - p)];
        const int64_t ox = (r * cos_[c] + roundX) >> 16, oy = (r * sin_[c] + roundY) >> 16;
        const int64_t sx[2] = {w - quadW_ + ox, quadW_ - 1 - ox}, sy[2] = {h - quadH_ + oy, quadH_ - 1 - oy};
        for (int v = 0; v < 2; ++v)
          for (int u = 0; u < 2; ++u) {
            const bool inside = sx[u] >= 0 && sx[u] < w && sy[v] >= 0 && sy[v] < h;
            d[v][xs[u]] = inside ? toRows[sy[v]][sx[u]] : tr[v][xs[u]];
          }
      }
    }
  });
  target_.Unlock();
}

// ---- twist --------------------------------------------------------------------------------------

namespace {

// What one slat shows in a frame of the twist.
struct Slat {
  enum Kind : uint8_t { kFrom, kTo, kSqueezedFrom, kSqueezedTo, kBlack } kind = kFrom;
  int64_t a0 = 0, size = 0;  // the squeezed picture's place along the slat
  int64_t step = 0;          // 16.16 source positions per pixel of it

  // The source position along the slat for a pixel at a, or -1 for black.
  int64_t Source(int64_t a, int64_t across) const {
    if (a < a0 || a >= a0 + size) return -1;
    return std::min(((a - a0) * step) >> 16, across - 1);
  }
};

}  // namespace

void TWipeTwist::Render() {
  // Slat k of n turns at phi = 1.5 pi t / T - (k / n) pi / 2: from 0 to pi it shows `from`
  // squeezed to cos(phi) of its length (its back, `to`, once cos is negative) on black; past
  // pi it is done and shows `to`; before 0 it has not moved and shows `from`.
  const int32_t n = columns_ ? W() : H(), across = columns_ ? H() : W();
  const TRect area = CommonArea(target_, from_, to_);
  if (n <= 0 || across <= 0 || area.right != W() || area.bottom != H()) return;
  const double pi = std::numbers::pi, base = 1.5 * pi * Fraction();
  std::vector<Slat> slats(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    const double phi = base - (static_cast<double>(k) / n) * (pi / 2);
    Slat& slat = slats[static_cast<size_t>(reverse_ ? n - 1 - k : k)];
    if (phi >= pi) {
      slat.kind = Slat::kTo;
    } else if (phi < 0) {
      slat.kind = Slat::kFrom;
    } else {
      const int64_t len = RoundHalfEven(std::cos(phi) * across);
      slat.size = len < 0 ? -len : len;
      slat.kind = len == 0 ? Slat::kBlack : len > 0 ? Slat::kSqueezedFrom : Slat::kSqueezedTo;
      slat.a0 = (across - slat.size) / 2;
      if (slat.size > 0)
        slat.step = std::llround(static_cast<double>(across) * 65536.0 / static_cast<double>(slat.size));
    }
  }
  WithSharedFormat(target_, from_, to_, [&](auto f) {
    using F = decltype(f);
    using P = typename F::Pixel;
    const size_t rowBytes = static_cast<size_t>(across) * sizeof(P);
    if (!columns_) {
      // Slats are rows: each row is one copy or one squeezed gather.
      for (int32_t y = 0; y < n; ++y) {
        const Slat& slat = slats[static_cast<size_t>(y)];
        P* d = WriteRow<F>(target_, y);
        if (slat.kind == Slat::kFrom || slat.kind == Slat::kTo) {
          std::memcpy(d, ReadRow<F>(slat.kind == Slat::kFrom ? from_ : to_, y), rowBytes);
          continue;
        }
        const P* s = ReadRow<F>(slat.kind == Slat::kSqueezedTo ? to_ : from_, y);
        for (int32_t x = 0; x < across; ++x) {
          const int64_t source = slat.Source(x, across);
          d[x] = source < 0 ? P{0} : s[source];
        }
      }
      return;
    }
    // Slats are columns: each target row takes, column by column, the pixel its slat shows;
    // columns that show a picture in place are copied as runs.
    const PixelRows<F> fromRows(from_, across), toRows(to_, across);
    for (int32_t y = 0; y < across; ++y) {
      P* d = WriteRow<F>(target_, y);
      for (int32_t x = 0; x < n;) {
        const Slat& slat = slats[static_cast<size_t>(x)];
        if (slat.kind == Slat::kFrom || slat.kind == Slat::kTo) {
          int32_t end = x + 1;
          while (end < n && slats[static_cast<size_t>(end)].kind == slat.kind) ++end;
          const P* s = (slat.kind == Slat::kFrom ? fromRows : toRows)[y];
          std::memcpy(d + x, s + x, static_cast<size_t>(end - x) * sizeof(P));
          x = end;
          continue;
        }
        const int64_t source = slat.Source(y, across);
        const auto& rows = slat.kind == Slat::kSqueezedTo ? toRows : fromRows;
        d[x] = source < 0 ? P{0} : rows[source][x];
        ++x;
      }
    }
  });
  target_.Unlock();
}

// ---- crack --------------------------------------------------------------------------------------

namespace {

// Height a tile has fallen after a time units: it jumps first, then falls faster and faster.
int64_t FallAt(int64_t a) { return (5 * a * a - 1500 * a) / 1000; }

}  // namespace

TWipeCrack::TWipeCrack(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from)
    : TCustomWipe(target, to, from) {
  ComputeFallTime();
}

void TWipeCrack::ComputeFallTime() {
  // The first time at which a tile has fallen the screen's height.
  const int64_t h = std::max(H(), 0);
  fall_ = 0;
  while (FallAt(fall_) < h) ++fall_;
}

void TWipeCrack::SetParam(int index, int32_t value) {
  if (index == 1) value = std::max(value, 0);
  bool changed = (index == 0 || index == 1) && value != params_[index];
  TCustomWipe::SetParam(index, value);
  if (!changed) return;
  if (index == 0) BuildTiles();
  SetStartTimes();
}

int64_t TWipeCrack::TileCount() const {
  const int64_t side = TileSide();
  return ((int64_t{std::max(W(), 0)} + side - 1) / side) * ((int64_t{std::max(H(), 0)} + side - 1) / side);
}

void TWipeCrack::BuildTiles() {
  const int32_t side = TileSide();
  tiles_.clear();
  for (int32_t row = 0; int64_t{row} * side < H(); ++row)
    for (int32_t column = 0; int64_t{column} * side < W(); ++column) tiles_.push_back({column, row, 0, 0});
  for (size_t i = tiles_.size(); i > 1; --i)
    std::swap(tiles_[i - 1], tiles_[Random().Below(static_cast<uint32_t>(i))]);
  for (TWipeCrackDraw& tile : tiles_) tile.drift = static_cast<int32_t>(Random().Below(200)) - 100;
}

void TWipeCrack::SetStartTimes() {
  for (size_t j = 0; j < tiles_.size(); ++j) tiles_[j].start = static_cast<int64_t>(j) * params_[1];
  lastStart_ = tiles_.empty() ? 0 : tiles_.back().start;
}

void TWipeCrack::PrepareKind() {
  ComputeFallTime();
  if (static_cast<int64_t>(tiles_.size()) != TileCount()) {
    BuildTiles();
    SetStartTimes();
  }
}

void TWipeCrack::Render() {
  const int64_t b = Scale(fall_ + lastStart_);
  const int32_t side = TileSide();
  target_.Assign(to_);
  auto home = [&](const TWipeCrackDraw& tile) {
    return TRect{tile.column * side, tile.row * side, std::min(tile.column * side + side, W()),
                 std::min(tile.row * side + side, H())};
  };
  for (const TWipeCrackDraw& tile : tiles_)
    if (tile.start > b) {
      TRect r = home(tile);
      target_.Draw(r.left, r.top, false, false, false, r, from_);
    }
  // The earliest tiles are drawn last, over the later ones.
  for (auto it = tiles_.rbegin(); it != tiles_.rend(); ++it) {
    if (it->start > b) continue;
    const int64_t a = b - it->start;
    if (a >= fall_) continue;  // fallen out of the screen
    TRect r = home(*it);
    const int64_t y = r.top + FallAt(a);
    if (y >= H()) continue;
    const int64_t x = r.left + a * it->drift / 100;
    target_.Draw(Wrap32(x), Wrap32(y), false, false, false, r, from_);
  }
}

}  // namespace vorn
