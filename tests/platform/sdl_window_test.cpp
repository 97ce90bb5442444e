// The SDL window under a virtual X server: frames presented by rectangle, the window resized
// (scaled, letterboxed, whole multiples), full screen in the desktop's mode and back, and the
// pointer mapped to game pixels in each case. The test runs itself again inside xvfb-run.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/view_geometry.h"
#include "shell/window_layout.h"
#include "support/player_process.h"

namespace vorn {
namespace {

constexpr const char* kInner = "VORN_SDL_WINDOW_INNER";

TEST(SdlWindow, ResizeFullScreenAndPointerUnderXvfb) {
  if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  test::ProcessOptions options;
  options.setEnv = {{kInner, "1"}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  options.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.timeoutSeconds = 120;
  for (const char* filter : {"SdlWindowInner.*"}) {
    std::vector<std::string> args = test::XvfbArgs("1024x768x24");
    args.insert(args.end(), {self, std::string("--gtest_filter=") + filter});
    const test::ProcessResult r = test::RunProcess("xvfb-run", args, options);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 2 tests"), std::string::npos) << r.out;
  }
}

class Collect : public InputSink {
 public:
  void HandleInput(const InputEvent& e) override { events.push_back(e); }
  std::vector<InputEvent> events;
};

class SdlWindowInner : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv(kInner)) GTEST_SKIP() << "runs inside SdlWindow.ResizeFullScreenAndPointerUnderXvfb";
  }

  std::unique_ptr<Platform> Open(bool integerScale) {
    BackendOptions options;
    options.integerScale = integerScale;
    options.renderer = "software";
    std::string why;
    std::unique_ptr<Platform> p = CreateSdlPlatform(options, why);
    EXPECT_TRUE(p) << why;
    if (!p) return p;
    p->display->Open("smoke", 320, 262);
    p->display->ApplyLayout(ComputeWindowLayout(320, 240, true, false));
    p->display->Show();
    window_ = SDL_GetWindowFromID(1);
    for (Uint32 id = 1; !window_ && id < 16; ++id) window_ = SDL_GetWindowFromID(id);
    return p;
  }

  // Lets the window system catch up with a change of size (no window manager under Xvfb).
  void Settle(Display& d, int w, int h) {
    Collect ignore;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    SDL_Renderer* r = SDL_GetRenderer(window_);
    while (std::chrono::steady_clock::now() < end) {
      d.PumpEvents(1, ignore);
      int ow = 0, oh = 0;
      if (r) SDL_GetRendererOutputSize(r, &ow, &oh);
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window_, &ww, &wh);
      if (ww == w && wh == h && ow == w && oh == h) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the window did not reach " << w << " x " << h;
  }

  // The game pixel the display reports for a pointer at window point (x, y).
  std::pair<int, int> PointerAt(Display& d, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    Collect sink;
    d.PumpEvents(1, sink);
    for (auto it = sink.events.rbegin(); it != sink.events.rend(); ++it)
      if (it->kind == InputKind::MouseMove) return {it->x, it->y};
    return {-9999, -9999};
  }

  SDL_Window* window_ = nullptr;
};

FrameBuffer Pattern(int w, int h) {
  FrameBuffer f(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.SetPixel(x, y, static_cast<uint32_t>((x * 3) << 16 | (y * 5) << 8 | ((x + y) & 0xFF)));
  return f;
}

TEST_F(SdlWindowInner, FramesResizingAndPointer) {
  std::unique_ptr<Platform> p = Open(false);
  ASSERT_TRUE(p && window_);
  Display& d = *p->display;
  // A whole frame, then one rectangle of a 16-bit frame.
  const FrameBuffer pattern = Pattern(320, 240);
  d.Present(pattern);
  EXPECT_EQ(d.Presented().Pixels(), pattern.Pixels());
  std::vector<uint16_t> words(320 * 240, 0xF800);
  const FrameView red{reinterpret_cast<const uint8_t*>(words.data()), 640, 320, 240, 16};
  const TRect rect{10, 20, 30, 25};
  d.PresentFrame(red, std::span<const TRect>(&rect, 1));
  EXPECT_EQ(d.Presented().Pixel(10, 20), 0xF80000u);
  EXPECT_EQ(d.Presented().Pixel(29, 24), 0xF80000u);
  EXPECT_EQ(d.Presented().Pixel(30, 24), pattern.Pixel(30, 24));

  // 1:1 below the 22-pixel dock.
  Settle(d, 320, 262);
  EXPECT_EQ(PointerAt(d, 10, 27), std::make_pair(10, 5));
  // The user makes the window twice as large: the game is scaled 2x.
  SDL_SetWindowSize(window_, 640, 502);
  Settle(d, 640, 502);
  EXPECT_EQ(PointerAt(d, 21, 22 + 11), std::make_pair(10, 5));
  // A wide window: bars left and right, the game 320 x 240 in the middle.
  SDL_SetWindowSize(window_, 800, 262);
  Settle(d, 800, 262);
  EXPECT_EQ(PointerAt(d, 240 + 10, 22 + 5), std::make_pair(10, 5));
  EXPECT_LT(PointerAt(d, 100, 30).first, 0);  // in the bar

  // Full screen in the desktop's mode (1024 x 768: the game scaled by 3.2), then a listed
  // mode, then back to the window.
  ASSERT_TRUE(d.SetFullScreen(true));
  EXPECT_TRUE(d.IsFullScreen());
  Settle(d, 1024, 768);
  EXPECT_EQ(PointerAt(d, 33, 17), std::make_pair(10, 5));
  const std::vector<DisplayMode> modes = d.ListModes(320, 240);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(d.DesktopMode().width, 1024);
  EXPECT_TRUE(d.EnterMode(modes.front()));
  EXPECT_EQ(d.CurrentMode().width, 1024);
  ASSERT_TRUE(d.SetFullScreen(false));
  EXPECT_FALSE(d.IsFullScreen());
  d.ApplyLayout(ComputeWindowLayout(320, 240, true, false));
  Settle(d, 320, 262);
  EXPECT_EQ(PointerAt(d, 10, 27), std::make_pair(10, 5));
  d.Present(pattern);
  EXPECT_EQ(d.Presented().Pixels(), pattern.Pixels());
}

TEST_F(SdlWindowInner, WholeMultiplesOnly) {
  std::unique_ptr<Platform> p = Open(true);
  ASSERT_TRUE(p && window_);
  Display& d = *p->display;
  d.Present(Pattern(320, 240));
  // 700 x 600 holds the game twice (640 x 480) but not three times: centred at 2x.
  SDL_SetWindowSize(window_, 700, 622);
  Settle(d, 700, 622);
  const ViewRect v = PlaceGameScreen(0, 22, 700, 600, 320, 240, true);
  EXPECT_EQ(v.w, 640);
  EXPECT_EQ(PointerAt(d, v.x + 21, v.y + 11), std::make_pair(10, 5));
  ASSERT_TRUE(d.SetFullScreen(true));
  Settle(d, 1024, 768);
  // 3x (960 x 720) in 1024 x 768.
  EXPECT_EQ(PointerAt(d, 32 + 31, 24 + 16), std::make_pair(10, 5));
}

}  // namespace
}  // namespace vorn
