// Scenes for transition tests and benchmarks: a target and two pictures of one size and
// depth filled with patterns that differ at every pixel, mirrors of surfaces, comparisons,
// and a rule-picture source that hands out pictures made in the test.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "graphics/wipe.h"

namespace vorn::testing {

// A surface of the given size and depth; pixel (x, y) = raw(x, y) masked to the format.
TDIBX PatternSurface(int w, int h, int bits, const std::function<uint32_t(int, int)>& raw);
// Distinct patterns for `from` and `to` (no pixel of one equals the other's at the same place).
uint32_t FromPattern(int x, int y);
uint32_t ToPattern(int x, int y);

struct WipeScene {
  WipeScene(int w, int h, int bits);
  TDIBX target, from, to;
};

// A copy of a surface's pixels.
TDIBX CopyOf(const TDIBX& s);

enum class Mirror { kHorizontal, kVertical, kBoth };
TDIBX Mirrored(const TDIBX& s, Mirror how);

// Coordinates of the first differing pixel ("" when equal, "size" when sizes differ).
std::string FirstDifference(const TCustomDIBX& a, const TCustomDIBX& b);

// Rule pictures by name; a copy is handed out each time.
class TestRulePictures final : public RulePictureSource {
 public:
  void Add(const std::string& name, const TDIBSurface& picture);
  std::unique_ptr<TDIBSurface> LoadRulePicture(const std::string& name) override;
  int loads = 0;

 private:
  std::map<std::string, std::unique_ptr<TDIBSurface>> pictures_;
};

// An 8-bit grey picture (identity grey palette) with value(x, y) at each pixel.
TDIBSurface GreyPicture(int w, int h, const std::function<uint8_t(int, int)>& value);

}  // namespace vorn::testing
