// TDIBX stretched, rotated and pattern draws. Stretches and pattern fills gather each
// destination row from the source (16.16 steps, nearest sampling) and then run the same row
// kernels as the positioned copies; a row that repeats the previous one's source row is not
// gathered again, and columns that are plain (or mirrored) runs of the source are copied as
// blocks. Rotation solves per row the span of pixels that map inside the source, gathers it,
// and blends it with the row kernels.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <type_traits>
#include <vector>

#include "graphics/dibx_internal.h"

namespace vorn {

using namespace dibx_detail;

namespace {

enum class Mode { kCopy, kTranslucent, kMix, kAdd, kMask, kMaskTranslucent, kMaskAdd };

// The source column of each destination column of a clipped row, also kept as runs of
// consecutive columns (rising, or falling for mirrored reads): rows that are shifted or
// mirrored copies of the source are then gathered with block copies.
class ColumnMap {
 public:
  std::vector<int32_t> cols;

  // Call once cols is filled.
  void Finish() {
    runs_.clear();
    for (size_t i = 0; i < cols.size();) {
      size_t e = i + 1;
      int32_t step = e < cols.size() && cols[e] == cols[i] - 1 ? -1 : 1;
      while (e < cols.size() && cols[e] == cols[e - 1] + step) ++e;
      runs_.push_back({i, cols[i], e - i, step < 0});
      i = e;
    }
    // Block copies pay when runs are 8 pixels long on average.
    useRuns_ = runs_.size() * 8 <= cols.size();
  }

  bool UsesRuns() const { return useRuns_; }

  // out[i] := row[cols[i]] for every column; reverse(d, s, n) copies n values mirrored.
  template <class Out, class In, class Reverse>
  void Gather(Out* out, const In* row, Reverse reverse) const {
    static_assert(sizeof(Out) == sizeof(In));
    if (!useRuns_) {
      for (size_t i = 0; i < cols.size(); ++i) out[i] = row[cols[i]];
      return;
    }
    for (const Run& r : runs_) {
      if (r.falling) reverse(reinterpret_cast<In*>(out + r.out), row + r.from + 1 - r.length, static_cast<int>(r.length));
      else std::memcpy(out + r.out, row + r.from, r.length * sizeof(Out));
    }
  }

