// The engine on the headless platform: start-up and shutdown order, the loop's time values,
// scripted quit, ConfirmQuit, an exception escaping Tick, activation, full-screen switching
// and the window layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "components/vorn_base_list.h"
#include "graphics/wipe.h"
#include "platform/native.h"
#include "script/project_setting.h"
#include "shell/engine.h"
#include "shell/main_loop.h"
#include "shell/window_layout.h"
#include "support/game_folder.h"
#include "support/picture_writers.h"
#include "support/player_process.h"
#include "support/test_components.h"

namespace vorn {
namespace {

// A game whose start page waits for ever: it loads, runs and never ends by itself.
void WriteWaitingGame(const std::string& folder) {
  testing::GameSpec game;
  game.title = "Demo";
  game.pages["main.vsb"] = "Wait\n";
  testing::WriteGameFolder(folder, game);
}

// Each test gets its own temporary folder, and SetUp writes the waiting game into it before any
// engine is made, so every engine below starts on a game titled "Demo" whose only page never ends.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteWaitingGame(folder_.Path()); }

  // Builds a headless platform from the options and an engine over it. framePeriod is copied from
  // options.frameMs so that the engine's fixed step and the platform's frame length agree.
  // EXPECT_TRUE is used instead of ASSERT_TRUE because gtest's ASSERT macros can only be used in
  // functions returning void. A failed platform is reported together with its reason.
  std::unique_ptr<Engine> MakeEngine(BackendOptions options = {}) {
    std::string why;
    std::unique_ptr<Platform> platform = CreateHeadlessPlatform(options, why);
    EXPECT_TRUE(platform) << why;
    EngineConfig config;
    config.gameArgs = {folder_.Path()};
    config.exeFolder = folder_.Path() + "/";
    config.gameIniPath = folder_.File("game.ini");
    config.framePeriod = options.frameMs;
    return std::make_unique<Engine>(std::move(platform), config);
  }

  // rule.bmp in the game folder: a rule picture of 2 x 1 pixels, black then white.
  void WriteRulePicture() {
    // The lambda gives black for x 0 and white for x 1, so the rule's two pixels begin their
    // transitions at opposite ends of its time.
    const std::vector<uint8_t> bmp =
        testing::MakeBmp({}, 2, 1, [](int x, int) { return x ? 0xFFFFFFu : 0u; });
    std::FILE* f = std::fopen(folder_.File("rule.bmp").c_str(), "wb");
    // ASSERT_NE inside a helper returns only from the helper, so a test calling it goes on even
    // when the file could not be opened.
    ASSERT_NE(f, nullptr);
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
  }

  // Only kind is set; every other field keeps its default, which is enough for the quit,
  // activation and toolbar events used here.
  static InputEvent Event(InputKind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
  }

