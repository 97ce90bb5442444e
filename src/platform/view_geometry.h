// Where the game screen goes in a window or on a monitor: scaled into the area below the
// toolbar with its aspect kept and the rest black (letterboxed), or at the largest whole
// multiple that fits (sharp integer scaling); and a pointer position mapped back to game
// pixels through the same placement. Everything in drawable pixels; the backends turn
// window points into pixels first (high-DPI screens have more pixels than points).
#pragma once

namespace vorn {

struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ViewRect&) const = default;
};

// The game screen (gameW x gameH) placed in the area. Integer scaling falls back to the
// aspect-kept fit when not even one whole multiple fits. Never smaller than 1 x 1.
ViewRect PlaceGameScreen(int areaX, int areaY, int areaW, int areaH, int gameW, int gameH, bool integerScale);

// The game pixel under the drawable point (px, py): the pixel whose scaled square holds the
// point, also outside the screen (negative or beyond its size) in the black bars.
void ViewToGame(const ViewRect& view, int gameW, int gameH, double px, double py, int& gx, int& gy);
// The drawable point at the centre of game pixel (gx, gy).
void GameToView(const ViewRect& view, int gameW, int gameH, int gx, int gy, double& px, double& py);

}  // namespace vorn