 private:
  struct Run {
    size_t out;
    int32_t from;
    size_t length;
    bool falling;
  };
  std::vector<Run> runs_;
  bool useRuns_ = false;
};

// The source column/row of each destination column/row of a stretch, or -1 outside.
struct StretchMap {
  ColumnMap cols;  // sized to the clipped destination row
  TRect clipped;
  TRect src;
  double fy;
  int32_t destTop;
  bool flipV;
  int32_t RowFor(int32_t y) const {
    int64_t v = static_cast<int64_t>(static_cast<double>(int64_t{y} - destTop) * fy * 65536.0) >> 16;
    if (v < 0 || v >= src.Height()) return -1;
    return flipV ? src.bottom - 1 - static_cast<int32_t>(v) : src.top + static_cast<int32_t>(v);
  }
};

bool MapStretch(const TRect& area, const TRect& destRect, const TRect& srcRect, const TRect& limit, bool flipV,
                bool flipH, StretchMap& m) {
  if (destRect.IsEmpty() || srcRect.IsEmpty()) return false;
  if (Intersect(srcRect, limit) != srcRect) return false;  // the source rectangle must lie in the source
  m.clipped = Intersect(destRect, area);
  if (m.clipped.IsEmpty()) return false;
  double fx = static_cast<double>(srcRect.Width()) / (int64_t{destRect.right} - destRect.left);
  m.fy = static_cast<double>(srcRect.Height()) / (int64_t{destRect.bottom} - destRect.top);
  m.src = srcRect;
  m.destTop = destRect.top;
  m.flipV = flipV;
  int64_t step = std::llround(fx * 65536.0);
  // The clipped part's fraction is carried into the first step.
  int64_t pos = static_cast<int64_t>(static_cast<double>(int64_t{m.clipped.left} - destRect.left) * fx * 65536.0);
  m.cols.cols.resize(static_cast<size_t>(m.clipped.Width()));
  for (int32_t& c : m.cols.cols) {
    int64_t v = std::min<int64_t>(pos >> 16, srcRect.Width() - 1);
    c = flipH ? srcRect.right - 1 - static_cast<int32_t>(v) : srcRect.left + static_cast<int32_t>(v);
    pos += step;
  }
  m.cols.Finish();
  return true;
}

template <class F>
void RunRow(const DibxKernels<F>& k, Mode mode, typename F::Pixel* d, const typename F::Pixel* s, const uint8_t* m,
            int n, uint32_t a, bool useKey, uint32_t key) {
  switch (mode) {
    case Mode::kCopy: k.copy(d, s, n, useKey, key); break;
    case Mode::kTranslucent: k.translucent(d, s, n, a, useKey, key); break;
    case Mode::kMix: k.mix(d, s, n, a, useKey, key); break;
    case Mode::kAdd: k.add(d, s, n, a, useKey, key); break;
    case Mode::kMask: k.mask(d, s, m, n); break;
    case Mode::kMaskTranslucent: k.maskTranslucent(d, s, m, n, a); break;
    case Mode::kMaskAdd: k.maskAdd(d, s, m, n, a); break;
  }
}

// Draws the rows of a gathered draw: rowFor(y) gives the source row of destination row y (or
// -1), the column map the columns. A plain copy gathers straight into the destination (and
// copies the previous destination row when the source row repeats); other modes gather into
// scratch rows, kept while the source row repeats.
// Gathering by lane shuffles: for each group of `lanes` destination pixels whose source
// columns lie within `lanes` pixels of the row (rows `width` pixels long), the first of those
// pixels and each column's lane; other groups get base -1 and are read through the table.
template <class W>
void PlanGroups(const std::vector<int32_t>& cols, int lanes, int32_t width, std::vector<int32_t>& bases,
                std::vector<W>& laneOf) {
  size_t groups = lanes > 0 ? cols.size() / static_cast<size_t>(lanes) : 0;
  bases.assign(groups, -1);
  laneOf.assign(cols.size(), 0);
  for (size_t g = 0; g < groups; ++g) {
    auto first = cols.begin() + static_cast<std::ptrdiff_t>(g * static_cast<size_t>(lanes));
    auto [lo, hi] = std::minmax_element(first, first + lanes);
    if (*hi - *lo >= lanes || *lo + lanes > width) continue;
    bases[g] = *lo;
    for (int k = 0; k < lanes; ++k) laneOf[g * static_cast<size_t>(lanes) + static_cast<size_t>(k)] = static_cast<W>(first[k] - *lo);
  }
}

template <class F, class RowFor>
void GatheredRows(TDIBSurface& dst, const TRect& clipped, const ColumnMap& cols, RowFor&& rowFor,
                  const TCustomDIBX& src, const TCustomDIBX* mask, Mode mode, uint32_t a, bool useKey, uint32_t key) {
  using P = typename F::Pixel;
  size_t n = cols.cols.size();
  const auto& k = Kernels<F>();
  const bool direct = mode == Mode::kCopy && !useKey;
  std::vector<typename F::Word> srow(direct ? 0 : n);
  std::vector<uint8_t> mrow(mask ? n : 0);
  int32_t lastRow = -1;
  const P* lastDst = nullptr;
  // Rows that are not plain runs gather through lane shuffles where the instruction set has them.
  std::vector<int32_t> bases;
  std::vector<typename F::Word> lanes;
  const bool grouped = !cols.UsesRuns() && k.groupLanes > 0;
  if (grouped) PlanGroups(cols.cols, k.groupLanes, src.Width(), bases, lanes);
  auto gather = [&](P* out, int32_t sy) {
    if (grouped) k.gatherGroups(out, SrcRow<F>(src, sy), cols.cols.data(), bases.data(), lanes.data(), static_cast<int>(n));
    else cols.Gather(out, SrcRow<F>(src, sy), k.reverse);
  };
  for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
    int32_t sy = rowFor(y);
    if (sy < 0) continue;
    P* d = DstRow<F>(dst, y) + clipped.left;
    if (direct) {
      if (sy == lastRow) std::memcpy(d, lastDst, n * sizeof(P));
      else gather(d, sy);
      lastRow = sy, lastDst = d;
      continue;
    }
    if (sy != lastRow) {
      gather(reinterpret_cast<P*>(srow.data()), sy);
      if (mask) cols.Gather(mrow.data(), mask->RowAddress(sy), k.reverseBytes);
      lastRow = sy;
    }
    RunRow<F>(k, mode, d, srow.data(), mrow.data(), static_cast<int>(n), a, useKey, key);
  }
}

template <class F>
void Stretch(TDIBSurface& dst, const TRect& area, const TRect& destRect, const TCustomDIBX& source,
             const TCustomDIBX* maskSurface, const TRect& srcRect, bool flipV, bool flipH, Mode mode, uint32_t a,
             bool useKey) {
  SourceView view(source, dst);
  const TCustomDIBX& src = *view;
  std::unique_ptr<SourceView> maskView;
  if (maskSurface) maskView = std::make_unique<SourceView>(*maskSurface, dst);
  const TCustomDIBX* mask = maskView ? &**maskView : nullptr;
  TRect limit = src.Bounds();
  if (mask && !MaskLimit(*mask, src, limit)) return;
  StretchMap map;
  if (!MapStretch(area, destRect, srcRect, limit, flipV, flipH, map)) return;
  uint32_t key = static_cast<uint32_t>(src.ColorKey());
  useKey = useKey && src.ColorKey() >= 0;
  GatheredRows<F>(dst, map.clipped, map.cols, [&](int32_t y) { return map.RowFor(y); }, src, mask, mode, a, useKey,
                  key);
}

}  // namespace