  test::TempFolder folder_;
};

TEST_F(EngineTest, StartsAndShutsDownInTheDocumentedOrder) {
  std::unique_ptr<Engine> engine = MakeEngine();
  engine->Start();
  // A valid game must not request termination during Start, or the later frame counts would be
  // meaningless.
  ASSERT_FALSE(engine->State().TerminateRequested);
  const std::vector<std::string> startUp = {"InitDll",        "FormCreate",      "TBasePanel.Create",
                                            "DXSound.Initialize", "VornInitialize", "TProject.Create",
                                            "MediaInit",      "VornInitColor"};
  EXPECT_EQ(engine->Checkpoints(), startUp);
  engine->FinalizeEngine();
  // The check below compares the whole tail of the list against exactly one shutdown sequence, so
  // a second FinalizeEngine that logged anything again would fail it.
  engine->FinalizeEngine();  // a second call changes nothing
  const std::vector<std::string> shutdown = {
      "Project.Free",  "SysFuncMan.Free", "ParamMan.Free", "VornFinalize",  "TextRead.Free",
      "TextHistoryFormats.Free", "Bases.Free", "SelRectDIB.Free", "TransBGDIB.Free", "GaleMan.Free",
      "ClipMan.Free",  "MediaFinal",      "ScreenMan.Free", "VideoMan.Free", "WaveMan.Free",
      "WmpMan.Free",   "OggMan.Free",     "CddaMan.Free",  "MidiMan.Free",  "vornFinal",
      "FormClose"};
  const std::vector<std::string> all = engine->Checkpoints();
  // Start-up and shutdown write to the same checkpoint list, so the shutdown part is everything
  // after the first startUp.size() entries.
  EXPECT_EQ(std::vector<std::string>(all.begin() + startUp.size(), all.end()), shutdown);
  EXPECT_EQ(engine->ExitStatus(), 0);
}

TEST_F(EngineTest, FramesAdvanceTheClockByTheFixedStep) {
  BackendOptions options;
  options.frameMs = 20;
  std::unique_ptr<Engine> engine = MakeEngine(options);
  engine->Start();
  // The loop stops after five frames by setting TerminateRequested itself. At 20 ms a frame, five
  // frames give a game clock of 5 x 20 = 100.
  const uint32_t frames = RunMainLoop(*engine, LoopOptions{5, {}});
  EXPECT_EQ(frames, 5u);
  EXPECT_EQ(engine->State().GameClock, 100u);
  EXPECT_EQ(engine->State().FrameDelta, 20u);
  EXPECT_TRUE(engine->State().TerminateRequested);
  EXPECT_EQ(engine->ExitStatus(), 0);
  // With no seed in the config the engine's seed is 0.
  EXPECT_EQ(engine->State().Seed, 0u);  // headless runs are deterministic by default
  // The game's 640 x 480 screen, black while nothing is drawn.
  const FrameBuffer& shown = engine->Services().display->Presented();
  EXPECT_EQ(shown.Width(), 640);
  EXPECT_EQ(shown.Height(), 480);
  EXPECT_TRUE(std::all_of(shown.Pixels().begin(), shown.Pixels().end(), [](uint32_t p) { return p == 0; }));
}

TEST_F(EngineTest, ScriptedQuitEndsBeforeItsFrame) {
  BackendOptions options;
  // The quit event is scripted for frame 3. It ends the loop before that frame runs, so only
  // frames 1 and 2 are counted.
  options.input.push_back({3, Event(InputKind::Quit)});
  std::unique_ptr<Engine> engine = MakeEngine(options);
  engine->Start();
  EXPECT_EQ(RunMainLoop(*engine, LoopOptions{}), 2u);
  EXPECT_EQ(engine->ExitStatus(), 0);
}

TEST_F(EngineTest, ConfirmQuitAsksWithTheTitleAndNoKeepsTheFlag) {
  // LANG is saved so it can be restored at the end. LC_ALL and LC_MESSAGES are cleared because
  // either one takes precedence over LANG in choosing the message language.
  const char* saved = std::getenv("LANG");
  const std::string savedLang = saved ? saved : "";
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  // Each pass gets a new engine whose platform holds one scripted answer for the single dialog
  // ConfirmQuit shows.
  for (const DialogAnswer answer : {DialogAnswer::No, DialogAnswer::Yes}) {
    BackendOptions options;
    options.answers = {answer};
    std::unique_ptr<Engine> engine = MakeEngine(options);
    engine->Start();
    // LANG is set only after Start, so the engine must choose the dialog's language when the
    // dialog is shown, not at start-up.
    setenv("LANG", "C", 1);
    ::testing::internal::CaptureStderr();
    engine->ConfirmQuit();
    // The headless platform writes the dialog's text to stderr after "dialog: ", and the text
    // quotes the game's title.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dialog: Do you want to exit Demo?\n");
    // Only Yes sets TerminateRequested; either answer leaves the exit status at 0.
    EXPECT_EQ(engine->State().TerminateRequested, answer == DialogAnswer::Yes);
    EXPECT_EQ(engine->ExitStatus(), 0);
  }
  // In Japanese: "「Demo」を終了しますか？".
  BackendOptions options;
  options.answers = {DialogAnswer::No};
  std::unique_ptr<Engine> engine = MakeEngine(options);
  engine->Start();
  setenv("LANG", "ja_JP.UTF-8", 1);
  ::testing::internal::CaptureStderr();
  // The toolbar's quit button goes through the same confirmation as ConfirmQuit, here in the
  // language LANG now names.
  engine->HandleInput(Event(InputKind::ToolbarQuit));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "dialog: \xE3\x80\x8C" "Demo\xE3\x80\x8D\xE3\x82\x92\xE7\xB5\x82\xE4\xBA\x86\xE3\x81"
            "\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F\n");
  EXPECT_FALSE(engine->State().TerminateRequested);
  if (saved) setenv("LANG", savedLang.c_str(), 1); else unsetenv("LANG");
}

// An engine whose frame fails from the given frame on.
class FailingEngine : public Engine {
 public:
  using Engine::Engine;
  // ticks counts every call and the throw happens on the second and each later call, so exactly
  // one frame succeeds.
  void Tick() override {
    if (++ticks >= 2) throw std::runtime_error("boom");
  }
  int ticks = 0;
};

