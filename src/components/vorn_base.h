// TVornBase: one of the two full-screen layers of a screen-base list ("\001BASE0" and
// "\001BASE1"). It owns its private surface (drawn into while it is not shown directly, and
// while a transition runs), a second colour-keyed surface of the same size, the dirty
// rectangles to repaint, and the mouse state the window writes and the list's input step
// reads. TVornBaseCinema is the variant a cinema component owns: it stands where the cinema
// stands and passes its dirty rectangles on to the cinema's own base.
#pragma once

#include <cstdint>
#include <string>

#include "components/object_ref.h"
#include "components/vorn_control.h"
#include "graphics/dibx.h"
#include "resources/clip_list.h"

namespace vorn {

// The mouse as one base sees it. The window writes the position, the held flags and the
// press and wheel edges; the list's input step copies the edges for the tick and keeps the
// capture flags and the hover target.
struct BaseMouse {
  int32_t x = 0, y = 0;
  bool moved = false;
  bool leftPressIn = false, rightPressIn = false, wheelDownIn = false, wheelUpIn = false;
  // The copies visible during the current tick.
  bool leftPressed = false, rightPressed = false, wheelDown = false, wheelUp = false;
  bool leftHeld = false, rightHeld = false;
  bool leftCaptured = false, rightCaptured = false;
  ObjectRef<TVornControl> hover;
  std::string cursorInUse;
};

class TVornBase : public TVornControl {
 public:
  // The colour key of the second surface.
  static constexpr int64_t kKeyedSurfaceColour = 0x800080;

  explicit TVornBase(int index);

  int Index() const { return index_; }
  bool IsBase() const override { return true; }
  TVornBase* Base() const override { return const_cast<TVornBase*>(this); }
  bool WantsDefaultName() const override { return false; }
  // A base has no parent.
  void SetParent(TVornControl*) override {}

  TDIBX& Surface() { return surface_; }
  TDIBX& KeyedSurface() { return keyed_; }
  // Sizes both surfaces and the base's bounds; everything becomes dirty.
  void Resize(int32_t width, int32_t height, int bits);
  void ReleaseSurfaces() override;
  void RestoreSurfaces() override;

  // The shown base paints into the list's composed surface while no transition runs; every
  // other base into its own surface.
  TCustomDIBX* TargetSurface() const override;

  // Dirty rectangles in screen coordinates.
  TClipList& Dirty() { return dirty_; }
  const TClipList& Dirty() const { return dirty_; }
  // Clipped to the base; merged with near rectangles.
  virtual void AddDirtyRect(const TRect& rect);
  void MarkAllDirty();
  // Repaints every dirty rectangle: the base colour (when not negative), then the children.
  void PaintDirty();

  BaseMouse& Mouse() { return mouse_; }
  const BaseMouse& Mouse() const { return mouse_; }
  // The pointer moved to (x, y) (window input).
  void SetMousePosition(int32_t x, int32_t y);

  // Clicks on the bare base are the script's (left and right click flags): it neither
  // captures the mouse nor consumes the press.
  void LButtonDown(int32_t x, int32_t y) override;
  void RButtonDown(int32_t x, int32_t y) override;

 protected:
  int index_;
  TDIBX surface_;
  TDIBX keyed_;
  TClipList dirty_;
  BaseMouse mouse_;
  int32_t surfaceWidth_ = 0, surfaceHeight_ = 0;
  int bits_ = 32;
};

// A base of a cinema component's own list: positioned, clipped and painted where the cinema
// is; its dirty rectangles, clipped to the cinema, go to the cinema's base as well.
class TVornBaseCinema : public TVornBase {
 public:
  TVornBaseCinema(int index, TVornControl& owner);

  int32_t AbsLeft() const override;
  int32_t AbsTop() const override;
  bool ClipToClient(TRect& rect) const override;
  TCustomDIBX* TargetSurface() const override;
  void AddDirtyRect(const TRect& rect) override;
  TVornControl* Owner() const { return owner_.Get(); }

 private:
  ObjectRef<TVornControl> owner_;
};

}  // namespace vorn
