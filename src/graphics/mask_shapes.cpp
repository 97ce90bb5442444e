// Pie sectors and discs in 8-bit masks, tested per pixel centre: a sector of at most half a
// turn is the meet of two half-planes through the centre, a larger one everything outside
// the smaller sector that completes the turn.
#include "graphics/mask_shapes.h"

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

}  // namespace

void FillSector(TDIBX& mask, double cx, double cy, double radius, double start, double sweep, uint8_t value) {
  if (mask.BitCount() != 8 || mask.IsEmpty() || !(radius > 0) || !std::isfinite(start) || !std::isfinite(sweep)) return;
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
  Direction a = At(start), b = At(start + sweep);
  const double r2 = radius * radius;
  TDIBSurface& s = mask.Surface();
  for (int32_t y = 0; y < s.Height(); ++y) {
    uint8_t* row = s.Row(y);
    const double dy = y + 0.5 - cy;
    for (int32_t x = 0; x < s.Width(); ++x) {
      const double dx = x + 0.5 - cx;
      if (dx * dx + dy * dy > r2) continue;
      // Centres on an edge are in: the sines and cosines of the edges' angles are rounded, and
      // two sectors that meet must not leave their common edge out between them.
      const double edge = 1e-9 * (std::fabs(dx) + std::fabs(dy));
      bool in;
      if (whole) in = true;
      else if (outside) in = !(Cross(b, dx, dy) > edge && Cross(a, dx, dy) < -edge);
      else in = Cross(a, dx, dy) >= -edge && Cross(b, dx, dy) <= edge;
      if (in) row[x] = value;
    }
  }
}

void FillDisc(TDIBX& mask, double cx, double cy, double radius, uint8_t value) {
  if (mask.BitCount() != 8 || mask.IsEmpty() || !(radius > 0)) return;
  TDIBSurface& s = mask.Surface();
  const double r2 = radius * radius;
  for (int32_t y = 0; y < s.Height(); ++y) {
    const double dy = y + 0.5 - cy;
    const double reach2 = r2 - dy * dy;
    if (reach2 <= 0) continue;
    // The run of pixel centres with dx^2 < reach2, widened by one on each side and then
    // trimmed by the exact test, so rounding of the square root never loses a pixel.
    const double reach = std::sqrt(reach2);
    int64_t x0 = static_cast<int64_t>(std::floor(cx - reach - 0.5)), x1 = static_cast<int64_t>(std::ceil(cx + reach - 0.5));
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, s.Width() - 1);
    auto inside = [&](int64_t x) {
      const double dx = static_cast<double>(x) + 0.5 - cx;
      return dx * dx + dy * dy < r2;
    };
    while (x0 <= x1 && !inside(x0)) ++x0;
    while (x1 >= x0 && !inside(x1)) --x1;
    if (x0 <= x1) std::memset(s.Row(y) + x0, value, static_cast<size_t>(x1 - x0 + 1));
  }
}

}  // namespace vorn