TEST_F(EngineTest, AnExceptionEscapingTickIsShownOnceAndEndsTheRun) {
  std::string why;
  WriteWaitingGame(folder_.Path());
  EngineConfig config;
  config.gameArgs = {folder_.Path()};
  config.exeFolder = folder_.Path() + "/";
  config.gameIniPath = folder_.File("game.ini");
  FailingEngine engine(CreateHeadlessPlatform({}, why), config);
  engine.Start();
  ::testing::internal::CaptureStderr();
  // The 100-frame limit is never reached: the exception from the second Tick ends the loop, and
  // the failing frame is still counted, giving 2.
  const uint32_t frames = RunMainLoop(engine, LoopOptions{100, {}});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(frames, 2u);
  EXPECT_EQ(engine.ticks, 2);
  EXPECT_EQ(engine.ExitStatus(), 1);
  // The message is printed once with the player's prefix and shown once as a dialog.
  EXPECT_EQ(err, "vornplayer: boom\ndialog: boom\n");
  engine.FinalizeEngine();
  // Even after a failed run, shutdown still reaches its last checkpoint.
  EXPECT_EQ(engine.Checkpoints().back(), "FormClose");
}

TEST_F(EngineTest, InactiveTimeIsNotCounted) {
  // The project pauses while the window is inactive.
  TProjectSetting setting;
  setting.title = "Demo";
  setting.startPage = "main.vsb";
  setting.pauseWhenInactive = true;
  const std::vector<uint8_t> bytes = setting.SaveToBytes();
  WriteFileAtomic(folder_.File("vorn.vpb"), bytes.data(), bytes.size());
  std::unique_ptr<Engine> engine = MakeEngine();
  engine->Start();
  RunMainLoop(*engine, LoopOptions{2, {}});
  const uint32_t before = engine->State().GameClock;
  engine->HandleInput(Event(InputKind::Deactivate));
  EXPECT_TRUE(engine->LoopSuspended());
  // The engine's clock advances 5000 ms while the loop is suspended.
  engine->Services().clock->Sleep(5000);
  engine->HandleInput(Event(InputKind::Activate));
  EXPECT_FALSE(engine->LoopSuspended());
  // Activation resets LastTickTime to the current time, so the sleep is not counted as time spent
  // in a frame.
  EXPECT_EQ(engine->State().LastTickTime, engine->Services().clock->NowMs());
  // The earlier two-frame run set this flag when it reached its limit; clearing it lets the loop
  // run again.
  engine->State().TerminateRequested = false;
  RunMainLoop(*engine, LoopOptions{1, {}});
  // One more frame adds a single step, 15 ms with the default options, and none of the 5000 ms
  // slept while inactive.
  EXPECT_EQ(engine->State().GameClock, before + 15);
}

TEST_F(EngineTest, AFolderWithoutAProjectEndsWithAFailureStatus) {
  std::remove(folder_.File("vorn.vpb").c_str());
  std::unique_ptr<Engine> engine = MakeEngine();
  ::testing::internal::CaptureStderr();
  // Start itself fails: it reports on stderr, names the missing project file, requests termination
  // and sets the exit status to 1.
  engine->Start();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(engine->State().TerminateRequested);
  EXPECT_EQ(engine->ExitStatus(), 1);
  EXPECT_NE(err.find("vorn.vpb"), std::string::npos) << err;
  engine->FinalizeEngine();
}

TEST_F(EngineTest, WithoutPausingDeactivationKeepsTheLoopRunning) {
  std::unique_ptr<Engine> engine = MakeEngine();
  engine->Start();
  engine->HandleInput(Event(InputKind::Deactivate));
  // The default project does not pause when inactive, so deactivation leaves the loop running and
  // all three frames run.
  EXPECT_FALSE(engine->LoopSuspended());
  EXPECT_EQ(RunMainLoop(*engine, LoopOptions{3, {}}), 3u);
}