void TDIBX::StretchDraw(const TRect& destRect, const TCustomDIBX& src, int32_t alpha, bool flipV, bool flipH,
                        bool useKey, const TRect& srcRect) {
  if (alpha <= 0 || src.BitCount() != BitCount() || IsEmpty()) return;
  Mode mode = alpha >= 255 ? Mode::kCopy : Mode::kTranslucent;
  WithFormat(BitCount(), [&](auto f) {
    Stretch<decltype(f)>(*surface_, ClipOrBounds(), destRect, src, nullptr, srcRect, flipV, flipH, mode,
                         static_cast<uint32_t>(std::min(alpha, 255)), useKey);
  });
}

void TDIBX::StretchDrawMask(const TRect& destRect, const TCustomDIBX& src, int32_t alpha, const TCustomDIBX& mask,
                            bool flipV, bool flipH, const TRect& srcRect) {
  if (alpha <= 0 || src.BitCount() != BitCount() || IsEmpty()) return;
  Mode mode = alpha >= 255 ? Mode::kMask : Mode::kMaskTranslucent;
  WithFormat(BitCount(), [&](auto f) {
    Stretch<decltype(f)>(*surface_, ClipOrBounds(), destRect, src, &mask, srcRect, flipV, flipH, mode,
                         static_cast<uint32_t>(std::min(alpha, 255)), false);
  });
}

void TDIBX::StretchDrawAdd(const TRect& destRect, const TCustomDIBX& src, int32_t amount, bool flipV, bool flipH,
                           bool useKey, const TRect& srcRect) {
  if (amount <= 0 || src.BitCount() != BitCount() || IsEmpty()) return;
  WithFormat(BitCount(), [&](auto f) {
    Stretch<decltype(f)>(*surface_, ClipOrBounds(), destRect, src, nullptr, srcRect, flipV, flipH, Mode::kAdd,
                         static_cast<uint32_t>(std::min(amount, 255)), useKey);
  });
}

void TDIBX::StretchDrawMaskAdd(const TRect& destRect, const TCustomDIBX& src, int32_t amount, const TCustomDIBX& mask,
                               bool flipV, bool flipH, const TRect& srcRect) {
  if (amount <= 0 || src.BitCount() != BitCount() || IsEmpty()) return;
  WithFormat(BitCount(), [&](auto f) {
    Stretch<decltype(f)>(*surface_, ClipOrBounds(), destRect, src, &mask, srcRect, flipV, flipH, Mode::kMaskAdd,
                         static_cast<uint32_t>(std::min(amount, 255)), false);
  });
}

