// Transitions that move and stretch whole pictures: scrolls, the rolling blinds (sudare),
// the rubber bands, shrinking and growing with a turn, and the zoom through a point. The
// horizontal and vertical kinds share one class with an orientation.
#pragma once

#include "graphics/wipe.h"

namespace vorn {

// A transition that works along columns (horizontal kinds) or rows (vertical kinds).
class TWipeAxis : public TCustomWipe {
 public:
  TWipeAxis(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from, bool vertical)
      : TCustomWipe(target, to, from), vertical_(vertical) {}

 protected:
  // Columns (rows) of the screen along the axis.
  int32_t Length() const { return vertical_ ? H() : W(); }
  // The band of columns (rows) a0..a1 - 1 across the whole screen.
  TRect Band(int64_t a0, int64_t a1) const;
  // Draws a band of a picture in place.
  void DrawInPlace(const TCustomDIBX& picture, int64_t a0, int64_t a1);
  // Stretches the band s0..s1 - 1 of a picture over the band d0..d1 - 1.
  void StretchBand(const TCustomDIBX& picture, int64_t s0, int64_t s1, int64_t d0, int64_t d1);

  bool vertical_;
};

// `to` pushes `from` out.
class TWipeScroll : public TWipeAxis {
 public:
  using TWipeAxis::TWipeAxis;
  const char* ClassName() const override { return vertical_ ? "TWipeScrollV" : "TWipeScrollH"; }

 protected:
  void Render() override;
};

// One column (row) of the picture is smeared over the part it has rolled across; `from` is
// rolled up to the far edge, then `to` is unrolled back.
class TWipeSudare : public TWipeAxis {
 public:
  using TWipeAxis::TWipeAxis;
  const char* ClassName() const override { return vertical_ ? "TWipeSudareV" : "TWipeSudareH"; }

 protected:
  void Render() override;
  // The width of the strip stretched over the rolled part (one column for the sudare).
  virtual int64_t StripWidth(int64_t p) const;
  // Where the strip starts in the normal direction.
  virtual int64_t StripStart(int64_t p, int64_t strip) const;
};

// As the sudare, with a strip that widens away from the middle of the time.
class TWipeRubber : public TWipeSudare {
 public:
  using TWipeSudare::TWipeSudare;
  const char* ClassName() const override { return vertical_ ? "TWipeRubberV" : "TWipeRubberH"; }

 protected:
  int64_t StripWidth(int64_t p) const override;
  int64_t StripStart(int64_t p, int64_t strip) const override;
};

// `from` shrinks to the centre over `to` while turning param 0 angle units and fading.
class TWipeSmall : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeSmall"; }

 protected:
  void Render() override;
};

// `to` grows from the centre over `from`, turning the other way back to upright.
class TWipeBig : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeBig"; }

 protected:
  void Render() override;
};

// Zooms into `from` at the point (param 0, param 1), then out of `to` from the same point.
class TWipeZoomin : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeZoomin"; }

 protected:
  void Render() override;
};

// DrawRotate of a whole picture about its centre at the target's centre, zoom and opacity s.
void DrawTurned(TCustomDIBX& target, const TCustomDIBX& picture, int64_t s, int64_t angle);

}  // namespace vorn
