// The engine with its screen manager on the headless display: the bases compose into the
// frame at each desktop depth and what changed reaches the screenshot buffer exactly, full
// screen switches into the one mode of the game's size and back, and the player
// executable's screen options.
#include <gtest/gtest.h>

#include <fstream>

#include "components/vorn_base_list.h"
#include "graphics/screen_manager.h"
#include "shell/engine.h"
#include "shell/main_loop.h"
#include "support/game_folder.h"
#include "support/player_process.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using test::TestBox;

std::unique_ptr<Engine> MakeEngine(const std::string& folder, int depth) {
  BackendOptions options;
  options.depth = depth;
  std::string why;
  std::unique_ptr<Platform> platform = CreateHeadlessPlatform(options, why);
  EXPECT_TRUE(platform) << why;
  EngineConfig config;
  config.gameArgs = {folder};
  config.exeFolder = folder + "/";
  config.gameIniPath = folder + "/game.ini";
  return std::make_unique<Engine>(std::move(platform), config);
}

struct WaitingGame : test::TempFolder {
  explicit WaitingGame(int w = 320, int h = 200) {
    testing::GameSpec game;
    game.width = w;
    game.height = h;
    game.pages["main.vsb"] = "Wait\n";
    testing::WriteGameFolder(Path(), game);
  }
};

TEST(EngineScreen, TheBasesComposeIntoTheFrameAtEachDepthAndOnlyWhatChangedIsShown) {
  WaitingGame game;
  for (int depth : {15, 16, 32}) {
    SCOPED_TRACE(depth);
    std::unique_ptr<Engine> engine = MakeEngine(game.Path(), depth);
    engine->Start();
    TScreenManager* sm = engine->ScreenManager();
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->FrameBitCount(), depth);
    EXPECT_EQ(sm->ModeCount(), 1);
    EXPECT_EQ(sm->BestModeIndex(), 0);
    TDIBX& frame = sm->FrameSurface();
    ASSERT_EQ(frame.Width(), 320);
    ASSERT_EQ(frame.Height(), 200);
    // The bases paint at the frame's depth straight into the frame.
    TVornBaseList& bases = *engine->Bases();
    EXPECT_EQ(bases.BitCount(), depth);
    EXPECT_EQ(&bases.Composed(), &frame);
    // Red, green and blue at full strength and a mixed colour, as boxes on the shown base.
    const int32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x204080};
    TestBox* boxes[4];
    for (int i = 0; i < 4; ++i) boxes[i] = test::AddBox(bases, "box" + std::to_string(i), i * 10, 0, 10, 10, colours[i]);
    engine->Tick();
    const FrameBuffer& shown = engine->Services().display->Presented();
    ASSERT_EQ(shown.Width(), 320);
    const uint32_t f5 = 0xF8, f6 = depth == 16 ? 0xFC : 0xF8;
    EXPECT_EQ(shown.Pixel(5, 5), depth == 32 ? 0xFF0000u : f5 << 16);
    EXPECT_EQ(shown.Pixel(15, 5), depth == 32 ? 0x00FF00u : f6 << 8);
    EXPECT_EQ(shown.Pixel(25, 5), depth == 32 ? 0x0000FFu : f5);
    // Channels that are multiples of 8 pass through 5 and 6 bits unchanged.
    EXPECT_EQ(shown.Pixel(35, 5), 0x804020u);
    EXPECT_EQ(shown.Pixel(100, 100), 0u);
    EXPECT_EQ(sm->PresentCount(), 1u);
    // A frame where nothing changed presents nothing.
    engine->Tick();
    EXPECT_EQ(sm->PresentCount(), 1u);
    // The red box moves: its old and new places are shown, nothing else. A pixel put into
    // the frame behind the bases' back stays unshown.
    frame.FillRect({300, 190, 310, 200}, static_cast<uint32_t>(frame.ColorToPixel(0xFFFFFF)));
    boxes[0]->SetBounds(200, 100, 10, 10);
    engine->Tick();
    EXPECT_EQ(sm->PresentCount(), 2u);
    EXPECT_EQ(shown.Pixel(205, 105), depth == 32 ? 0xFF0000u : f5 << 16);
    EXPECT_EQ(shown.Pixel(5, 5), 0u);
    EXPECT_EQ(shown.Pixel(15, 5), depth == 32 ? 0x00FF00u : f6 << 8);
    EXPECT_EQ(shown.Pixel(305, 195), 0u);
    engine->FinalizeEngine();
  }
}

