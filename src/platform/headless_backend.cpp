// The headless backend: a frame buffer instead of a window, scripted input keyed by frame,
// scripted dialog answers echoed to standard error, a null sound device paced by the game
// clock, a fixed-step clock.
// SIGINT and SIGTERM ask for the normal shutdown (stop_request.h), as in a window.
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "resources/error.h"

namespace vorn {

namespace {

// The number of the frame about to run, shared by the display (which learns it) and the
// dialogs (which tell a loop of boxes from boxes of different frames).
struct FrameProgress {
  uint32_t upcomingFrame = 0;
};

// The desktop of a headless run: 1920 x 1080 at the --depth asked for (32 by default).
DisplayMode HeadlessDesktop(int depth) {
  DisplayMode m;
  m.width = 1920;
  m.height = 1080;
  m.bitCount = depth == 32 ? 32 : 16;
  m.fiveFiveFive = depth == 15;
  m.refreshRate = 60;
  return m;
}

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(std::vector<ScriptedInput> input, std::shared_ptr<FrameProgress> progress, int depth)
      : input_(std::move(input)), desktop_(HeadlessDesktop(depth)), current_(desktop_), progress_(std::move(progress)) {}

  void Open(const std::string&, int, int) override {}
  void ApplyLayout(const WindowLayout& layout) override {
    layout_ = layout;
    if (presented_.Width() != layout.screenWidth || presented_.Height() != layout.screenHeight)
      presented_.Resize(layout.screenWidth, layout.screenHeight);
  }
  void Show() override {}
  void SetCaption(const std::string&) override {}

  void PresentFrame(const FrameView& frame, std::span<const TRect> rects) override {
    if (presented_.Width() != frame.width || presented_.Height() != frame.height) {
      presented_.Resize(frame.width, frame.height);
      presented_.CopyFrom(frame, 0, 0, frame.width, frame.height);
      return;
    }
    for (const TRect& r : rects) presented_.CopyFrom(frame, r.left, r.top, r.Width(), r.Height());
  }
  const FrameBuffer& Presented() const override { return presented_; }

  void PumpEvents(uint32_t upcomingFrame, InputSink& sink) override {
    progress_->upcomingFrame = upcomingFrame;
    // A pointer the game moved arrives as a move, as a window system reports a warp; the
    // scripted events of the frame come after it.
    if (warp_) {
      InputEvent move;
      move.kind = InputKind::MouseMove;
      move.x = warp_->first;
      move.y = warp_->second;
      warp_.reset();
      sink.HandleInput(move);
    }
    while (next_ < input_.size() && input_[next_].frame <= upcomingFrame)
      sink.HandleInput(input_[next_++].event);
  }

  bool SetFullScreen(bool full) override {
    fullScreen_ = full;
    current_ = desktop_;
    return true;
  }
  bool IsFullScreen() const override { return fullScreen_; }
  void WarpPointer(int x, int y) override { warp_ = std::make_pair(x, y); }
  DisplayMode DesktopMode() const override { return desktop_; }
  // One mode of the game screen's size, so full-screen screenshots are the game's pixels.
  std::vector<DisplayMode> ListModes(int gameWidth, int gameHeight) const override {
    DisplayMode m = desktop_;
    m.width = gameWidth;
    m.height = gameHeight;
    return {m};
  }
  bool EnterMode(const DisplayMode& mode) override {
    fullScreen_ = true;
    current_ = mode;
    return true;
  }
  DisplayMode CurrentMode() const override { return current_; }
  void WorkArea(int& x, int& y, int& width, int& height) const override {
    x = 0;
    y = 0;
    width = 1920;
    height = 1080;
  }

