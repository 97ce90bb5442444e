// Mask-driven transitions whose mask is a shape: the clock hand, the fans and the circle
// (sectors and discs around the screen's centre), and the two block orders.
#pragma once

#include <vector>

#include "graphics/wipe_mask.h"

namespace vorn {

// Kinds that sweep sectors from a start angle given in degrees as param 0.
class TWipeSectorBase : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;
  // Param 0 also sets the start angle: degrees clockwise from 12 o'clock, as given.
  void SetParam(int index, int32_t value) override;
  double StartAngle() const { return start_; }

 protected:
  void PrepareKind() override;
  bool BuildMask() override;
  // The sectors of the current angle a (0 at the start, growing to `turn` at the end).
  virtual void DrawSectors(double a) = 0;
  // How far the angle goes over the whole transition.
  virtual double Turn() const = 0;
  void Sector(double from, double sweep);

  double start_ = 0;
  double lastAngle_ = -1;
};

class TWipeClockhand : public TWipeSectorBase {
 public:
  using TWipeSectorBase::TWipeSectorBase;
  const char* ClassName() const override { return "TWipeClockhand"; }

 protected:
  void DrawSectors(double a) override;
  double Turn() const override;
};

class TWipeFan : public TWipeSectorBase {
 public:
  using TWipeSectorBase::TWipeSectorBase;
  const char* ClassName() const override { return "TWipeFan"; }

 protected:
  void DrawSectors(double a) override;
  double Turn() const override;
};

class TWipeWFan : public TWipeSectorBase {
 public:
  using TWipeSectorBase::TWipeSectorBase;
  const char* ClassName() const override { return "TWipeWFan"; }

 protected:
  void DrawSectors(double a) override;
  double Turn() const override;
};

// A disc growing from the centre to the corners (shrinking over `to` when reversed).
class TWipeCircle : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;
  const char* ClassName() const override { return "TWipeCircle"; }

 protected:
  void PrepareKind() override;
  bool BuildMask() override;

 private:
  int64_t lastRadius_ = -1;
};

// Square blocks of side param 0 (10 or more, at most the screen's shorter side) turn one
// after another in the order Prepare lists them.
class TWipeBlockBase : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;
  int32_t BlockSide() const;
  const std::vector<TRect>& Blocks() const { return blocks_; }

 protected:
  void PrepareKind() override;
  bool BuildMask() override;
  virtual void ListBlocks(int32_t side) = 0;
  // Reversed, the list is filled from its end backwards.
  virtual bool FillsFromEnd() const { return false; }

  std::vector<TRect> blocks_;
};

// Blocks along a clockwise spiral from the top-left corner inwards (reversed: from the inner
// end outwards).
class TWipeBlockCoil : public TWipeBlockBase {
 public:
  using TWipeBlockBase::TWipeBlockBase;
  const char* ClassName() const override { return "TWipeBlockCoil"; }

 protected:
  void ListBlocks(int32_t side) override;
  bool FillsFromEnd() const override { return reverse_; }
};

// The blocks of the grid in the order of the system random generator.
class TWipeBlockRandom : public TWipeBlockBase {
 public:
  using TWipeBlockBase::TWipeBlockBase;
  const char* ClassName() const override { return "TWipeBlockRandom"; }

 protected:
  void ListBlocks(int32_t side) override;
};

}  // namespace vorn
