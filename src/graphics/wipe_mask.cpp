// The mask step shared by the mask-driven transitions, and the ordered kinds: blinds,
// curtains, the three grids and the dither.
#include "graphics/wipe_mask.h"

#include <cmath>
#include <cstring>

#include "resources/numeric.h"
#include "resources/tp_random.h"

namespace vorn {

// ---- the mask step ----------------------------------------------------------------------

void TWipeMask::SetParam(int index, int32_t value) {
  if (index == 0) value = std::max(value, 2);
  if (index == 1) value = std::max(value, 1);
  TCustomWipe::SetParam(index, value);
}

void TWipeMask::PrepareKind() {
  mask_.SetSize(std::max(W(), 0), std::max(MaskHeight(), 0), 8);
  lastProgress_ = -1;
}

bool TWipeMask::Advance(int64_t progress) {
  if (progress == lastProgress_) return false;
  lastProgress_ = progress;
  return true;
}

void TWipeMask::ClearMask() {
  if (!mask_.IsEmpty()) std::memset(mask_.Surface().Bits(), 0, mask_.Surface().SizeInBytes());
}

void TWipeMask::FillMask(const TRect& rect, uint8_t value) {
  TRect r = Intersect(rect, mask_.Bounds());
  if (r.IsEmpty()) return;
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::memset(MaskRow(y) + r.left, value, static_cast<size_t>(r.Width()));
}

void TWipeMask::Render() {
  if (!BuildMask()) return;
  // The mask is read with the pictures' own coordinates, so one shorter than the screen is
  // laid out down its whole height first.
  const TDIBX* mask = &mask_;
  int32_t rows = mask_.Height();
  if (rows > 0 && rows < H()) {
    if (tiled_.Width() != W() || tiled_.Height() != H() || tiled_.BitCount() != 8)
      tiled_.SetSize(W(), H(), 8);
    size_t bytes = static_cast<size_t>(W());
    for (int32_t y = 0; y < H(); ++y)
      std::memcpy(tiled_.Surface().Row(y), mask_.Surface().Row(y % rows), bytes);
    mask = &tiled_;
  }
  target_.Draw(0, 0, false, false, false, from_.Bounds(), from_);
  target_.DrawMask(0, 0, *mask, false, false, to_.Bounds(), to_);
}

uint8_t SoftEdge(int64_t progress, int64_t order, int32_t softness) {
  if (progress < order) return 0;
  return static_cast<uint8_t>(std::min<int64_t>(255, (progress - order) * 255 / std::max(softness, 1)));
}

// ---- column and row orders: blinds and curtains ----------------------------------------

void TWipeOrderMask::SetParam(int index, int32_t value) { TCustomWipe::SetParam(index, std::max(value, 1)); }

bool TWipeOrderMask::BuildMask() {
  int64_t p = Progress();
  if (!Advance(p)) return false;
  twoLevel_ = params_[1] < 2;
  if (mask_.IsEmpty()) return true;
  if (!Vertical()) {
    order_.resize(static_cast<size_t>(W()));
    for (int32_t x = 0; x < W(); ++x) order_[static_cast<size_t>(x)] = SoftEdge(p, Order(x), params_[1]);
    for (int32_t y = 0; y < mask_.Height(); ++y) std::memcpy(MaskRow(y), order_.data(), order_.size());
  } else {
    for (int32_t y = 0; y < mask_.Height(); ++y)
      std::memset(MaskRow(y), SoftEdge(p, Order(y), params_[1]), static_cast<size_t>(W()));
  }
  return true;
}

// Slats of param 0 pixels; each opens over two steps of progress per pixel of its width.
int64_t TWipeBlindH::Progress() const { return Scale(int64_t{params_[1]} + 2 * int64_t{params_[0]} - 2); }

int64_t TWipeBlindH::Order(int32_t i) const {
  int64_t within = i % params_[0];
  return 2 * (reverse_ ? params_[0] - within - 1 : within);
}

// Blocks of param 0 columns open in a staircase: column x waits for block x div p0 plus its
// place x mod p0 in the block, 16 steps each.
int64_t TWipeCurtainH::Progress() const {
  int64_t p0 = params_[0];
  int64_t blocks = (int64_t{Length()} + p0 - 1) / p0;
  return Scale((blocks + p0 - 2) * 16 + params_[1]);
}

int64_t TWipeCurtainH::Order(int32_t i) const {
  int64_t x = reverse_ ? int64_t{Length()} - i - 1 : i;
  return (x / params_[0] + x % params_[0]) * 16;
}

// ---- grids --------------------------------------------------------------------------------

int32_t TWipeGridBase::Columns() const {
  return static_cast<int32_t>((int64_t{W()} + params_[0] - 1) / params_[0]);
}
int32_t TWipeGridBase::Rows() const {
  return static_cast<int32_t>((int64_t{H()} + params_[0] - 1) / params_[0]);
}

bool TWipeGridBase::BuildMask() {
  const int64_t cell = params_[0], soft = params_[1];
  int64_t p = Scale(soft + 4 * LastOrder() - 4);
  if (!Advance(p)) return false;
  twoLevel_ = soft < 2;
  ClearMask();
  // Only the cell rows the mask holds (GridH keeps one and repeats it).
  int32_t rows = static_cast<int32_t>(std::min<int64_t>(Rows(), (int64_t{mask_.Height()} + cell - 1) / cell));
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < Columns(); ++column) {
      int64_t d = p - 4 * CellOrder(column, row);
      if (d < 0) continue;
      int64_t side = std::min(cell, cell * d / soft);
      if (side <= 0) continue;
      int64_t inset = (cell - side) / 2;
      int64_t left = column * cell + inset, top = row * cell + inset;
      FillMask({static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + side),
                static_cast<int32_t>(top + side)},
               static_cast<uint8_t>(std::min<int64_t>(255, d * 255 / soft)));
    }
  return true;
}

