// The screen manager over a display whose modes, desktop and mode switches a test decides:
// the mode list and the best-mode rule, the frame depth in the window and in each mode,
// fallbacks to the window, and what each Present hands to the display.
#include <gtest/gtest.h>

#include "graphics/screen_manager.h"

namespace vorn {
namespace {

// A Display whose desktop, mode list and mode-switch success the test sets directly, and which
// records what each PresentFrame hands it so the tests can check rectangles, depth and pixels
// afterwards.
class FakeDisplay final : public Display {
 public:
  // The default desktop is 1280 x 1024 at 24 bits, 60 Hz and not 5-5-5. The later tests that keep
  // it expect a 32-bit frame from it.
  DisplayMode desktop{1280, 1024, 24, 60, false};
  std::vector<DisplayMode> modes;
  bool modeSwitchWorks = true;
  bool full = false;
  // Initialised from `desktop`, which is declared above it, so a test that changes `desktop` after
  // construction leaves `current` at the old value until SetFullScreen runs.
  DisplayMode current = desktop;
  std::vector<std::vector<TRect>> presents;  // the rectangles of every PresentFrame
  int presentedBits = 0;
  FrameBuffer shown;

  void Open(const std::string&, int, int) override {}
  void ApplyLayout(const WindowLayout&) override {}
  void Show() override {}
  void SetCaption(const std::string&) override {}
  void PresentFrame(const FrameView& frame, std::span<const TRect> rects) override {
    presents.emplace_back(rects.begin(), rects.end());
    presentedBits = frame.bitCount;
    // Only the listed rectangles are copied into `shown`. Pixels outside them keep what earlier
    // presents left, so Presented() shows only what actually reached the display.
    if (shown.Width() != frame.width || shown.Height() != frame.height) shown.Resize(frame.width, frame.height);
    for (const TRect& r : rects) shown.CopyFrom(frame, r.left, r.top, r.Width(), r.Height());
  }
  const FrameBuffer& Presented() const override { return shown; }
  void PumpEvents(uint32_t, InputSink&) override {}
  // Always succeeds, and either way puts the current mode back to the desktop's.
  bool SetFullScreen(bool f) override {
    full = f;
    current = desktop;
    return true;
  }
  bool IsFullScreen() const override { return full; }
  void WorkArea(int& x, int& y, int& w, int& h) const override { x = y = 0, w = desktop.width, h = desktop.height; }
  DisplayMode DesktopMode() const override { return desktop; }
  std::vector<DisplayMode> ListModes(int, int) const override { return modes; }
  // With `modeSwitchWorks` false this fails without touching `full` or `current`, which lets the
  // fallback test see that the display stayed windowed.
  bool EnterMode(const DisplayMode& mode) override {
    if (!modeSwitchWorks) return false;
    full = true;
    current = mode;
    return true;
  }
  DisplayMode CurrentMode() const override { return current; }
};

DisplayMode Mode(int w, int h, int bits, int refresh = 60, bool f555 = false) { return {w, h, bits, refresh, f555}; }

// Kept modes are at least 640 x 480 and 16 bits or more, in list order: 8 bits, width 639 and
// height 479 are dropped, and a 5-5-5 mode stays.
TEST(ScreenManagerModes, UsableModesAreLargeEnoughAndSixteenBitsOrMore) {
  const std::vector<DisplayMode> all = {Mode(640, 480, 8), Mode(640, 480, 16), Mode(639, 480, 32),
                                        Mode(800, 479, 32), Mode(800, 600, 32), Mode(1024, 768, 16, 60, true)};
  EXPECT_EQ(UsableModes(all, 640, 480),
            (std::vector<DisplayMode>{Mode(640, 480, 16), Mode(800, 600, 32), Mode(1024, 768, 16, 60, true)}));
}

TEST(ScreenManagerModes, BestModeRule) {
  const struct {
    const char* what;
    std::vector<DisplayMode> modes;
    int desktopBits;
    int best;
  } cases[] = {
      {"none", {}, 32, -1},
      {"the first when none has the requested size", {Mode(1024, 768, 32), Mode(800, 600, 32)}, 32, 0},
      {"the requested size replaces another size", {Mode(1024, 768, 32), Mode(640, 480, 16)}, 32, 1},
      {"the first of the requested size stays against a later one of another depth",
       {Mode(640, 480, 32), Mode(640, 480, 16)}, 32, 0},
      {"the desktop's depth wins among the requested size", {Mode(640, 480, 16), Mode(640, 480, 32)}, 32, 1},
      {"a lower refresh at the desktop's depth wins", {Mode(640, 480, 32, 85), Mode(640, 480, 32, 60)}, 32, 1},
      {"a higher refresh does not", {Mode(640, 480, 32, 60), Mode(640, 480, 32, 85)}, 32, 0},
      {"a lower refresh at another depth does not", {Mode(640, 480, 16, 85), Mode(640, 480, 16, 60)}, 32, 0},
      {"later modes of another size never replace", {Mode(640, 480, 16), Mode(800, 600, 32)}, 32, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty list gives -1. Otherwise the result is an index into the list passed in.
    EXPECT_EQ(ChooseBestMode(c.modes, 640, 480, c.desktopBits), c.best);
  }
}

TEST(ScreenManagerModes, FrameDepthFollowsTheDisplay) {
  // In the window, 8 bits gives 16, but in a mode it gives 15. A 16-bit 5-5-5 display gives 15 and
  // 24 bits gives 32 in both cases.
  EXPECT_EQ(FrameBitsForWindow(Mode(1, 1, 16, 0, true)), 15);
  EXPECT_EQ(FrameBitsForWindow(Mode(1, 1, 16)), 16);
  EXPECT_EQ(FrameBitsForWindow(Mode(1, 1, 24)), 32);
  EXPECT_EQ(FrameBitsForWindow(Mode(1, 1, 32)), 32);
  EXPECT_EQ(FrameBitsForWindow(Mode(1, 1, 8)), 16);
  EXPECT_EQ(FrameBitsForMode(Mode(1, 1, 8)), 15);
  EXPECT_EQ(FrameBitsForMode(Mode(1, 1, 16, 0, true)), 15);
  EXPECT_EQ(FrameBitsForMode(Mode(1, 1, 16)), 16);
  EXPECT_EQ(FrameBitsForMode(Mode(1, 1, 24)), 32);
  EXPECT_EQ(FrameBitsForMode(Mode(1, 1, 32)), 32);
}

TEST(ScreenManager, StartsInTheWindowAtTheDesktopsDepth) {
  FakeDisplay display;
  display.desktop = Mode(1280, 1024, 16, 60, true);
  display.modes = {Mode(1280, 1024, 32), Mode(640, 480, 16), Mode(640, 480, 32, 60)};
  // The last two arguments set the frame in height-then-width order (400 high, 600 wide). The
  // first two give the 640 x 480 size the best mode is sought at.
  TScreenManager sm(display, 480, 640, 400, 600);
  EXPECT_EQ(sm.ModeIndex(), TScreenManager::kWindow);
  EXPECT_FALSE(sm.IsFullScreen());
  // The desktop is 16 bits with the 5-5-5 flag, so the window frame is 15 bits.
  EXPECT_EQ(sm.FrameBitCount(), 15);
  EXPECT_EQ(sm.FrameSurface().BitCount(), 15);
  EXPECT_EQ(sm.FrameSurface().Width(), 600);
  EXPECT_EQ(sm.FrameSurface().Height(), 400);
  EXPECT_EQ(sm.ModeCount(), 3);
  // Index 0 is another size. Index 1 is 640 x 480 and replaces it. Index 2 is 32 bits, which is
  // not the desktop's 16, so it does not.
  EXPECT_EQ(sm.BestModeIndex(), 1);  // 640 x 480; the desktop's 16 bits
  EXPECT_TRUE(sm.IsSoftware());
}

TEST(ScreenManager, FullScreenInAModeAndBack) {
  FakeDisplay display;
  display.modes = {Mode(1280, 1024, 32), Mode(640, 480, 24), Mode(640, 480, 16)};
  TScreenManager sm(display, 480, 640, 480, 640);
  sm.Release();
  // The default desktop is 24 bits. Index 1 (640 x 480 x 24) is the first of the requested size,
  // and the 16-bit index 2 does not replace it.
  sm.SetMode(sm.BestModeIndex());
  EXPECT_EQ(sm.ModeIndex(), 1);
  EXPECT_TRUE(display.full);
  EXPECT_EQ(sm.FrameBitCount(), 32);  // a 24-bit mode gives a 32-bit frame
  sm.SetMode(2);
  EXPECT_EQ(sm.FrameBitCount(), 16);
  sm.Release();
  // After Release there is no mode and no frame until SetMode is called again.
  EXPECT_EQ(sm.ModeIndex(), TScreenManager::kNotSetUp);
  EXPECT_TRUE(sm.FrameSurface().IsEmpty());
  sm.SetMode(TScreenManager::kWindow);
  EXPECT_FALSE(display.full);
  // Back in the window, the 24-bit desktop gives a 32-bit frame again.
  EXPECT_EQ(sm.FrameBitCount(), 32);
}

TEST(ScreenManager, ModesThatCannotBeUsedGiveTheWindow) {
  FakeDisplay display;
  TScreenManager none(display, 480, 640, 480, 640);
  EXPECT_EQ(none.BestModeIndex(), -1);
  none.SetMode(0);  // no list: asking for full screen keeps the window
  EXPECT_EQ(none.ModeIndex(), TScreenManager::kWindow);
  EXPECT_FALSE(display.full);

  display.modes = {Mode(640, 480, 32)};
  TScreenManager sm(display, 480, 640, 480, 640);
  // Every index outside the one-entry list falls back to the window and still builds a frame.
  for (int index : {1, 7, -2, -100}) {
    sm.Release();
    sm.SetMode(index);
    EXPECT_EQ(sm.ModeIndex(), TScreenManager::kWindow) << index;
    EXPECT_FALSE(sm.FrameSurface().IsEmpty());
  }
  // With the mode switch failing, SetMode(0) ends in the window at the desktop's depth.
  display.modeSwitchWorks = false;
  sm.Release();
  sm.SetMode(0);
  EXPECT_EQ(sm.ModeIndex(), TScreenManager::kWindow);
  EXPECT_FALSE(display.full);
  EXPECT_EQ(sm.FrameBitCount(), 32);
}

TEST(ScreenManager, PresentShowsTheDirtyRectanglesAndCounts) {
  FakeDisplay display;
  // The frame is 200 wide and 100 high, so a whole-frame present is {0, 0, 200, 100}.
  TScreenManager sm(display, 480, 640, 100, 200);
  TDIBX& frame = sm.FrameSurface();
  frame.FillRect({10, 10, 20, 20}, 0x00FF00);
  // A frame made anew is shown whole once.
  sm.Present({});
  ASSERT_EQ(display.presents.size(), 1u);
  EXPECT_EQ(display.presents[0], (std::vector<TRect>{{0, 0, 200, 100}}));
  EXPECT_EQ(display.Presented().Pixel(15, 15), 0x00FF00u);
  EXPECT_EQ(sm.PresentCount(), 1u);
  // Nothing dirty: nothing shown, nothing counted.
  sm.Present({});
  EXPECT_EQ(display.presents.size(), 1u);
  EXPECT_EQ(sm.PresentCount(), 1u);
  // Rectangles clipped to the frame; empty ones left out.
  const TRect dirty[] = {{190, 90, 260, 130}, {5, 5, 5, 50}, {1, 2, 3, 4}};
  // {190, 90, 260, 130} is clipped to {190, 90, 200, 100}. {5, 5, 5, 50} has zero width and is
  // dropped.
  sm.Present(dirty);
  ASSERT_EQ(display.presents.size(), 2u);
  EXPECT_EQ(display.presents[1], (std::vector<TRect>{{190, 90, 200, 100}, {1, 2, 3, 4}}));
  EXPECT_EQ(sm.PresentCount(), 2u);
  // The whole screen when asked, and on every present at a zoom that is no whole multiple.
  sm.Present(dirty, true);
  EXPECT_EQ(display.presents.back(), (std::vector<TRect>{{0, 0, 200, 100}}));
  for (int i = 0; i < 2; ++i) {
    // A zoom of 150 is not a whole multiple, so even an empty dirty list presents the whole frame.
    sm.Present({}, false, 150);
    EXPECT_EQ(display.presents.back(), (std::vector<TRect>{{0, 0, 200, 100}}));
  }
  // At zoom 200 only the two surviving dirty rectangles go out.
  sm.Present(dirty, false, 200);
  EXPECT_EQ(display.presents.back().size(), 2u);
  // The count is six because each of these presents reached the display: the first, the dirty one,
  // the forced one, two at zoom 150, and one at zoom 200.
  EXPECT_EQ(sm.PresentCount(), 6u);
  // Without a frame nothing happens.
  sm.Release();
  sm.Present(dirty, true);
  // Without a frame, even a forced present is skipped and not counted.
  EXPECT_EQ(sm.PresentCount(), 6u);
}

TEST(ScreenManager, FifteenAndSixteenBitFramesReachTheDisplayAsTheirColours) {
  for (bool f555 : {true, false}) {
    FakeDisplay display;
    display.desktop = Mode(1024, 768, 16, 60, f555);
    TScreenManager sm(display, 480, 640, 2, 2);
    TDIBX& frame = sm.FrameSurface();
    frame.SetPixel(0, 0, f555 ? 0x7FFF : 0xFFFF);
    frame.SetPixel(1, 0, f555 ? (0x10 << 10) | (0x08 << 5) | 0x01 : (0x10 << 11) | (0x08 << 5) | 0x01);
    sm.Present({});
    EXPECT_EQ(display.presentedBits, f555 ? 15 : 16);
    // Channels widen by a shift with no low-bit fill. In 5-5-5 white, 31 << 3 gives 0xF8 for each
    // channel. In 5-6-5, green 63 << 2 gives 0xFC.
    EXPECT_EQ(display.Presented().Pixel(0, 0), f555 ? 0xF8F8F8u : 0xF8FCF8u);
    // Green 0x08 becomes 0x40 after << 3 in 5-5-5 but 0x20 after << 2 in 5-6-5. Red 0x10 << 3
    // gives 0x80 and blue 1 << 3 gives 0x08 in both layouts.
    EXPECT_EQ(display.Presented().Pixel(1, 0), f555 ? 0x804008u : 0x802008u);
  }
}

}  // namespace
}  // namespace vorn
