// The placement of the game screen and the pointer mapping.
#include "platform/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorn {

ViewRect PlaceGameScreen(int areaX, int areaY, int areaW, int areaH, int gameW, int gameH, bool integerScale) {
  areaW = std::max(areaW, 1);
  areaH = std::max(areaH, 1);
  gameW = std::max(gameW, 1);
  gameH = std::max(gameH, 1);
  int w = 0, h = 0;
  // whole is the largest multiple that fits on both axes: a 1920x1040 area and a 640x480 game give
  // min(3, 2) = 2, so integer scaling makes 1280x960.
  const int whole = std::min(areaW / gameW, areaH / gameH);
  if (integerScale && whole >= 1) {
    w = gameW * whole;
    h = gameH * whole;
  } else {
    w = areaW;
    // Fit the width first, in 64 bits so areaW * gameH cannot overflow. If the height then
    // overflows the area, fit the height instead: 1920x1040 for 640x480 gives h = 1440 > 1040, so
    // w = 1040 * 640 / 480 = 1386.
    h = static_cast<int>(static_cast<int64_t>(areaW) * gameH / gameW);
    if (h > areaH) {
      h = areaH;
      w = static_cast<int>(static_cast<int64_t>(areaH) * gameW / gameH);
    }
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  // Centred in the area; an odd margin leaves its extra pixel on the right or bottom because the
  // halving rounds down.
  return {areaX + (areaW - w) / 2, areaY + (areaH - h) / 2, w, h};
}

void ViewToGame(const ViewRect& view, int gameW, int gameH, double px, double py, int& gx, int& gy) {
  // floor, not truncation, so a point just left of or above the screen maps to -1 rather than to
  // pixel 0.
  gx = static_cast<int>(std::floor((px - view.x) * gameW / std::max(view.w, 1)));
  gy = static_cast<int>(std::floor((py - view.y) * gameH / std::max(view.h, 1)));
}

void GameToView(const ViewRect& view, int gameW, int gameH, int gx, int gy, double& px, double& py) {
  px = view.x + (gx + 0.5) * view.w / std::max(gameW, 1);
  py = view.y + (gy + 0.5) * view.h / std::max(gameH, 1);
}

}  // namespace vorn