void TDIBX::StretchDrawIndexed(const TRect& destRect, const TCustomDIBX& source, std::span<const uint32_t> colours,
                               int32_t alpha, bool flipV, bool flipH, const TRect& srcRect) {
  size_t need = source.BitCount() == 4 ? 16 : 256;
  if (alpha <= 0 || (source.BitCount() != 4 && source.BitCount() != 8) || colours.size() < need || IsEmpty()) return;
  colours = colours.first(need);
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  StretchMap map;
  if (!MapStretch(ClipOrBounds(), destRect, srcRect, src.Bounds(), flipV, flipH, map)) return;
  int64_t key = src.ColorKey();
  bool add = alpha > 255;
  int32_t a = add ? std::min(alpha - 256, 255) : std::min(alpha, 255);
  if (add && a == 0) return;
  IndexedTable table(colours, BitCount(), a, add, key);
  const bool nibbles = src.BitCount() == 4;
  const std::vector<int32_t>& cols = map.cols.cols;
  const int n = static_cast<int>(cols.size());
  std::vector<uint8_t> idx(cols.size());
  WithFormat(BitCount(), [&](auto f) {
    using F = decltype(f);
    using P = typename F::Pixel;
    std::vector<typename F::Word> row(cols.size());
    int32_t lastRow = -1;
    for (int32_t y = map.clipped.top; y < map.clipped.bottom; ++y) {
      int32_t sy = map.RowFor(y);
      if (sy < 0) continue;
      if (sy != lastRow) {
        const uint8_t* s = src.RowAddress(sy);
        if (nibbles) {
          for (size_t i = 0; i < cols.size(); ++i)
            idx[i] = static_cast<uint8_t>((s[cols[i] >> 1] >> ((cols[i] & 1) ? 0 : 4)) & 15);
        } else {
          map.cols.Gather(idx.data(), s, Kernels<F>().reverseBytes);
        }
        if (table.Exact()) table.Pixels8(row.data(), idx.data(), n);
        lastRow = sy;
      }
      P* d = DstRow<F>(*surface_, y) + map.clipped.left;
      if (table.Exact()) table.Blend<F>(d, reinterpret_cast<const P*>(row.data()), n);
      else table.BlendIndices<F>(d, idx.data(), n, colours);
    }
  });
}

namespace {

// Sine and cosine of angle/256 of a turn; exact at quarter turns, where the rounding of the
// library's values would move a corner of the rotated box across an integer and lose an edge.
void SinCos(int32_t angle, double& s, double& c) {
  if (angle % 64 == 0) {
    static constexpr double kSin[4] = {0, 1, 0, -1}, kCos[4] = {1, 0, -1, 0};
    int q = ((angle / 64) % 4 + 4) % 4;
    s = kSin[q], c = kCos[q];
    return;
  }
  double th = angle * 2.0 * std::numbers::pi / 256.0;
  s = std::sin(th), c = std::cos(th);
}

}  // namespace

TRect RotateBounds(int32_t x, int32_t y, int32_t angle, int32_t pivotY, int32_t pivotX, const TRect& srcRect,
                   int32_t zoomY, int32_t zoomX) {
  double s, c;
  SinCos(angle, s, c);
  double sx = zoomX / 256.0, sy = zoomY / 256.0;
  double px = pivotX, py = pivotY;
  double xs[2] = {-px * sx, (srcRect.Width() - px) * sx}, ys[2] = {-py * sy, (srcRect.Height() - py) * sy};
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (double dx : xs)
    for (double dy : ys) {
      double X = x + dx * c - dy * s, Y = y + dx * s + dy * c;
      minX = std::min(minX, X), maxX = std::max(maxX, X), minY = std::min(minY, Y), maxY = std::max(maxY, Y);
    }
  auto clampI = [](double v) { return static_cast<int32_t>(std::clamp(std::trunc(v), -1e9, 1e9)); };
  return {clampI(minX), clampI(minY), clampI(maxX + 1), clampI(maxY + 1)};
}

