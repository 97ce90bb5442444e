// Message boxes and the window on both backends: the headless answer list and its loop stop,
// the player's own box (layout, painting, pointer and keys), the SDL backend falling back to
// it where SDL has no box and never answering for the user, the window's place after full
// screen, and lock files that do not pile up.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/backend.h"
#include "platform/modal_box.h"
#include "platform/native.h"
#include "platform/stop_request.h"
#include "support/player_process.h"

namespace vorn {
namespace {

TEST(Dialogs, ClosingAnswerIsCancelOrNoOrTheOnlyButton) {
  EXPECT_EQ(ClosingAnswer(DialogButtons::Ok), DialogAnswer::Ok);
  EXPECT_EQ(ClosingAnswer(DialogButtons::OkCancel), DialogAnswer::Cancel);
  EXPECT_EQ(ClosingAnswer(DialogButtons::YesNo), DialogAnswer::No);
  EXPECT_EQ(ClosingAnswer(DialogButtons::YesNoCancel), DialogAnswer::Cancel);
}

std::unique_ptr<Platform> Headless(std::vector<DialogAnswer> answers) {
  BackendOptions options;
  options.answers = std::move(answers);
  std::string why;
  std::unique_ptr<Platform> p = CreateHeadlessPlatform(options, why);
  EXPECT_TRUE(p) << why;
  return p;
}

struct NoSink : InputSink {
  void HandleInput(const InputEvent&) override {}
};

TEST(HeadlessDialogs, AnswersComeFromTheListOnePerBoxTheLastRepeating) {
  std::unique_ptr<Platform> p = Headless({DialogAnswer::Ok, DialogAnswer::Cancel, DialogAnswer::No});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(p->dialogs->ShowText("a", "", DialogIcon::Information, DialogButtons::OkCancel), DialogAnswer::Ok);
  EXPECT_EQ(p->dialogs->ShowText("b", "", DialogIcon::Information, DialogButtons::OkCancel), DialogAnswer::Cancel);
  EXPECT_EQ(p->dialogs->ShowText("c", "", DialogIcon::Question, DialogButtons::YesNo), DialogAnswer::No);
  EXPECT_EQ(p->dialogs->ShowText("d", "", DialogIcon::Question, DialogButtons::OkCancel), DialogAnswer::Cancel);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dialog: a\ndialog: b\ndialog: c\ndialog: d\n");
  EXPECT_FALSE(p->stop.Requested());
}

TEST(HeadlessDialogs, TheSameBoxAgainAndAgainInOneFrameStopsTheRun) {
  std::unique_ptr<Platform> p = Headless({});
  NoSink sink;
  ::testing::internal::CaptureStderr();
  // Boxes in different frames are not a loop, however many there are.
  for (uint32_t frame = 1; frame <= 30; ++frame) {
    p->display->PumpEvents(frame, sink);
    EXPECT_EQ(p->dialogs->ShowText("saved", "", DialogIcon::Information, DialogButtons::Ok), DialogAnswer::Ok);
  }
  EXPECT_FALSE(p->stop.Requested());
  // Within one frame two boxes taking turns: the first to come back ten times stops the run.
  p->display->PumpEvents(31, sink);
  int shown = 0;
  while (!p->stop.Requested() && shown < 100) {
    const char* text = shown % 2 == 0 ? "insert disc" : "quit?";
    const DialogAnswer a = p->dialogs->ShowText(text, "", DialogIcon::Information, DialogButtons::OkCancel);
    ++shown;
    EXPECT_EQ(a, p->stop.Requested() ? DialogAnswer::Cancel : DialogAnswer::Ok);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown, 19);
  EXPECT_TRUE(p->stop.Requested());
  EXPECT_EQ(p->stop.ExitStatus(), 1);
  EXPECT_NE(err.find("the dialog \"insert disc\" came back 10 times"), std::string::npos) << err;
}

std::unique_ptr<FontSource>& Fonts() {
  static std::unique_ptr<FontSource> fonts = CreateFontSource();
  return fonts;
}

// Dark pixels (text) inside a rectangle of the box.
int DarkPixels(const FrameBuffer& fb, const ModalBox::Rect& r) {
  int dark = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if ((fb.Pixel(x, y) & 0xFF) < 0x60) ++dark;
  return dark;
}

TEST(ModalBox, ButtonsInOrderWithTheirLabelsAndTheTextDrawn) {
  const struct {
    DialogButtons buttons;
    std::vector<DialogAnswer> order;
  } cases[] = {
      {DialogButtons::Ok, {DialogAnswer::Ok}},
      {DialogButtons::OkCancel, {DialogAnswer::Ok, DialogAnswer::Cancel}},
      {DialogButtons::YesNo, {DialogAnswer::Yes, DialogAnswer::No}},
      {DialogButtons::YesNoCancel, {DialogAnswer::Yes, DialogAnswer::No, DialogAnswer::Cancel}},
  };
  for (const bool japanese : {false, true}) {
    for (const auto& c : cases) {
      // "ディスクを入れてください"
      ModalBox box(*Fonts(), "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF\xE3\x82\x92\xE5\x85\xA5\xE3\x82\x8C"
                             "\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84",
                   "Caption", DialogIcon::Information, c.buttons, japanese);
      ASSERT_EQ(box.ButtonCount(), static_cast<int>(c.order.size()));
      for (int i = 0; i < box.ButtonCount(); ++i) {
        const ModalBox::Rect r = box.ButtonRect(i);
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.w, box.Width());
        EXPECT_LE(r.y + r.h, box.Height());
        if (i > 0) {
          EXPECT_GT(r.x, box.ButtonRect(i - 1).x + box.ButtonRect(i - 1).w);
        }
        EXPECT_GT(DarkPixels(box.Pixels(), {r.x + 2, r.y + 2, r.w - 4, r.h - 4}), 5) << "label " << i;
        // A click (press and release on the button) answers with it.
        ModalBox clicked = box;
        clicked.PointerDown(r.x + r.w / 2, r.y + r.h / 2);
        EXPECT_EQ(clicked.PointerUp(r.x + r.w / 2, r.y + r.h / 2), c.order[static_cast<size_t>(i)]);
      }
      // The text lies between the caption bar and the buttons.
      EXPECT_GT(DarkPixels(box.Pixels(), {50, 24, box.Width() - 60, box.ButtonRect(0).y - 30}), 40);
    }
  }
}

TEST(ModalBox, OnlyWhatTheUserDoesAnswers) {
  ModalBox box(*Fonts(), "Insert the disc", "Game", DialogIcon::Question, DialogButtons::YesNoCancel, false);
  const ModalBox::Rect yes = box.ButtonRect(0), no = box.ButtonRect(1);
  // Moving, pressing outside, or pressing on one button and letting go on another: no answer.
  box.PointerMove(yes.x + 1, yes.y + 1);
  box.PointerDown(2, 2);
  EXPECT_EQ(box.PointerUp(yes.x + 1, yes.y + 1), std::nullopt);
  box.PointerDown(yes.x + 1, yes.y + 1);
  EXPECT_EQ(box.PointerUp(no.x + 1, no.y + 1), std::nullopt);
  // Keys: Enter takes the focused button (the first, then where Tab and the arrows move it),
  // Escape closes the box.
  ModalBox keys(*Fonts(), "Insert the disc", "Game", DialogIcon::Question, DialogButtons::YesNoCancel, false);
  EXPECT_EQ(keys.Key(BoxKey::Tab), std::nullopt);
  EXPECT_EQ(keys.Key(BoxKey::Right), std::nullopt);
  EXPECT_EQ(keys.Focused(), 2);
  EXPECT_EQ(keys.Key(BoxKey::Right), std::nullopt);  // round to the first
  EXPECT_EQ(keys.Key(BoxKey::Left), std::nullopt);   // and back to the last
  EXPECT_EQ(keys.Key(BoxKey::Enter), DialogAnswer::Cancel);
  EXPECT_EQ(keys.Key(BoxKey::Left), std::nullopt);
  EXPECT_EQ(keys.Key(BoxKey::Space), DialogAnswer::No);
  EXPECT_EQ(keys.Key(BoxKey::Escape), DialogAnswer::Cancel);
  ModalBox yesNo(*Fonts(), "Quit?", "Game", DialogIcon::Question, DialogButtons::YesNo, false);
  EXPECT_EQ(yesNo.Key(BoxKey::Escape), DialogAnswer::No);
  EXPECT_EQ(yesNo.Key(BoxKey::Enter), DialogAnswer::Yes);
}

TEST(ModalBox, LongTextWrapsToAReadableWidth) {
  std::string latin, japanese;
  for (int i = 0; i < 60; ++i) latin += "word" + std::to_string(i) + " ";
  for (int i = 0; i < 120; ++i) japanese += "\xE3\x81\x82";  // "あ" without any space
  for (const std::string& text : {latin, japanese}) {
    ModalBox box(*Fonts(), text, "Caption", DialogIcon::Warning, DialogButtons::Ok, false);
    EXPECT_LE(box.Width(), 520);
    ModalBox one(*Fonts(), "x", "Caption", DialogIcon::Warning, DialogButtons::Ok, false);
    EXPECT_GT(box.Height(), one.Height() + 20);  // several lines, not one very long one
  }
}

// The SDL backend on SDL's dummy video driver, without any display: SDL cannot show a
// message box there, as on an X server without its fonts.
class SdlWithoutSystemBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "VORNPLAYER_OWN_MESSAGE_BOX"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string why;
    platform_ = CreateSdlPlatform(BackendOptions{}, why);
    ASSERT_TRUE(platform_) << why;
  }
  void TearDown() override {
    platform_.reset();
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  static void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(SdlWithoutSystemBoxes, OurOwnBoxAsksAndTheUsersKeyAnswers) {
  ::testing::internal::CaptureStderr();
  PushKey(SDLK_TAB);
  PushKey(SDLK_RETURN);
  EXPECT_EQ(platform_->dialogs->ShowText("Insert disc 2", "Game", DialogIcon::Information, DialogButtons::OkCancel),
            DialogAnswer::Cancel);
  PushKey(SDLK_RETURN);
  EXPECT_EQ(platform_->dialogs->ShowText("Quit?", "Game", DialogIcon::Question, DialogButtons::YesNo),
            DialogAnswer::Yes);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dialog: Insert disc 2\ndialog: Quit?\n");
  EXPECT_FALSE(platform_->stop.Requested());
}

TEST_F(SdlWithoutSystemBoxes, QuitWhileABoxIsUpClosesItAndAsksThePlayerToStop) {
  ::testing::internal::CaptureStderr();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The quit button's question: never Yes unless the user says so.
  EXPECT_EQ(platform_->dialogs->ShowText("Quit?", "Game", DialogIcon::Question, DialogButtons::YesNo),
            DialogAnswer::No);
  EXPECT_TRUE(platform_->stop.Requested());
  EXPECT_EQ(platform_->stop.ExitStatus(), 0);
  // Once asked to stop, no box is shown any more.
  EXPECT_EQ(platform_->dialogs->ShowText("Insert disc", "Game", DialogIcon::Information, DialogButtons::OkCancel),
            DialogAnswer::Cancel);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "dialog: Quit?\n");
}

