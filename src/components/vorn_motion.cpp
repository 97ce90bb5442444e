// A film motion's step: 60 frames per second on the frame clock, loop or end.
#include "components/vorn_motion.h"

#include <algorithm>

#include "components/vorn_control.h"
#include "resources/numeric.h"

namespace vorn {

namespace {

// One frame lasts 1000/60 ms, about 16.67 ms, so 50 ms of elapsed time is frame 3.
constexpr long double kMsPerFrame = 1000.0L / 60.0L;

}  // namespace

TVornMotion::TVornMotion(TVornControl& control, std::unique_ptr<MotionFilm> film)
    : control_(&control), film_(std::move(film)) {}

TVornMotion::~TVornMotion() = default;

bool TVornMotion::Step(uint32_t frameDelta) {
  TVornControl* control = control_.Get();
  if (!control || finished_) return false;

  // countdown_ starts at 2, so only the first step sets the film's origin and order; after the
  // countdown, the origin follows the control only when the film uses relative positions.
  const bool first = countdown_ == 2;
  if (countdown_ > 0) {
    --countdown_;
    if (first) {
      film_->SetOrigin(control->Left(), control->Top());
      film_->SetOrder(control->Priority());
    }
  } else if ((control->Left() != lastX_ || control->Top() != lastY_) && film_->RelativePositions()) {
    film_->SetOrigin(control->Left(), control->Top());
  }
  lastX_ = control->Left();
  lastY_ = control->Top();

  // Paused motions keep their time, and elapsed time stops at INT32_MAX instead of overflowing.
  if (!control->AniPaused())
    elapsed_ = static_cast<int32_t>(std::min<int64_t>(int64_t{elapsed_} + frameDelta, INT32_MAX));
  const int32_t count = film_->FrameCount();
  if (count <= 0) {
    // An empty film has nothing to show: it ends at its first step.
    finished_ = true;
    return true;
  }
  int32_t frame = static_cast<int32_t>(RoundHalfEven(elapsed_ / kMsPerFrame));
  bool ended = false;
  if (frame >= count) {
    if (control->PropBool(PR_REPEAT)) {
      // Example: frame 130 of 120 with loop start 10 gives 10+10=20, clamped to 0..119; elapsed
      // restarts at about 333 ms.
      frame = static_cast<int32_t>(std::clamp<int64_t>(int64_t{film_->LoopStart()} + frame % count, 0, count - 1));
      elapsed_ = static_cast<int32_t>(RoundHalfEven(frame * kMsPerFrame));
    } else {
      frame = count - 1;
      finished_ = true;
      ended = true;
    }
  }
  // The first step applies its frame even when it matches frame_.
  if (frame != frame_ || first) {
    frame_ = frame;
    film_->ApplyFrame(frame, *control);
  }
  return ended;
}

}  // namespace vorn