// Distance from the top-left corner in cells (the bottom-right one when reversed).
int64_t TWipeGrid::CellOrder(int32_t column, int32_t row) const {
  int64_t c = reverse_ ? Columns() - 1 - column : column;
  int64_t r = reverse_ ? Rows() - 1 - row : row;
  return RoundHalfEven(std::sqrt(static_cast<long double>(r * r + c * c)));
}

// One more than the far corner's distance, as GridH and GridV count one more than their last
// column or row: the progress then ends with the far corner's square whole. (With the corner's
// own distance it would stop 4 steps short, its square never filled.)
int64_t TWipeGrid::LastOrder() const {
  int64_t c = Columns() - 1, r = Rows() - 1;
  return RoundHalfEven(std::sqrt(static_cast<long double>(r * r + c * c))) + 1;
}

int64_t TWipeGridH::CellOrder(int32_t column, int32_t) const {
  return reverse_ ? Columns() - 1 - column : column;
}
int64_t TWipeGridV::CellOrder(int32_t, int32_t row) const { return reverse_ ? Rows() - 1 - row : row; }

// ---- dither ---------------------------------------------------------------------------------

void TWipeDither::PrepareKind() {
  TWipeMask::PrepareKind();
  twoLevel_ = true;
  // The program's own generator with its documented increment: every run turns the cells
  // in the same order.
  TTpRandom random(12341);
  random.Reset(4096);
  for (uint32_t& cell : order_) cell = random.NextUnique();
}

bool TWipeDither::BuildMask() {
  int64_t n = Scale(4096);
  if (!Advance(n)) return false;
  std::array<uint8_t, 4096> tile{};
  for (int64_t i = 0; i < std::min<int64_t>(n, 4096); ++i) tile[order_[static_cast<size_t>(i)]] = 255;
  for (int32_t y = 0; y < mask_.Height(); ++y) {
    uint8_t* row = MaskRow(y);
    const uint8_t* pattern = tile.data() + (y & 63) * 64;
    for (int32_t x = 0; x < W(); x += 64)
      std::memcpy(row + x, pattern, static_cast<size_t>(std::min(64, W() - x)));
  }
  return true;
}

}  // namespace vorn
