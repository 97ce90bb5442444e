// TVornMotion: a film motion attached to one control. Each step of the control's Tick advances
// the film by the frame time at 60 frames per second, loops or ends at the film's length, and
// hands the frame to the film, which positions the control. The film itself (a motion file's
// tracks) is a MotionFilm.
#pragma once

#include <cstdint>
#include <memory>

#include "components/object_ref.h"

namespace vorn {

class TVornControl;

// What a motion needs from a loaded film.
class MotionFilm {
 public:
  virtual ~MotionFilm() = default;
  // Frames at 60 per second; 0 for an empty film.
  virtual int32_t FrameCount() const = 0;
  // The frame a repeating motion loops back to.
  virtual int32_t LoopStart() const = 0;
  // True when the film's positions are relative to where the control stands.
  virtual bool RelativePositions() const = 0;
  // The point the film's positions are relative to, and the order its components take.
  virtual void SetOrigin(int32_t x, int32_t y) = 0;
  virtual void SetOrder(int32_t order) = 0;
  // Puts the control into its state at the frame.
  virtual void ApplyFrame(int32_t frame, TVornControl& control) = 0;
};

class TVornMotion {
 public:
  TVornMotion(TVornControl& control, std::unique_ptr<MotionFilm> film);
  ~TVornMotion();
  TVornMotion(const TVornMotion&) = delete;
  TVornMotion& operator=(const TVornMotion&) = delete;

  // One step of frameDelta ms; true exactly once, at the step where the film ended.
  bool Step(uint32_t frameDelta);

  int32_t Elapsed() const { return elapsed_; }
  int32_t Frame() const { return frame_; }
  bool Finished() const { return finished_; }
  MotionFilm& Film() { return *film_; }

 private:
  ObjectRef<TVornControl> control_;
  std::unique_ptr<MotionFilm> film_;
  int32_t elapsed_ = 0;  // ms
  int32_t frame_ = -1;   // none applied yet
  int countdown_ = 2;
  bool finished_ = false;
  int32_t lastX_ = 0, lastY_ = 0;
};

}  // namespace vorn
