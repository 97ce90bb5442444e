// The clock hand, the fans, the circle and the block orders: mask-driven transitions whose
// mask is drawn as shapes (sectors and discs from mask_shapes, blocks as rectangles).
#include "graphics/wipe_shapes.h"

#include <cmath>
#include <numbers>

#include "graphics/mask_shapes.h"
#include "resources/numeric.h"

namespace vorn {

namespace {
constexpr double kPi = std::numbers::pi;

// Half the screen's diagonal: the distance from the centre to a corner.
double HalfDiagonal(int32_t w, int32_t h) { return std::hypot(w / 2.0, h / 2.0); }
}  // namespace

// ---- sectors ------------------------------------------------------------------------------

void TWipeSectorBase::SetParam(int index, int32_t value) {
  TWipeMask::SetParam(index, value);
  if (index == 0) start_ = value * kPi / 180.0;
}

void TWipeSectorBase::PrepareKind() {
  TWipeMask::PrepareKind();
  twoLevel_ = true;
  lastAngle_ = -1;
}

bool TWipeSectorBase::BuildMask() {
  double a = Turn() * Fraction();
  if (a == lastAngle_) return false;
  lastAngle_ = a;
  ClearMask();
  DrawSectors(a);
  return true;
}

void TWipeSectorBase::Sector(double from, double sweep) {
  // The radius reaches the corners, so a full sweep covers the screen.
  FillSector(mask_, W() / 2.0, H() / 2.0, HalfDiagonal(W(), H()) + 1, from, sweep, 255);
}

// A hand sweeping a full turn clockwise from the start angle (anticlockwise when reversed).
double TWipeClockhand::Turn() const { return 2 * kPi; }
void TWipeClockhand::DrawSectors(double a) { Sector(start_, reverse_ ? -a : a); }

// A fan opening both ways from the start angle to half a turn on each side.
double TWipeFan::Turn() const { return kPi; }
void TWipeFan::DrawSectors(double a) { Sector(start_ - a, 2 * a); }

// Two opposite fans, each opening a quarter turn to both sides of its centre line.
double TWipeWFan::Turn() const { return kPi / 2; }
void TWipeWFan::DrawSectors(double a) {
  Sector(start_ - a, 2 * a);
  Sector(start_ + kPi - a, 2 * a);
}

// ---- circle -------------------------------------------------------------------------------

void TWipeCircle::PrepareKind() {
  TWipeMask::PrepareKind();
  twoLevel_ = true;
  lastRadius_ = -1;
}

bool TWipeCircle::BuildMask() {
  double reach = HalfDiagonal(W(), H());
  int64_t r = RoundHalfEven(reach * (reverse_ ? RemainingFraction() : Fraction()));
  if (r == lastRadius_) return false;
  lastRadius_ = r;
  // Reversed, a black disc shrinks on white.
  uint8_t ground = reverse_ ? 255 : 0;
  FillMask(mask_.Bounds(), ground);
  FillDisc(mask_, W() / 2.0, H() / 2.0, static_cast<double>(r), static_cast<uint8_t>(255 - ground));
  return true;
}

// ---- blocks -------------------------------------------------------------------------------

int32_t TWipeBlockBase::BlockSide() const {
  // At least 10, but never larger than the shorter side: a screen smaller than 10 pixels
  // gets blocks of its own size rather than a range whose ends cross.
  int32_t side = std::max(params_[0], 10);
  side = std::min(side, std::min(W(), H()));
  return std::max(side, 1);
}

void TWipeBlockBase::PrepareKind() {
  TWipeMask::PrepareKind();
  twoLevel_ = true;
  blocks_.clear();
  if (W() > 0 && H() > 0) ListBlocks(BlockSide());
}

bool TWipeBlockBase::BuildMask() {
  int64_t count = static_cast<int64_t>(blocks_.size());
  if (count == 0) return Advance(0);
  // Forward: blocks 0..n; from the end: blocks n..count-1.
  int64_t n = FillsFromEnd() ? ScaleRemaining(count - 1) : Scale(count - 1);
  if (!Advance(n)) return false;
  ClearMask();
  int64_t first = FillsFromEnd() ? n : 0, last = FillsFromEnd() ? count - 1 : n;
  for (int64_t i = first; i <= last; ++i) FillMask(blocks_[static_cast<size_t>(i)], 255);
  return true;
}

void TWipeBlockCoil::ListBlocks(int32_t s) {
  // The area left to cover shrinks by one side after each edge: top (left to right), right
  // (downwards), bottom (right to left), left (upwards). Blocks at the inner end of an edge
  // may be cut short.
  int32_t l = 0, t = 0, r = W(), b = H();
  auto add = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) { blocks_.push_back({x0, y0, x1, y1}); };
  while (l < r && t < b) {
    for (int32_t x = l; x < r; x += std::min(s, r - x)) add(x, t, std::min(x + s, r), std::min(t + s, b));
    t = std::min(t + s, b);
    if (t >= b) break;
    for (int32_t y = t; y < b; y += std::min(s, b - y)) add(std::max(r - s, l), y, r, std::min(y + s, b));
    r = std::max(r - s, l);
    if (l >= r) break;
    for (int32_t x = r; x > l; x -= std::min(s, x - l)) add(std::max(x - s, l), std::max(b - s, t), x, b);
    b = std::max(b - s, t);
    if (t >= b) break;
    for (int32_t y = b; y > t; y -= std::min(s, y - t)) add(l, std::max(y - s, t), std::min(l + s, r), y);
    l = std::min(l + s, r);
  }
}

void TWipeBlockRandom::ListBlocks(int32_t s) {
  for (int32_t y = 0; y < H(); y += s)
    for (int32_t x = 0; x < W(); x += s)
      blocks_.push_back({x, y, std::min(x + s, W()), std::min(y + s, H())});
  // Fisher-Yates with the engine's generator.
  for (size_t i = blocks_.size(); i > 1; --i)
    std::swap(blocks_[i - 1], blocks_[Random().Below(static_cast<uint32_t>(i))]);
}

}  // namespace vorn
