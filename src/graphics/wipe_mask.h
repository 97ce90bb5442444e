// The mask-driven transitions. TWipeMask keeps an 8-bit mask as wide as the target and
// MaskHeight rows high, repeated down the screen: 0 shows `from`, 255 shows `to`, values
// between blend ((to x m + from x (255 - m)) shr 8). A kind only says how its mask grows
// (BuildMask); the frame is redrawn only when the mask changed. This file holds the base and
// the ordered kinds: blinds, curtains, grids and the dither.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "graphics/wipe.h"

namespace vorn {

class TWipeMask : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

  // Parameter 0 is kept at 2 or more, parameter 1 at 1 or more.
  void SetParam(int index, int32_t value) override;
  // Rows of the mask before it repeats (default: the target's height).
  virtual int32_t MaskHeight() const { return H(); }
  const TDIBX& Mask() const { return mask_; }
  // The mask holds only 0 and 255.
  bool TwoLevel() const { return twoLevel_; }

 protected:
  // Allocates the mask (target width x MaskHeight, all 0) and forgets the last progress.
  void PrepareKind() override;
  void Render() override;
  // Brings the mask to the elapsed time; true when it changed.
  virtual bool BuildMask() = 0;

  // True, and remembered, when progress differs from the value the mask was last built for.
  bool Advance(int64_t progress);
  uint8_t* MaskRow(int32_t y) { return mask_.Surface().Row(y); }
  void ClearMask();
  // Fills a rectangle of the mask (clipped to it) with one value.
  void FillMask(const TRect& rect, uint8_t value);

  TDIBX mask_;
  int64_t lastProgress_ = -1;
  bool twoLevel_ = false;

 private:
  // The mask repeated down the target's height, when MaskHeight is smaller than it.
  TDIBX tiled_;
};

// The soft edge of the blind, curtain and grid kinds: 0 before the order value e is reached,
// then a ramp of param 1 steps up to 255.
uint8_t SoftEdge(int64_t progress, int64_t order, int32_t softness);

// Kinds whose mask value depends on the column (or the row) alone.
class TWipeOrderMask : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;
  // Both parameters are kept at 1 or more.
  void SetParam(int index, int32_t value) override;

 protected:
  bool BuildMask() override;
  // Columns (rows when vertical) in order; the progress now and the order value of one.
  virtual bool Vertical() const = 0;
  virtual int64_t Progress() const = 0;
  virtual int64_t Order(int32_t i) const = 0;

 private:
  // The value of every column (every mask row when vertical).
  std::vector<uint8_t> order_;
};

class TWipeBlindH : public TWipeOrderMask {
 public:
  using TWipeOrderMask::TWipeOrderMask;
  const char* ClassName() const override { return "TWipeBlindH"; }
  int32_t MaskHeight() const override { return 1; }

 protected:
  bool Vertical() const override { return false; }
  int64_t Progress() const override;
  int64_t Order(int32_t i) const override;
};

class TWipeBlindV : public TWipeBlindH {
 public:
  using TWipeBlindH::TWipeBlindH;
  const char* ClassName() const override { return "TWipeBlindV"; }
  // One slat period; rows past the screen's height would never show, so a wider slat keeps
  // only the screen's height.
  int32_t MaskHeight() const override { return std::max(std::min(params_[0], H()), 2); }

 protected:
  bool Vertical() const override { return true; }
};

class TWipeCurtainH : public TWipeOrderMask {
 public:
  using TWipeOrderMask::TWipeOrderMask;
  const char* ClassName() const override { return "TWipeCurtainH"; }
  int32_t MaskHeight() const override { return 1; }

 protected:
  bool Vertical() const override { return false; }
  int64_t Progress() const override;
  int64_t Order(int32_t i) const override;
  int32_t Length() const { return Vertical() ? H() : W(); }
};

class TWipeCurtainV : public TWipeCurtainH {
 public:
  using TWipeCurtainH::TWipeCurtainH;
  const char* ClassName() const override { return "TWipeCurtainV"; }
  int32_t MaskHeight() const override { return H(); }

 protected:
  bool Vertical() const override { return true; }
};

// Squares growing in cells of param 0 pixels, in an order of the cells.
class TWipeGridBase : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;

 protected:
  bool BuildMask() override;
  int32_t Columns() const;
  int32_t Rows() const;
  // The order value k of a cell and the largest k.
  virtual int64_t CellOrder(int32_t column, int32_t row) const = 0;
  virtual int64_t LastOrder() const = 0;
};

class TWipeGrid : public TWipeGridBase {
 public:
  using TWipeGridBase::TWipeGridBase;
  const char* ClassName() const override { return "TWipeGrid"; }

 protected:
  int64_t CellOrder(int32_t column, int32_t row) const override;
  int64_t LastOrder() const override;
};

class TWipeGridH : public TWipeGridBase {
 public:
  using TWipeGridBase::TWipeGridBase;
  const char* ClassName() const override { return "TWipeGridH"; }
  int32_t MaskHeight() const override { return std::min(std::max(params_[0], 2), H()); }

 protected:
  int64_t CellOrder(int32_t column, int32_t row) const override;
  int64_t LastOrder() const override { return Columns(); }
};

class TWipeGridV : public TWipeGridBase {
 public:
  using TWipeGridBase::TWipeGridBase;
  const char* ClassName() const override { return "TWipeGridV"; }

 protected:
  int64_t CellOrder(int32_t column, int32_t row) const override;
  int64_t LastOrder() const override { return Rows(); }
};

// Pixels of a 64 x 64 tile turn in a fixed pseudo-random order.
class TWipeDither : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;
  const char* ClassName() const override { return "TWipeDither"; }
  int32_t MaskHeight() const override { return 64; }

 protected:
  void PrepareKind() override;
  bool BuildMask() override;

 private:
  // Cells of the tile (row x 64 + column) in the order they turn.
  std::array<uint32_t, 4096> order_{};
};

}  // namespace vorn