namespace {

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The k in [lo, hi) within [0, n) for which 0 <= a + b k < limit: where a 16.16 coordinate
// stepping by b from a stays inside the source. Exactly the per-pixel test, solved per row.
void InsideSpan(int64_t a, int64_t b, int64_t limit, int64_t n, int64_t& lo, int64_t& hi) {
  if (b == 0) {
    lo = 0, hi = (a >= 0 && a < limit) ? n : 0;
  } else if (b > 0) {
    lo = CeilDiv(-a, b), hi = CeilDiv(limit - a, b);
  } else {
    lo = FloorDiv(a - limit, -b) + 1, hi = FloorDiv(a, -b) + 1;
  }
  lo = std::clamp<int64_t>(lo, 0, n);
  hi = std::clamp<int64_t>(hi, lo, n);
}

// Row r (0 = first row read, flips resolved) of srcRect in `s`, starting at its left column.
std::vector<const uint8_t*> SourceRows(const TCustomDIBX& s, const TRect& srcRect, bool flipV) {
  std::vector<const uint8_t*> rows(static_cast<size_t>(srcRect.Height()));
  int64_t bytes = (s.StorageBitCount() + 7) / 8;
  for (int32_t r = 0; r < srcRect.Height(); ++r)
    rows[static_cast<size_t>(r)] = s.RowAddress(flipV ? srcRect.bottom - 1 - r : srcRect.top + r) + srcRect.left * bytes;
  return rows;
}

// out[i] := the pixel at 16.16 coordinates (u + i du, v + i dv) of the rows, all inside;
// mirrored spans hold u counted from the right edge and step it backwards.
template <class W, bool kMirrored, bool kMasked>
void GatherSpan(W* out, uint8_t* mout, const uint8_t* const* rows, const uint8_t* const* maskRows, int64_t u,
                int64_t v, int64_t du, int64_t dv, size_t count) {
  if constexpr (kMirrored) du = -du;
  for (size_t i = 0; i < count; ++i, u += du, v += dv) {
    size_t r = static_cast<size_t>(v >> 16), col = static_cast<size_t>(u >> 16);
    std::memcpy(out + i, rows[r] + col * sizeof(W), sizeof(W));
    if constexpr (kMasked) mout[i] = maskRows[r][col];
  }
}

// Shared by DrawRotate and DrawMaskRotate: walks the clipped box with inverse 16.16 steps,
// gathers per row the pixels (and mask values) of the span that maps inside srcRect, flips
// resolved, and blends the span with the row kernels. The span is solved once per row, so the
// gathering loop holds no bounds tests.
template <class F>
void Rotate(TDIBSurface& dst, const TRect& area, int32_t x, int32_t y, int32_t angle, int32_t pivotY, int32_t pivotX,
            const TRect& srcRect, int32_t zoomY, int32_t zoomX, bool flipV, bool flipH, const TCustomDIBX& src,
            const TCustomDIBX* mask, Mode mode, uint32_t a, bool useKey, uint32_t key) {
  using W = typename F::Word;
  TRect box = Intersect(RotateBounds(x, y, angle, pivotY, pivotX, srcRect, zoomY, zoomX), area);
  if (box.IsEmpty()) return;
  double s, c;
  SinCos(angle, s, c);
  double sx = zoomX / 256.0, sy = zoomY / 256.0;
  int64_t colU = std::llround(c / sx * 65536), colV = std::llround(-s / sy * 65536);
  int64_t rowU = std::llround(s / sx * 65536), rowV = std::llround(c / sy * 65536);
  int64_t u0 = int64_t{pivotX} * 65536 + colU * (int64_t{box.left} - x) + rowU * (int64_t{box.top} - y);
  int64_t v0 = int64_t{pivotY} * 65536 + colV * (int64_t{box.left} - x) + rowV * (int64_t{box.top} - y);
  int64_t w = srcRect.Width(), h = srcRect.Height(), n = box.Width();
  std::vector<const uint8_t*> rows = SourceRows(src, srcRect, flipV), maskRows;
  if (mask) maskRows = SourceRows(*mask, srcRect, flipV);
  // Rows evenly spaced in one block (as every pixel surface's are) let the gather compute
  // addresses instead of looking rows up.
  int64_t step = rows.size() > 1 ? rows[1] - rows[0] : 0;
  bool uniform = std::abs(step) <= (int64_t{1} << 30);
  for (size_t r = 2; r < rows.size() && uniform; ++r) uniform = rows[r] - rows[r - 1] == step;
  int32_t stride = static_cast<int32_t>(step);
  std::vector<W> srow(static_cast<size_t>(n));
  std::vector<uint8_t> mrow(mask ? static_cast<size_t>(n) : 0);
  const auto& k = Kernels<F>();
  for (int32_t Y = box.top; Y < box.bottom; ++Y, u0 += rowU, v0 += rowV) {
    int64_t loU, hiU, loV, hiV;
    InsideSpan(u0, colU, w << 16, n, loU, hiU);
    InsideSpan(v0, colV, h << 16, n, loV, hiV);
    int64_t lo = std::max(loU, loV), hi = std::min(hiU, hiV);
    if (lo >= hi) continue;
    size_t count = static_cast<size_t>(hi - lo);
    int64_t u = u0 + colU * lo, v = v0 + colV * lo;
    if (flipH) u = ((w - 1) << 16) + 0xFFFF - u;  // mirrored: column w - 1 - (u shr 16), stepping back
    if (!mask && uniform) {
      k.gatherAffine(reinterpret_cast<typename F::Pixel*>(srow.data()), rows[0], stride, u, v, flipH ? -colU : colU,
                     colV, static_cast<int>(count));
    } else {
      auto run = [&](auto mirrored, auto masked) {
        GatherSpan<W, decltype(mirrored)::value, decltype(masked)::value>(srow.data(), mrow.data(), rows.data(),
                                                                            maskRows.data(), u, v, colU, colV, count);
      };
      if (flipH) {
        if (mask) run(std::true_type{}, std::true_type{});
        else run(std::true_type{}, std::false_type{});
      } else {
        if (mask) run(std::false_type{}, std::true_type{});
        else run(std::false_type{}, std::false_type{});
      }
    }
    RunRow<F>(k, mode, DstRow<F>(dst, Y) + box.left + lo, reinterpret_cast<const typename F::Pixel*>(srow.data()),
              mrow.data(), static_cast<int>(count), a, useKey, key);
  }
}

}  // namespace

