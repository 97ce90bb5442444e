// The screen-base list inside the engine: the window's (and the input script's) keys and mouse
// reach it, the frame presents what the bases compose, and the script's Reset clears it.
#include <gtest/gtest.h>

#include "components/vorn_base_list.h"
#include "shell/engine.h"
#include "shell/input_script.h"
#include "shell/main_loop.h"
#include "support/game_folder.h"
#include "support/player_process.h"
#include "support/test_components.h"

namespace vorn {
namespace {

// Writes a 320×200 game whose main page is the given source, plus other.vsb. It feeds the parsed
// input script to a headless platform and starts the engine on that folder; pauses sets the game's
// pause-when-inactive flag.
class EngineComponentsTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> Start(const std::string& mainPage, const std::string& input = "", bool pauses = false) {
    testing::GameSpec game;
    game.pauseWhenInactive = pauses;
    game.width = 320;
    game.height = 200;
    game.pages["main.vsb"] = mainPage;
    game.pages["other.vsb"] = "Wait\n";
    testing::WriteGameFolder(folder_.Path(), game);
    BackendOptions options;
    options.input = ParseInputScript(input, "input");
    std::string why;
    std::unique_ptr<Platform> platform = CreateHeadlessPlatform(options, why);
    EXPECT_TRUE(platform) << why;
    EngineConfig config;
    config.gameArgs = {folder_.Path()};
    config.exeFolder = folder_.Path() + "/";
    config.gameIniPath = folder_.File("game.ini");
    auto engine = std::make_unique<Engine>(std::move(platform), config);
    engine->Start();
    return engine;
  }
  test::TempFolder folder_;
};

// After three frames, only key 65 is still held. Both bases see the last mouse position (31, 41)
// with the right button held, and the shown base records the press.
TEST_F(EngineComponentsTest, TheInputScriptReachesKeysAndMouseOfTheBases) {
  std::unique_ptr<Engine> engine = Start("Wait\n",
                                         "1 keydown 65\n"
                                         "1 key 66\n"
                                         "2 move 30 40\n"
                                         "3 down 31 41 right\n");
  TVornBaseList* bases = engine->Bases();
  ASSERT_NE(bases, nullptr);
  EXPECT_EQ(bases->Width(), 320);
  EXPECT_EQ(bases->Height(), 200);
  RunMainLoop(*engine, LoopOptions{3, {}});
  EXPECT_TRUE(bases->KeyHeld(65));
  EXPECT_FALSE(bases->KeyHeld(66));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(bases->Base(i).Mouse().x, 31);
    EXPECT_EQ(bases->Base(i).Mouse().y, 41);
    EXPECT_TRUE(bases->Base(i).Mouse().rightHeld);
  }
  EXPECT_TRUE(bases->CurrentBase().Mouse().rightPressed);  // a press on the bare screen
}

// Colours go in as 0xBBGGRR and are presented as 0xRRGGBB, so the box 0x0000FF shows as 0xFF0000
// and the 0x102030 background as 0x302010. The full-screen box on the other base never appears.
TEST_F(EngineComponentsTest, TheFramePresentsWhatTheBasesCompose) {
  std::unique_ptr<Engine> engine = Start("Wait\n");
  TVornBaseList& bases = *engine->Bases();
  test::AddBox(bases, "red", 10, 20, 30, 40, 0x0000FF);
  bases.CurrentBase().SetColor(0x102030);
  test::AddBox(bases, "hidden", 0, 0, 320, 200, 0x00FF00, &bases.OtherBase());
  RunMainLoop(*engine, LoopOptions{1, {}});
  const FrameBuffer& shown = engine->Services().display->Presented();
  ASSERT_EQ(shown.Width(), 320);
  EXPECT_EQ(shown.Pixel(15, 25), 0xFF0000u);
  EXPECT_EQ(shown.Pixel(5, 5), 0x302010u);
  EXPECT_EQ(shown.Pixel(319, 199), 0x302010u);
  EXPECT_FALSE(bases.AnyDirty());  // cleared after presenting
}

// Reset removes every object but keeps the size, and after two frames the presented pixel is 0.
TEST_F(EngineComponentsTest, TheScriptsResetClearsEveryComponent) {
  std::unique_ptr<Engine> engine = Start("Reset other.vsb\n");
  TVornBaseList& bases = *engine->Bases();
  test::AddBox(bases, "gone", 0, 0, 10, 10, 0x0000FF);
  RunMainLoop(*engine, LoopOptions{2, {}});
  EXPECT_EQ(bases.ObjectCount(), 0);
  EXPECT_EQ(bases.Width(), 320);  // the size stays
  EXPECT_EQ(engine->Services().display->Presented().Pixel(5, 5), 0u);
}

// With pausing on, Deactivate forgets held keys, and key presses are ignored until Activate
// arrives.
TEST_F(EngineComponentsTest, LosingTheWindowFocusForgetsHeldKeysWhenTheGamePauses) {
  std::unique_ptr<Engine> engine = Start("Wait\n", "1 keydown 65\n", true);
  RunMainLoop(*engine, LoopOptions{1, {}});
  ASSERT_TRUE(engine->Bases()->KeyHeld(65));
  InputEvent e;
  e.kind = InputKind::Deactivate;
  engine->HandleInput(e);
  EXPECT_FALSE(engine->Bases()->KeyHeld(65));
  e.kind = InputKind::KeyDown;
  e.vk = 66;
  engine->HandleInput(e);  // keys of an inactive window are not taken
  EXPECT_FALSE(engine->Bases()->KeyHeld(66));
  e.kind = InputKind::Activate;
  engine->HandleInput(e);
  e.kind = InputKind::KeyDown;
  engine->HandleInput(e);
  EXPECT_TRUE(engine->Bases()->KeyHeld(66));
}

}  // namespace
}  // namespace vorn