TEST(EngineScreen, FullScreenUsesTheModeOfTheGamesSizeAndComesBack) {
  WaitingGame game(400, 300);
  std::unique_ptr<Engine> engine = MakeEngine(game.Path(), 32);
  engine->Start();
  TScreenManager* sm = engine->ScreenManager();
  ASSERT_NE(sm, nullptr);
  Display& display = *engine->Services().display;
  test::AddBox(*engine->Bases(), "box", 10, 10, 10, 10, 0x0000FF);
  engine->Tick();
  sm->FrameSurface().Fill(0x123456);
  engine->SetFullScreen(true);
  EXPECT_TRUE(display.IsFullScreen());
  EXPECT_EQ(sm->ModeIndex(), 0);
  EXPECT_EQ(display.CurrentMode().width, 400);
  EXPECT_EQ(display.CurrentMode().height, 300);
  // The frame is made anew and the bases paint all of it again into it.
  EXPECT_EQ(&engine->Bases()->Composed(), &sm->FrameSurface());
  engine->Tick();
  EXPECT_EQ(display.Presented().Pixel(200, 150), 0u);
  EXPECT_EQ(display.Presented().Pixel(15, 15), 0xFF0000u);
  EXPECT_EQ(display.Presented().Width(), 400);
  // A mode index the list does not have changes nothing while in that mode already.
  sm->SetBestModeIndex(5);
  engine->ApplyDisplayMode();
  EXPECT_EQ(sm->ModeIndex(), 0);
  engine->SetFullScreen(false);
  EXPECT_FALSE(display.IsFullScreen());
  EXPECT_EQ(sm->ModeIndex(), TScreenManager::kWindow);
  EXPECT_FALSE(sm->FrameSurface().IsEmpty());
  sm->FrameSurface().Fill(0x123456);
  engine->Tick();
  EXPECT_EQ(display.Presented().Pixel(200, 150), 0u);
  EXPECT_EQ(display.Presented().Pixel(15, 15), 0xFF0000u);
  engine->FinalizeEngine();
  EXPECT_EQ(engine->ScreenManager(), nullptr);
}

TEST(EngineScreen, WithoutAModeFullScreenIsTheDesktops) {
  WaitingGame game(400, 300);
  std::unique_ptr<Engine> engine = MakeEngine(game.Path(), 32);
  engine->Start();
  TScreenManager* sm = engine->ScreenManager();
  ASSERT_NE(sm, nullptr);
  sm->SetBestModeIndex(-1);
  engine->SetFullScreen(true);
  EXPECT_TRUE(engine->Services().display->IsFullScreen());
  EXPECT_EQ(sm->ModeIndex(), TScreenManager::kWindow);
  EXPECT_EQ(engine->Services().display->CurrentMode().width, 1920);
  engine->SetFullScreen(false);
  EXPECT_FALSE(engine->Services().display->IsFullScreen());
  engine->FinalizeEngine();
}

// The player executable's screen options.
const std::string kPlayer = VORN_PLAYER_EXE;

std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {-1, -1};
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

TEST(PlayerScreen, HeadlessRunsAtEachDepthAndInFullScreen) {
  WaitingGame game(352, 288);
  test::TempFolder out;
  const std::vector<std::vector<std::string>> runs = {
      {"--depth", "15"}, {"--depth", "16"}, {"--depth=32"}, {"--fullscreen"}, {"--depth", "16", "--fullscreen"}};
  for (size_t i = 0; i < runs.size(); ++i) {
    std::vector<std::string> args = {"--headless", "--frames", "2", "--screenshot", "2:" + out.File(std::to_string(i) + ".png")};
    args.insert(args.end(), runs[i].begin(), runs[i].end());
    args.push_back(game.Path());
    const test::ProcessResult r = test::RunProcess(kPlayer, args);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0) << runs[i][0] << r.err;
    EXPECT_EQ(PngSize(out.File(std::to_string(i) + ".png")), std::make_pair(352, 288)) << runs[i][0];
  }
}

TEST(PlayerScreen, VersionAndBadScreenOptions) {
  const test::ProcessResult v = test::RunProcess(kPlayer, {"--version"});
  EXPECT_EQ(v.exitStatus, 0);
  EXPECT_EQ(v.out.rfind("vornplayer ", 0), 0u) << v.out;
  const struct {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"--headless", "--depth", "24"}, "--depth: expected 15, 16 or 32"},
      {{"--depth", "16"}, "--depth needs --headless"},
      {{"--renderer", "opengl"}, "--renderer: expected software or gpu"},
      {{"--fullscreen=1"}, "takes no value"},
  };
  for (const auto& b : bad) {
    const test::ProcessResult r = test::RunProcess(kPlayer, b.args);
    EXPECT_EQ(r.exitStatus, 2) << b.message;
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
  }
}

TEST(PlayerScreen, FullScreenAndWholeMultiplesInARealWindowUnderXvfb) {
  if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
  WaitingGame game(320, 240);
  test::ProcessOptions options;
  options.setEnv = {{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  options.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.timeoutSeconds = 120;
  for (const char* extra : {"--fullscreen", "--integer-scale"}) {
    std::vector<std::string> args = test::XvfbArgs("1024x768x24");
    args.insert(args.end(), {kPlayer, extra, "--frames", "5", "--screenshot", "5:" + game.File("shot.png"), game.Path()});
    const test::ProcessResult r = test::RunProcess("xvfb-run", args, options);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0) << extra << r.err;
    EXPECT_EQ(PngSize(game.File("shot.png")), std::make_pair(320, 240)) << extra;
  }
}

}  // namespace
}  // namespace vorn