TEST_F(SdlWithoutSystemBoxes, LeavingFullScreenPutsTheWindowBackWhereTheUserHadIt) {
  Display& display = *platform_->display;
  display.Open("Game", 563, 425);
  WindowLayout layout;
  layout.clientWidth = layout.screenWidth = 640;
  layout.clientHeight = 480 + kDockHeight;
  layout.screenHeight = 480;
  layout.panelY = kDockHeight;
  display.ApplyLayout(layout);
  int x = 0, y = 0;
  ASSERT_TRUE(display.WindowPosition(x, y));
  int ax, ay, aw, ah;
  display.WorkArea(ax, ay, aw, ah);
  const Point centred = CentreInArea(ax, ay, aw, ah, 640, 480 + kDockHeight);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(centred.x, centred.y));
  display.MoveWindow(37, 41);  // the user drags the window
  ASSERT_TRUE(display.SetFullScreen(true));
  display.ApplyLayout(layout);
  ASSERT_TRUE(display.SetFullScreen(false));
  display.ApplyLayout(layout);
  ASSERT_TRUE(display.WindowPosition(x, y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(37, 41));
}

TEST(Native, LockFilesGoWithTheirHolderAndAbandonedOnesAreRemoved) {
  test::TempFolder folder;
  const std::string path = folder.File("vornplayer-1.lock");
  {
    std::unique_ptr<FileLock> lock = FileLock::TryAcquire(path);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));

  // A file nobody holds (its player was killed) goes; a held one and other files stay.
  test::WriteTextFile(folder.File("vornplayer-2.lock"), "");
  test::WriteTextFile(folder.File("other.lock"), "");
  std::unique_ptr<FileLock> held = FileLock::TryAcquire(folder.File("vornplayer-3.lock"));
  ASSERT_TRUE(held);
  FileLock::RemoveAbandoned(folder.Path(), "vornplayer-", ".lock");
  EXPECT_FALSE(std::filesystem::exists(folder.File("vornplayer-2.lock")));
  EXPECT_TRUE(std::filesystem::exists(folder.File("vornplayer-3.lock")));
  EXPECT_TRUE(std::filesystem::exists(folder.File("other.lock")));
  EXPECT_FALSE(FileLock::TryAcquire(folder.File("vornplayer-3.lock")));
}

TEST(StopSignals, TheFirstEndsASystemBoxsHelperAndTheSecondTheProcess) {
  // In a child process of its own: the signal flag stays set for the whole process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);  // never hang the test
    InstallStopSignals();
    const pid_t helper = fork();  // stands for the process SDL shows its box from
    if (helper == 0) {
      alarm(10);
      for (;;) pause();
    }
    SetSystemBoxUp(true);
    raise(SIGTERM);
    int status = 0;
    waitpid(helper, &status, 0);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || !StopSignalled()) _exit(1);
    raise(SIGTERM);
    _exit(2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

}  // namespace
}  // namespace vorn
