// Placing the game screen in a window or on a monitor, and mapping the pointer back: 1:1,
// letterboxed, pillarboxed, sharp whole multiples, high-DPI pixels, windows smaller than
// the game.
#include <gtest/gtest.h>

#include "platform/view_geometry.h"

namespace vorn {
namespace {

TEST(ViewGeometry, Placement) {
  const struct {
    const char* what;
    int areaX, areaY, areaW, areaH, gameW, gameH;
    bool integer;
    ViewRect want;
  } cases[] = {
      {"the window at the game's size", 0, 22, 640, 480, 640, 480, false, {0, 22, 640, 480}},
      {"the same with whole multiples", 0, 22, 640, 480, 640, 480, true, {0, 22, 640, 480}},
      {"a wide monitor: bars left and right", 0, 0, 1920, 1080, 640, 480, false, {240, 0, 1440, 1080}},
      {"a wide monitor, whole multiples: 2x, centred", 0, 0, 1920, 1080, 640, 480, true, {320, 60, 1280, 960}},
      {"a tall window: bars above and below", 0, 22, 800, 1000, 800, 600, false, {0, 222, 800, 600}},
      {"high-DPI pixels: exactly twice", 0, 44, 1280, 960, 640, 480, true, {0, 44, 1280, 960}},
      {"an area smaller than the game shrinks even with whole multiples", 0, 0, 320, 300, 640, 480, true,
       {0, 30, 320, 240}},
      {"odd sizes round down and centre", 0, 0, 1001, 767, 640, 480, false, {0, 8, 1001, 750}},
      {"an empty area still gives a pixel", 0, 0, 0, 0, 640, 480, false, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ViewRect v = PlaceGameScreen(c.areaX, c.areaY, c.areaW, c.areaH, c.gameW, c.gameH, c.integer);
    EXPECT_EQ(v, c.want) << v.x << "," << v.y << " " << v.w << "x" << v.h;
  }
}

TEST(ViewGeometry, PointerMapsBackToGamePixels) {
  const struct {
    ViewRect view;
    double px, py;
    int gx, gy;
  } cases[] = {
      {{0, 22, 640, 480}, 0, 22, 0, 0},             // 1:1 below the dock
      {{0, 22, 640, 480}, 639.9, 501.9, 639, 479},
      {{0, 22, 640, 480}, 10, 10, 10, -12},         // on the dock: above the screen
      {{240, 0, 1440, 1080}, 240, 0, 0, 0},         // scaled 2.25x
      {{240, 0, 1440, 1080}, 1679, 1079, 639, 479},
      {{240, 0, 1440, 1080}, 100, 540, -63, 240},   // in the bar left of the screen
      {{320, 60, 1280, 960}, 321.9, 61.9, 0, 0},    // 2x: both pixels of game pixel 0
      {{320, 60, 1280, 960}, 322, 62, 1, 1},
  };
  for (const auto& c : cases) {
    int gx, gy;
    ViewToGame(c.view, 640, 480, c.px, c.py, gx, gy);
    EXPECT_EQ(gx, c.gx) << c.px;
    EXPECT_EQ(gy, c.gy) << c.py;
  }
  // Every game pixel's centre maps back to that pixel at any placement.
  for (const ViewRect& v : {ViewRect{240, 0, 1440, 1080}, ViewRect{7, 3, 1001, 750}, ViewRect{0, 0, 320, 240}}) {
    for (int gy = 0; gy < 480; gy += 37)
      for (int gx = 0; gx < 640; gx += 41) {
        double px, py;
        GameToView(v, 640, 480, gx, gy, px, py);
        int bx, by;
        ViewToGame(v, 640, 480, px, py, bx, by);
        ASSERT_EQ(bx, gx);
        ASSERT_EQ(by, gy);
      }
  }
}

}  // namespace
}  // namespace vorn