TEST_F(EngineTest, FullScreenSwitchRelaysOutAndClearsTheSwitchingFlag) {
  std::unique_ptr<Engine> engine = MakeEngine();
  engine->Start();
  engine->HandleInput(Event(InputKind::ToolbarScreenSwitch));
  EXPECT_TRUE(engine->Services().display->IsFullScreen());
  EXPECT_FALSE(engine->State().SwitchingScreen);
  // cps must be bound to the engine's own list for the later search to see the checkpoints that
  // SetFullScreen(false) adds.
  const std::vector<std::string>& cps = engine->Checkpoints();
  EXPECT_NE(std::find(cps.begin(), cps.end(), "SetFullScreen.Full.SetScreenManIndex"), cps.end());
  // Resuming media is the last step of the switch, after the screen index has been set and the
  // switching flag cleared.
  EXPECT_EQ(cps.back(), "SetFullScreen.MediaResume");
  engine->SetFullScreen(false);
  EXPECT_FALSE(engine->Services().display->IsFullScreen());
  EXPECT_NE(std::find(cps.begin(), cps.end(), "SetFullScreen.Normal.RestoreWindow"), cps.end());
}

TEST(WindowLayout, DockAboveTheScreenWhenWindowedNoneInFullScreen) {
  // With the dock shown in a window, 22 rows are added above the screen: 480 + 22 = 502 high, with
  // the panel at y 22. With no dock, or in full screen, the client area is the screen size and the
  // panel sits at y 0.
  const WindowLayout windowed = ComputeWindowLayout(640, 480, true, false);
  EXPECT_EQ(windowed.clientWidth, 640);
  EXPECT_EQ(windowed.clientHeight, 502);
  EXPECT_EQ(windowed.panelX, 0);
  EXPECT_EQ(windowed.panelY, 22);
  const WindowLayout noDock = ComputeWindowLayout(800, 600, false, false);
  EXPECT_EQ(noDock.clientHeight, 600);
  EXPECT_EQ(noDock.panelY, 0);
  const WindowLayout full = ComputeWindowLayout(800, 600, true, true);
  EXPECT_EQ(full.clientHeight, 600);
  EXPECT_EQ(full.panelY, 0);
}

TEST(WindowLayout, CentringTruncatesTowardZero) {
  // The position is the area's origin plus half the leftover space: (1920 - 640) / 2 = 640 and
  // (1040 - 502) / 2 = 269.
  const Point a = CentreInArea(0, 0, 1920, 1040, 640, 502);
  EXPECT_EQ(a.x, 640);
  EXPECT_EQ(a.y, 269);
  // The halves are 180.5 and 132.5; integer division drops the .5, giving 180 and 132.
  const Point b = CentreInArea(10, 30, 1001, 767, 640, 502);
  EXPECT_EQ(b.x, 10 + 180);
  EXPECT_EQ(b.y, 30 + 132);
  // A window larger than the area: -70.5 truncates to -70, not -71.
  const Point c = CentreInArea(0, 0, 499, 400, 640, 400);
  // (499 - 640) / 2 is -141 / 2, which C++ integer division truncates toward zero, giving -70.
  EXPECT_EQ(c.x, -70);
}

// Transitions made by the engine read rule pictures from the game and draw on the engine's
// generator, which --seed seeds.
TEST_F(EngineTest, TransitionsUseTheGamesRulePicturesAndTheSeededGenerator) {
  WriteRulePicture();
  std::string why;
  EngineConfig config;
  config.gameArgs = {folder_.Path()};
  config.exeFolder = folder_.Path() + "/";
  config.gameIniPath = folder_.File("game.ini");
  config.seed = 1234;
  Engine engine(CreateHeadlessPlatform({}, why), config);
  engine.Start();
  SystemRandom expect(1234);
  // The engine's first random value equals that of a new SystemRandom seeded with 1234, so the
  // --seed value reaches the engine's generator unchanged.
  EXPECT_EQ(engine.Random().Next(), expect.Next());

  TDIBX target, from, to;
  // The target is 4 x 2 while the rule is 2 x 1, so the target's pixels are mapped onto the rule
  // picture.
  for (TDIBX* s : {&target, &from, &to}) s->SetSize(4, 2, 32);
  to.Fill(0xFFFFFF);
  // Kind 19 gives a transition, while kind 39 later gives nullptr.
  auto wipe = engine.CreateTransition(19, target, from, to);
  ASSERT_NE(wipe, nullptr);
  wipe->SetDuration(512);
  WipeArguments rest;
  // The name is given in capitals while the file on disk is rule.bmp, and it is still found.
  rest.ruleName = "RULE.BMP";
  PrepareWipe(*wipe, rest);
  wipe->SetElapsed(128);  // only the white rule pixels have begun: mask 127
  wipe->Step();
  EXPECT_EQ(target.GetPixel(0, 0), 0u);
  // With mask 127, white is blended as 255 x 127 shr 8 = 126 = 0x7E in each channel. Pixel (3, 1)
  // follows the white rule pixel just as (1, 0) does.
  EXPECT_EQ(target.GetPixel(1, 0), 0x7E7E7Eu);
  EXPECT_EQ(target.GetPixel(3, 1), 0x7E7E7Eu);
  EXPECT_EQ(engine.CreateTransition(39, target, from, to), nullptr);
  engine.FinalizeEngine();
}

