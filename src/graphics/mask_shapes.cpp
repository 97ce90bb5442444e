// Pie sectors and discs in 8-bit masks, tested per pixel centre: a sector of at most half a
// turn is the meet of two half-planes through the centre, a larger one everything outside
// the smaller sector that completes the turn. Along a row each half-plane test changes at
// most once and a disc is one run, so every row is found by a few tests and filled in runs.
#include "graphics/mask_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vorn {

namespace {

struct Direction {
  double x, y;
};

// The unit vector of an angle measured clockwise from 12 o'clock, with y growing downwards.
Direction At(double angle) { return {std::sin(angle), -std::cos(angle)}; }

// Positive when p lies clockwise of u by less than half a turn.
double Cross(Direction u, double px, double py) { return u.x * py - u.y * px; }

// Columns first..last - 1 of a row.
struct Run {
  int64_t first = 0, last = 0;
  bool Empty() const { return first >= last; }
};

Run Meet(Run a, Run b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }

// The columns of 0..w-1 where a test holds that changes at most once along the row.
template <class Test>
Run MonotoneRun(int64_t w, Test&& test) {
  if (w <= 0) return {};
  const bool head = test(int64_t{0}), tail = test(w - 1);
  if (head == tail) return head ? Run{0, w} : Run{};
  int64_t same = 0, other = w - 1;  // test(same) == head, test(other) == tail
  while (other - same > 1) {
    int64_t mid = same + (other - same) / 2;
    (test(mid) == head ? same : other) = mid;
  }
  return head ? Run{0, other} : Run{other, w};
}

// The run of columns whose centres the test puts inside a disc of the given reach around cx:
// the square root's estimate widened by one on each side, then trimmed by the exact test, so
// its rounding never loses or adds a pixel.
template <class Inside>
Run DiscRun(int64_t w, double cx, double reach, Inside&& inside) {
  // Held to the row before converting, so a far centre or a huge radius stays defined.
  auto column = [&](double v) {
    return static_cast<int64_t>(std::clamp(v, -2.0, static_cast<double>(w) + 1));
  };
  int64_t x0 = std::max<int64_t>(column(std::floor(cx - reach - 0.5)) - 1, 0);
  int64_t x1 = std::min<int64_t>(column(std::ceil(cx + reach - 0.5)) + 1, w - 1);
  while (x0 <= x1 && !inside(x0)) ++x0;
  while (x1 >= x0 && !inside(x1)) --x1;
  return {x0, x1 + 1};
}

void FillRun(uint8_t* row, Run r, uint8_t value) {
  if (!r.Empty()) std::memset(row + r.first, value, static_cast<size_t>(r.last - r.first));
}

}  // namespace

void FillSector(TDIBX& mask, double cx, double cy, double radius, double start, double sweep, uint8_t value) {
  if (mask.BitCount() != 8 || mask.IsEmpty() || !(radius > 0) || !std::isfinite(start) ||
      !std::isfinite(sweep) || !std::isfinite(cx) || !std::isfinite(cy))
    return;
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  // A sector without width holds no pixel (the half-plane test would take the whole line).
  if (sweep == 0) return;
  const double turn = 2 * std::numbers::pi;
  const bool whole = sweep >= turn;
  // Beyond half a turn the pixels outside the open complement are drawn.
  const bool outside = !whole && sweep > std::numbers::pi;
  const Direction a = At(start), b = At(start + sweep);
  const double r2 = radius * radius;
  TDIBSurface& s = mask.Surface();
  const int64_t w = s.Width();
  for (int32_t y = 0; y < s.Height(); ++y) {
    const double dy = y + 0.5 - cy;
    if (dy * dy > r2) continue;
    auto dxOf = [&](int64_t x) { return static_cast<double>(x) + 0.5 - cx; };
    // Centres on an edge are in: the sines and cosines of the edges' angles are rounded, and
    // two sectors that meet must not leave their common edge out between them.
    auto edge = [&](double dx) { return 1e-9 * (std::fabs(dx) + std::fabs(dy)); };
    const Run disc = DiscRun(w, cx, std::sqrt(r2 - dy * dy), [&](int64_t x) {
      const double dx = dxOf(x);
      return dx * dx + dy * dy <= r2;
    });
    uint8_t* row = s.Row(y);
    if (whole) {
      FillRun(row, disc, value);
    } else if (!outside) {
      const Run afterA = MonotoneRun(w, [&](int64_t x) {
        const double dx = dxOf(x);
        return Cross(a, dx, dy) >= -edge(dx);
      });
      const Run beforeB = MonotoneRun(w, [&](int64_t x) {
        const double dx = dxOf(x);
        return Cross(b, dx, dy) <= edge(dx);
      });
      FillRun(row, Meet(disc, Meet(afterA, beforeB)), value);
    } else {
      const Run pastB = MonotoneRun(w, [&](int64_t x) {
        const double dx = dxOf(x);
        return Cross(b, dx, dy) > edge(dx);
      });
      const Run beforeA = MonotoneRun(w, [&](int64_t x) {
        const double dx = dxOf(x);
        return Cross(a, dx, dy) < -edge(dx);
      });
      const Run gap = Meet(pastB, beforeA);
      if (gap.Empty()) {
        FillRun(row, disc, value);
      } else {
        FillRun(row, Meet(disc, {0, gap.first}), value);
        FillRun(row, Meet(disc, {gap.last, w}), value);
      }
    }
  }
}

void FillDisc(TDIBX& mask, double cx, double cy, double radius, uint8_t value) {
  if (mask.BitCount() != 8 || mask.IsEmpty() || !(radius > 0) || !std::isfinite(cx) || !std::isfinite(cy))
    return;
  TDIBSurface& s = mask.Surface();
  const double r2 = radius * radius;
  for (int32_t y = 0; y < s.Height(); ++y) {
    const double dy = y + 0.5 - cy;
    if (dy * dy >= r2) continue;
    FillRun(s.Row(y),
            DiscRun(s.Width(), cx, std::sqrt(r2 - dy * dy),
                    [&](int64_t x) {
                      const double dx = static_cast<double>(x) + 0.5 - cx;
                      return dx * dx + dy * dy < r2;
                    }),
            value);
  }
}

}  // namespace vorn
