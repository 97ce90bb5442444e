// Transitions that break pictures up: the mosaic, the ripple, the twisting slats and the
// crack whose tiles fall away.
#pragma once

#include <vector>

#include "graphics/wipe.h"

namespace vorn {

// Pixelation out of `from` and into `to`, through a cross-fade at its coarsest.
class TWipeMosaic : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeMosaic"; }

 protected:
  void Render() override;

 private:
  TDIBX work_, over_;
};

// Rings spread from the centre; inside them `to` shows, displaced outwards by a saw-tooth wave
// of param 0 pixels.
class TWipeRipple : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeRipple"; }
  void SetParam(int index, int32_t value) override;
  const std::vector<int32_t>& Profile() const { return profile_; }

 protected:
  void PrepareKind() override;
  void Render() override;

 private:
  void BuildProfile();

  // Per pixel of the bottom-right quadrant (the other three mirror it): distance from the
  // centre and direction (cos, sin) x 65536.
  int32_t quadW_ = 0, quadH_ = 0;
  std::vector<int32_t> distance_, cos_, sin_;
  std::vector<int32_t> profile_;
};

// Rows (columns for the vertical kind) turn over like slats, one after another from the top
// (left), showing `from` on the front and `to` on the back.
class TWipeTwist : public TCustomWipe {
 public:
  TWipeTwist(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from, bool columns)
      : TCustomWipe(target, to, from), columns_(columns) {}
  const char* ClassName() const override { return columns_ ? "TWipeTwistV" : "TWipeTwistH"; }

 protected:
  void Render() override;

 private:
  bool columns_;
};

// One tile of the crack: its home in tiles, when it starts falling and how far it drifts
// sideways (percent of its fall time).
struct TWipeCrackDraw {
  int32_t column = 0, row = 0;
  int64_t start = 0;
  int32_t drift = 0;
};

// `from` breaks into tiles of param 0 pixels (16 or more) that jump and fall away one after
// another, param 1 time units apart, in a random order; `to` lies underneath.
class TWipeCrack : public TCustomWipe {
 public:
  TWipeCrack(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from);
  const char* ClassName() const override { return "TWipeCrack"; }
  void SetParam(int index, int32_t value) override;
  const std::vector<TWipeCrackDraw>& Tiles() const { return tiles_; }
  // Time units a tile takes to fall out of the screen.
  int64_t FallTime() const { return fall_; }
  int32_t TileSide() const { return std::max(params_[0], 16); }

 protected:
  // Lays the tiles out again when the screen's size no longer matches them.
  void PrepareKind() override;
  void Render() override;

 private:
  int64_t TileCount() const;
  void ComputeFallTime();
  void BuildTiles();
  void SetStartTimes();

  std::vector<TWipeCrackDraw> tiles_;
  int64_t fall_ = 0;
  int64_t lastStart_ = 0;
};

}  // namespace vorn
