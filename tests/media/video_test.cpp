// Video made at test time (WMV in ASF, MPEG-4 in AVI) through the video manager: its frames
// reach a surface at their times, it ends or loops, its sound plays, the overlay draws over a
// composed screen, and damaged video gives a clear error.
#include <gtest/gtest.h>

#include "components/vorn_base_list.h"
#include "media/media_layer.h"
#include "platform/native.h"
#include "resources/cp932.h"
#include "resources/error.h"
#include "shell/engine.h"
#include "support/game_folder.h"
#include "support/media_fixtures.h"
#include "support/player_process.h"

namespace vorn {
namespace {

using testing::MediaWorld;

// Five pure colours lying far apart, so that Near's tolerance still tells each frame from the
// others.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};

// Each channel within `tolerance` (the coder's colour conversion is not exact).
bool Near(uint32_t a, uint32_t b, int tolerance = 24) {
  // Checks the low three bytes one at a time; the top byte is never compared.
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// Reads the middle pixel of the frame and masks off the top byte.
uint32_t Centre(const TCustomDIBX* frame) { return frame->GetPixel(frame->Width() / 2, frame->Height() / 2) & 0xFFFFFF; }

TEST(Video, FramesReachTheSurfaceAtTheirTimesAndTheVideoEnds) {
  for (const char* container : {"asf", "avi"}) {
    MediaWorld world;
    testing::VideoClip clip;
    clip.colours = kColours;  // 5 frames at 10 per second
    clip.container = container;
    world.Put("clip.wmv", testing::VideoFile(clip));
    // With true the item gives frames through GetDC for its component to draw; with false it is an
    // overlay and gives none.
    TVideoItem* video = world.media->Video().AddItem("clip.wmv", true);
    EXPECT_EQ(video->GetSourceWidth(), 64);
    EXPECT_EQ(video->GetSourceHeight(), 48);
    // The container's word: ASF gives the last frame's time, AVI the whole length.
    EXPECT_GE(video->GetLen(), 400) << container;
    EXPECT_LE(video->GetLen(), 500) << container;
    EXPECT_EQ(video->GetDC(), nullptr) << "no frame before it plays";
    video->Play();
    // Each tick shows frame i, because the output clock moves on by 100 ms, one frame, at the end
    // of each pass.
    for (size_t i = 0; i < kColours.size(); ++i) {
      world.media->Video().TickAll();
      const TCustomDIBX* frame = video->GetDC();
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->BitCount(), 32);
      EXPECT_TRUE(Near(Centre(frame), kColours[i])) << container << " frame " << i << ": " << std::hex << Centre(frame);
      // NeedPaint is set by a new frame and cleared by reading it.
      EXPECT_TRUE(video->NeedPaint());
      EXPECT_FALSE(video->NeedPaint());
      EXPECT_FALSE(video->IsEnd());
      video->SetVisible(true);
      video->SetRect(TRect{0, 0, 64, 48}, TRect{0, 0, 64, 48});
      EXPECT_FALSE(world.media->Video().ShowsOverlays()) << "a captured video is drawn by its component";
      world.out.Advance(100);
    }
    world.media->Video().TickAll();
    // At 500 ms the ticks pass the last frame, so the video ends, stops playing and reports 500 as
    // its position.
    EXPECT_TRUE(video->IsEnd()) << container;
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(video->GetPosition(), 500);
    // The frame in the 16-bit forms the component may ask for.
    video->SetFrameBitCount(16);
    EXPECT_EQ(video->GetDC()->BitCount(), 16);
  }
}

TEST(Video, PausingHoldsTheFrameAndALoopStartsOver) {
  MediaWorld world;
  testing::VideoClip clip;
  clip.colours = kColours;
  world.Put("clip.wmv", testing::VideoFile(clip));
  TVideoItem* video = world.media->Video().AddItem("clip.wmv", true);
  video->SetAutoRepeat(true);
  video->Play();
  // At 150 ms the frame on screen is the one that runs from 100 to 199 ms, colour 1.
  world.out.Advance(150);
  world.media->Video().TickAll();
  EXPECT_TRUE(Near(Centre(video->GetDC()), kColours[1]));
  world.media->PauseAll();
  EXPECT_TRUE(video->IsPaused());
  // While paused, 300 ms of output clock moves neither the frame nor the position.
  world.out.Advance(300);
  world.media->Video().TickAll();
  EXPECT_TRUE(Near(Centre(video->GetDC()), kColours[1]));
  EXPECT_EQ(video->GetPosition(), 150);
  world.media->ResumeAll();
  // After the resume, 150 + 400 = 550 ms is past the 500 ms end, so with auto-repeat on the video
  // starts again at colour 0.
  world.out.Advance(400);  // 550 ms: past the end, so it starts over
  world.media->Video().TickAll();
  world.out.Advance(10);
  world.media->Video().TickAll();
  EXPECT_FALSE(video->IsEnd());
  EXPECT_TRUE(Near(Centre(video->GetDC()), kColours[0]));
  // 320 ms falls in frame 3, and GetDC shows it straight away without a tick.
  video->SetPosition(320);
  EXPECT_TRUE(Near(Centre(video->GetDC()), kColours[3]));
}

TEST(Video, TheSoundTrackPlaysAndTheOverlayDrawsOverTheScreen) {
  MediaWorld world;
  testing::VideoClip clip;
  clip.colours = {0x00FF00, 0x00FF00, 0x00FF00};
  clip.withSound = true;
  world.Put("clip.asf", testing::VideoFile(clip));
  TVideoItem* video = world.media->Video().AddItem("clip.asf", false);
  EXPECT_EQ(video->GetDC(), nullptr) << "an overlay gives no frame to copy";
  video->SetVol(0);
  video->Play();
  const std::vector<int16_t> heard = world.Listen(200);
  EXPECT_NEAR(testing::Peak(heard, 0, 2000), 8000, 1000);
  world.media->Video().TickAll();

  TDIBX screen;
  screen.SetSize(100, 80, 32);
  screen.Fill(0x000080);
  // The frame is drawn into the destination rectangle; (30,30) lies inside it, while (5,5) and
  // (50,30) lie outside.
  video->SetRect(TRect{0, 0, 64, 48}, TRect{10, 20, 42, 44});
  world.media->Video().DrawOverlays(screen);
  // An overlay that is not visible leaves the screen untouched.
  EXPECT_EQ(screen.GetPixel(30, 30) & 0xFFFFFF, 0x000080u) << "hidden until made visible";
  EXPECT_FALSE(world.media->Video().ShowsOverlays());
  video->SetVisible(true);
  EXPECT_TRUE(world.media->Video().ShowsOverlays());
  world.media->Video().DrawOverlays(screen);
  EXPECT_TRUE(Near(screen.GetPixel(30, 30) & 0xFFFFFF, 0x00FF00));
  EXPECT_EQ(screen.GetPixel(5, 5) & 0xFFFFFF, 0x000080u);
  EXPECT_EQ(screen.GetPixel(50, 30) & 0xFFFFFF, 0x000080u);
  // A 16-bit screen gets the frame in its own form.
  TDIBX screen16;
  screen16.SetSize(100, 80, 16);
  world.media->Video().DrawOverlays(screen16);
  // The 16-bit screen was never filled, so any nonzero pixel means the frame was drawn into it.
  EXPECT_NE(screen16.GetPixel(30, 30), 0u);
}

TEST(Video, TheEngineShowsOverlayVideosOverTheComposedScreenAndDropsThemWhenGone) {
  test::TempFolder folder;
  testing::GameSpec game;
  game.pages["main.vsb"] = "Wait\n";
  testing::WriteGameFolder(folder.Path(), game);
  testing::VideoClip clip;
  clip.colours = {0x00FF00, 0x00FF00, 0x00FF00};
  const std::vector<uint8_t> video = testing::VideoFile(clip);
  WriteFileAtomic(folder.File("clip.wmv"), video.data(), video.size());
  std::string why;
  EngineConfig config;
  config.gameArgs = {folder.Path()};
  config.exeFolder = folder.Path() + "/";
  config.gameIniPath = folder.File("game.ini");
  Engine engine(CreateHeadlessPlatform(BackendOptions{}, why), config);
  engine.Start();
  ASSERT_FALSE(engine.State().TerminateRequested);
  TVideoItem* item = engine.Media()->Video().AddItem("clip.wmv", false);
  // The overlay goes to the rectangle from (100,50) to (228,146), twice the size of the 64 by 48
  // source.
  item->SetRect(TRect{0, 0, 64, 48}, TRect{100, 50, 228, 146});
  item->SetVisible(true);
  item->Play();
  // Frames of 100 ms, as the loop runs them.
  const auto run = [&engine](int frames) {
    for (int i = 0; i < frames; ++i) {
      engine.State().GameClock += 100;
      engine.State().FrameDelta = 100;
      engine.Tick();
    }
  };
  run(3);
  const FrameBuffer& shown = engine.Services().display->Presented();
  ASSERT_EQ(shown.Width(), 640);
  EXPECT_TRUE(Near(shown.Pixel(150, 100), 0x00FF00)) << std::hex << shown.Pixel(150, 100);
  // Just left of the rectangle, and on its bottom edge at y 146, the screen stays black.
  EXPECT_EQ(shown.Pixel(99, 100) & 0xFFFFFF, 0u);
  EXPECT_EQ(shown.Pixel(150, 146) & 0xFFFFFF, 0u);
  // The composition underneath stays as the bases painted it.
  EXPECT_EQ(engine.Bases()->Composed().GetPixel(150, 100) & 0xFFFFFF, 0u);
  // Once the video is gone, the next frame shows the screen without it.
  engine.Media()->RemoveItem(item);
  run(1);
  EXPECT_EQ(engine.Services().display->Presented().Pixel(150, 100) & 0xFFFFFF, 0u);
  engine.FinalizeEngine();
}

TEST(Video, PictureWidthsOffTheConvertersBlockSizeStayInsideTheSurface) {
  // The converter writes whole blocks of pixels; a 42-pixel row once ran past the surface.
  for (int bits : {15, 16, 32}) {
    MediaWorld world;
    testing::VideoClip clip;
    clip.width = 42;
    clip.height = 18;
    clip.container = "avi";
    clip.colours = {0xFFFFFF, 0x000000};
    world.Put("odd.avi", testing::VideoFile(clip));
    TVideoItem* video = world.media->Video().AddItem("odd.avi", true);
    // Each pixel form in the list is tried on the same 42 by 18 AVI.
    video->SetFrameBitCount(bits);
    video->Play();
    const TCustomDIBX* frame = video->GetDC();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width(), 42);
    EXPECT_EQ(frame->BitCount(), bits);
    // The frame is read straight after Play, with no tick. Its first colour is white, so a zero at
    // the bottom-right pixel (41,17) would mean the last column was not written.
    EXPECT_NE(frame->GetPixel(41, 17), 0u) << bits;
  }
}

TEST(Video, DamagedVideoGivesAClearError) {
  // The message is kept in CP932 and compared as the bytes it converts to.
  EXPECT_EQ(Cp932ToUtf8(kBadVideoDataMessage),
            "\xE3\x83\x93\xE3\x83\x87\xE3\x82\xAA\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE3\x81\x8C"
            "\xE4\xB8\x8D\xE6\xAD\xA3\xE3\x81\xA7\xE3\x81\x99");
  MediaWorld world;
  testing::VideoClip clip;
  clip.colours = kColours;
  std::vector<uint8_t> cut = testing::VideoFile(clip);
  cut.resize(200);
  world.Put("cut.wmv", cut);
  world.Put("noise.avi", std::vector<uint8_t>(4000, 0x11));
  // An audio-only WMA is rejected as video with the same message as the damaged files.
  world.Put("sound.wma", testing::WmaFile(testing::Sine(44100, 2, 4410, 1000), 44100, 2));
  for (const char* name : {"cut.wmv", "noise.avi", "sound.wma"}) {
    try {
      world.media->Video().AddItem(name, true);
      ADD_FAILURE() << name;
    } catch (const EVornError& e) {
      EXPECT_EQ(std::string(e.what()), kBadVideoDataMessage) << name;
    }
  }
  // None of the rejected files leaves an item in the video manager.
  EXPECT_EQ(world.media->Video().Count(), 0u);
}

}  // namespace
}  // namespace vorn