void TDIBX::DrawRotate(int32_t x, int32_t y, int32_t opacity, bool flipV, bool flipH, bool useKey, int32_t angle,
                       int32_t pivotY, int32_t pivotX, const TRect& srcRect, const TCustomDIBX& source, int32_t zoomY,
                       int32_t zoomX) {
  if (opacity <= 0 || zoomX <= 0 || zoomY <= 0 || source.BitCount() != BitCount() || IsEmpty()) return;
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  if (Intersect(srcRect, src.Bounds()) != srcRect || srcRect.IsEmpty()) return;
  bool key = useKey && src.ColorKey() >= 0;
  uint32_t k = static_cast<uint32_t>(src.ColorKey());
  // Opacity 255 copies, above 255 adds opacity AND 255, below mixes (no equal-pixel skip).
  Mode mode = opacity == 255 ? Mode::kCopy : opacity > 255 ? Mode::kAdd : Mode::kMix;
  uint32_t a = static_cast<uint32_t>(opacity > 255 ? (opacity & 255) : opacity);
  WithFormat(BitCount(), [&](auto f) {
    Rotate<decltype(f)>(*surface_, ClipOrBounds(), x, y, angle, pivotY, pivotX, srcRect, zoomY, zoomX, flipV, flipH,
                        src, nullptr, mode, a, key, k);
  });
}

void TDIBX::DrawMaskRotate(int32_t x, int32_t y, int32_t opacity, const TCustomDIBX& maskSurface, bool flipV,
                           bool flipH, int32_t angle, int32_t pivotY, int32_t pivotX, const TRect& srcRect,
                           const TCustomDIBX& source, int32_t zoomY, int32_t zoomX) {
  if (opacity <= 0 || zoomX <= 0 || zoomY <= 0 || source.BitCount() != BitCount() || IsEmpty()) return;
  SourceView view(source, *surface_), maskView(maskSurface, *surface_);
  const TCustomDIBX &src = *view, &mask = *maskView;
  TRect limit;
  if (!MaskLimit(mask, src, limit)) return;
  if (Intersect(srcRect, limit) != srcRect || srcRect.IsEmpty()) return;
  Mode mode = opacity > 255 ? Mode::kMaskAdd : opacity == 255 ? Mode::kMask : Mode::kMaskTranslucent;
  uint32_t a = static_cast<uint32_t>(opacity > 255 ? (opacity & 255) : opacity);
  WithFormat(BitCount(), [&](auto f) {
    Rotate<decltype(f)>(*surface_, ClipOrBounds(), x, y, angle, pivotY, pivotX, srcRect, zoomY, zoomX, flipV, flipH,
                        src, &mask, mode, a, false, 0);
  });
}