 private:
  std::vector<ScriptedInput> input_;
  DisplayMode desktop_;
  DisplayMode current_;
  size_t next_ = 0;
  std::optional<std::pair<int, int>> warp_;
  WindowLayout layout_;
  FrameBuffer presented_;
  bool fullScreen_ = false;
  std::shared_ptr<FrameProgress> progress_;
};

// Answers from the --answer list, one per box, the last repeating (none given: the first
// button). Once the list is used up, nothing in a headless run can change what a box is
// answered, so the same box coming back again and again within one frame is a loop that
// would spin for ever (a disk prompt retried with OK): after kLoopLimit showings the run is
// stopped through the normal shutdown, with a failure status.
class HeadlessDialogs final : public Dialogs {
 public:
  static constexpr int kLoopLimit = 10;

  HeadlessDialogs(std::vector<DialogAnswer> answers, std::shared_ptr<FrameProgress> progress, StopRequest& stop)
      : answers_(std::move(answers)), progress_(std::move(progress)), stop_(stop) {}

  DialogAnswer ShowText(const std::string& text, const std::string& caption, DialogIcon,
                        DialogButtons buttons) override {
    std::fprintf(stderr, "dialog: %s\n", text.c_str());
    std::fflush(stderr);
    if (stop_.Requested()) return ClosingAnswer(buttons);
    if (next_ < answers_.size()) return FitAnswer(answers_[next_++], buttons);
    const DialogAnswer repeated = answers_.empty() ? DialogAnswer::Ok : answers_.back();
    if (progress_->upcomingFrame != loopFrame_) {
      loopFrame_ = progress_->upcomingFrame;
      shown_.clear();
    }
    if (++shown_[{text, caption, buttons}] >= kLoopLimit) {
      std::fprintf(stderr,
                   "vornplayer: the dialog \"%s\" came back %d times with the same answer and "
                   "nothing else can answer it; stopping the run\n",
                   text.c_str(), kLoopLimit);
      stop_.Request(1);
      return ClosingAnswer(buttons);
    }
    return FitAnswer(repeated, buttons);
  }

 private:
  std::vector<DialogAnswer> answers_;
  size_t next_ = 0;
  std::shared_ptr<FrameProgress> progress_;
  StopRequest& stop_;
  uint32_t loopFrame_ = 0;
  std::map<std::tuple<std::string, std::string, DialogButtons>, int> shown_;
};

// A sound device that plays nothing: it opens in any format and renders exactly the bytes
// the engine pulls, so mixing, positions and ends follow the game clock deterministically
// (and --record-audio can keep what was mixed).
class NullAudioDevice final : public AudioDevice {
 public:
  bool Open(const AudioFormat& format) override {
    format_ = format;
    open_ = true;
    return true;
  }
  bool IsOpen() const override { return open_; }
  AudioFormat Format() const override { return format_; }
  void SetFill(FillCallback fill) override { fill_ = std::move(fill); }
  void Pause(bool paused) override { paused_ = paused; }
  void Close() override {
    open_ = false;
    fill_ = nullptr;
  }
  bool IsPaced() const override { return true; }
  void Pull(size_t bytes) override {
    if (!open_ || bytes == 0) return;
    scratch_.resize(bytes);
    if (fill_ && !paused_)
      fill_(scratch_.data(), bytes);
  }

 private:
  AudioFormat format_;
  FillCallback fill_;
  std::vector<uint8_t> scratch_;
  bool open_ = false;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<Platform> CreateHeadlessPlatform(const BackendOptions& options, std::string& whyNot) {
  auto platform = std::make_unique<Platform>();
  platform->backendName = "headless";
  auto progress = std::make_shared<FrameProgress>();
  platform->clock = std::make_unique<FixedStepClock>();
  platform->wallClock = std::make_unique<SteppedWallClock>(
      *platform->clock, options.startDateMs ? *options.startDateMs : HeadlessStartMs());
  platform->display = std::make_unique<HeadlessDisplay>(options.input, progress, options.depth);
  platform->audio = std::make_unique<NullAudioDevice>();
  platform->dialogs = std::make_unique<HeadlessDialogs>(options.answers, progress, platform->stop);
  try {
    platform->fonts = CreateFontSource();
  } catch (const EVornError& e) {
    whyNot = e.what();
    return nullptr;
  }
  return platform;
}

}  // namespace vorn