// A screen flip on the engine's base list runs the engine's transitions: the kind's class with
// the flip's duration, reverse flag, parameters and rule name, prepared, stepped by Compose.
TEST_F(EngineTest, ScreenFlipsRunTheEnginesTransitions) {
  WriteRulePicture();
  std::unique_ptr<Engine> engine = MakeEngine();
  engine->Start();
  // The list belongs to the engine, so its flips use the engine's transitions and the engine's
  // game folder.
  TVornBaseList& list = *engine->Bases();
  list.SetSize(4, 2);
  test::AddBox(list, "old", 0, 0, 4, 2, 0x0000FF);  // colours as the scripts give them: red
  test::AddBox(list, "new", 0, 0, 4, 2, 0x00FF00, &list.OtherBase());
  list.Compose();
  // Clearing the dirty state makes the composed red picture the starting point for the flip.
  list.ClearDirty();

  WipeArguments fade;
  fade.duration = 100;
  fade.param1 = 7;
  list.Flip(0, 1, fade, false);
  TCustomWipe* wipe = list.Transition();
  ASSERT_NE(wipe, nullptr);
  // Kind 1 creates a TWipeFade. The flip's param1 reaches the transition as its parameter 1, while
  // parameter 0 keeps the kind's default.
  EXPECT_STREQ(wipe->ClassName(), "TWipeFade");
  EXPECT_EQ(wipe->Duration(), 100);
  EXPECT_EQ(wipe->GetParam(0), 0);  // the kind's default
  EXPECT_EQ(wipe->GetParam(1), 7);
  EXPECT_TRUE(wipe->Prepared());
  // Half way, with the offset 7 x 49/100 rounded to 3 rows: rows 0..1 stay the old picture.
  wipe->SetElapsed(50);
  list.Compose();
  EXPECT_EQ(list.Composed().GetPixel(0, 1), 0xFF0000u);
  // The transition covers the whole 4 x 2 list.
  EXPECT_EQ(list.TransitionRect(), (TRect{0, 0, 4, 2}));
  fade.param1 = 0;
  list.Flip(0, 1, fade, true);  // forced: a new transition replaces the running one
  list.Transition()->SetElapsed(50);
  list.Compose();
  // Red 255 x 127 = 32385, shr 8 = 126 = 0x7E; green 255 x 128 = 32640, shr 8 = 127 = 0x7F.
  EXPECT_EQ(list.Composed().GetPixel(2, 1), 0x7E7F00u);  // alpha 128: red x 127 shr 8, green x 128 shr 8
  // A forced flip of kind 0 ends the running transition, and the next Compose shows the green base
  // on its own.
  list.Flip(1, 0, {}, true);                              // the flip's end
  EXPECT_EQ(list.Transition(), nullptr);
  list.Compose();
  EXPECT_EQ(list.Composed().GetPixel(2, 1), 0x00FF00u);

  // Back to base 0 through the game's rule picture, reversed: the black rule pixels lead
  // (mask 127: red x 127 shr 8, green x 128 shr 8).
  WipeArguments rule;
  rule.duration = 512;
  rule.reverse = true;
  rule.ruleName = "RULE.BMP";
  // Kind 19 is TWipeShadow. Because the rule is reversed, the black rule pixel at x 0 is half way
  // at 128 of 512, while the white one at x 1 still shows green.
  list.Flip(1, 19, rule, false);
  ASSERT_NE(list.Transition(), nullptr);
  EXPECT_STREQ(list.Transition()->ClassName(), "TWipeShadow");
  list.Transition()->SetElapsed(128);
  list.Compose();
  EXPECT_EQ(list.Composed().GetPixel(0, 0), 0x7E7F00u);
  EXPECT_EQ(list.Composed().GetPixel(1, 0), 0x00FF00u);
  // The running transition is ended first, so the nullptr checked next comes only from kind 39.
  list.Flip(0, 0, {}, true);
  // A kind outside 1..38 starts nothing.
  list.Flip(0, 39, rule, false);
  EXPECT_EQ(list.Transition(), nullptr);
  engine->FinalizeEngine();
}

}  // namespace
}  // namespace vorn