namespace {

// Pattern sampling: destination column i of the clipped rectangle reads source column
// cols[i]; rows likewise through RowFor. Zoom 256 steps one source pixel per destination pixel.
struct PatternMap {
  ColumnMap cols;
  int64_t v0, stepY, h;
  int32_t top;
  bool flipV;
  int32_t RowFor(int32_t y) const {
    int64_t r = ((v0 + stepY * (y - top)) >> 16) % h;
    return static_cast<int32_t>(flipV ? h - 1 - r : r);
  }
};

bool MapPattern(const TRect& area, const TRect& destRect, const TCustomDIBX& src, int32_t zoomX, int32_t zoomY,
                int32_t offsetX, int32_t offsetY, bool flipV, bool flipH, TRect& clipped, PatternMap& m) {
  if (zoomX <= 0 || zoomY <= 0 || src.IsEmpty()) return false;
  clipped = Intersect(destRect, area);
  if (clipped.IsEmpty()) return false;
  int64_t w = src.Width(), h = src.Height();
  int64_t stepX = (int64_t{256} << 16) / zoomX, stepY = (int64_t{256} << 16) / zoomY;
  if (stepX <= 0 || stepY <= 0) return false;
  int64_t startX = ((offsetX % w) + w) % w, startY = ((offsetY % h) + h) % h;
  int64_t u = (startX << 16) + stepX * (int64_t{clipped.left} - destRect.left);
  m.v0 = (startY << 16) + stepY * (int64_t{clipped.top} - destRect.top);
  m.stepY = stepY;
  m.h = h;
  m.top = clipped.top;
  m.flipV = flipV;
  m.cols.cols.resize(static_cast<size_t>(clipped.Width()));
  for (int32_t& c : m.cols.cols) {
    int64_t col = (u >> 16) % w;
    c = static_cast<int32_t>(flipH ? w - 1 - col : col);
    u += stepX;
  }
  m.cols.Finish();
  return true;
}

}  // namespace

void TDIBX::PatternFill(const TRect& destRect, const TCustomDIBX& src, bool flipV, bool flipH, int32_t offsetY,
                        int32_t offsetX) {
  PatternFillTranslucent(destRect, 256, 255, flipV, flipH, false, offsetY, offsetX, src, 256);
}

void TDIBX::PatternFillTranslucent(const TRect& destRect, int32_t zoomX, int32_t alpha, bool flipV, bool flipH,
                                   bool useKey, int32_t offsetY, int32_t offsetX, const TCustomDIBX& source,
                                   int32_t zoomY) {
  if (alpha <= 0 || source.BitCount() != BitCount() || IsEmpty()) return;
  Mode mode = alpha == 255 ? Mode::kCopy : alpha > 255 ? Mode::kAdd : Mode::kTranslucent;
  uint32_t a = static_cast<uint32_t>(alpha > 255 ? std::min(alpha - 256, 255) : alpha);
  if (a == 0) return;
  SourceView view(source, *surface_);
  const TCustomDIBX& src = *view;
  TRect clipped;
  PatternMap map;
  if (!MapPattern(ClipOrBounds(), destRect, src, zoomX, zoomY, offsetX, offsetY, flipV, flipH, clipped, map)) return;
  bool key = useKey && src.ColorKey() >= 0;
  uint32_t k = static_cast<uint32_t>(src.ColorKey());
  WithFormat(BitCount(), [&](auto f) {
    GatheredRows<decltype(f)>(*surface_, clipped, map.cols, [&](int32_t y) { return map.RowFor(y); }, src, nullptr,
                              mode, a, key, k);
  });
}

void TDIBX::PatternFillMask(const TRect& destRect, int32_t zoomX, int32_t alpha, const TCustomDIBX& maskSurface,
                            bool flipV, bool flipH, int32_t offsetY, int32_t offsetX, const TCustomDIBX& source,
                            int32_t zoomY) {
  if (alpha <= 0 || source.BitCount() != BitCount() || IsEmpty()) return;
  if (maskSurface.BitCount() != 8 || maskSurface.Width() != source.Width() || maskSurface.Height() != source.Height())
    return;
  Mode mode = alpha > 255 ? Mode::kMaskAdd : Mode::kMaskTranslucent;
  uint32_t a = static_cast<uint32_t>(alpha > 255 ? std::min(alpha - 256, 255) : alpha);
  if (a == 0) return;
  SourceView view(source, *surface_), maskView(maskSurface, *surface_);
  TRect clipped;
  PatternMap map;
  if (!MapPattern(ClipOrBounds(), destRect, *view, zoomX, zoomY, offsetX, offsetY, flipV, flipH, clipped, map)) return;
  WithFormat(BitCount(), [&](auto f) {
    GatheredRows<decltype(f)>(*surface_, clipped, map.cols, [&](int32_t y) { return map.RowFor(y); }, *view,
                              &*maskView, mode, a, false, 0);
  });
}

}  // namespace vorn
