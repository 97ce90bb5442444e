// TVornControl: a visual component. It has a rectangle relative to its parent (with offsets,
// zoomed positions, film-motion positions, plus values and a clip rectangle), children kept in
// drawing order, mouse and key handlers, and the common behaviour of every visual kind:
// invalidation into its base's dirty rectangles, painting of its children, hit testing by
// mouse mode, event raising, focus finding, an attached film motion and its saved form.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/vorn_object.h"
#include "graphics/rect.h"

namespace vorn {

class TArrayString;
class TCustomDIBX;
class TVornMotion;

// The handler strings of a control, and the event each one raises.
enum class HandlerSlot : uint8_t {
  MouseMove, MouseIn, MouseOut, LButtonDown, LButtonUp, RButtonDown, RButtonUp, WheelDown, WheelUp,
  KeyDown, KeyUp, KeyRepeat, FocusIn, FocusOut,
};
inline constexpr int kHandlerSlotCount = 14;
// The event identifier (PR_ number of the handler property) of a slot.
int HandlerEventId(HandlerSlot slot);

// Hit-test modes: bit n set means a control with ignore-mouse value n qualifies.
inline constexpr int kHitLeftPress = 17;
inline constexpr int kHitRightPress = 9;
inline constexpr int kHitHover = 29;
inline constexpr int kHitEditPlacement = 31;

// A rectangle from position and size, computed in 64 bits and saturated to the int32 range.
TRect RectOfSize(int64_t x, int64_t y, int64_t width, int64_t height);

class TVornControl : public TVornComponent {
 public:
  TVornControl();
  ~TVornControl() override;

  TVornControl* AsControl() override { return this; }
  const TVornControl* AsControl() const override { return this; }

  // Tree.
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override;
  TVornControl* Parent() const override { return parent_; }
  // Nothing when it is the current parent, would make a cycle, or belongs to another list.
  void SetParent(TVornControl* parent) override;
  int ChildCount() const override { return static_cast<int>(children_.size()); }
  TVornControl* Child(int i) const override;
  const std::vector<TVornControl*>& Children() const { return children_; }
  TVornBase* Base() const override;
  bool Contains(const TVornObject* object) const override;
  bool InCabinet() const override;
  bool IsShowing() const override;
  virtual void AddChild(TVornControl* child);
  virtual void RemoveChild(TVornControl* child);
  // Keeps the children in drawing order (first drawn first).
  virtual void SortChildren();
  // Afterimages sort by their opacity among themselves (drawing order).
  virtual bool IsBlurTrail() const { return false; }

  // Geometry (relative to the parent).
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t OffsetX() const { return offsetX_; }
  int32_t OffsetY() const { return offsetY_; }
  bool PosZoomed() const { return posZoomed_; }
  int32_t PlusX() const { return plusX_; }
  int32_t PlusY() const { return plusY_; }
  int32_t MotionX() const { return motionX_; }
  int32_t MotionY() const { return motionY_; }
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  void SetOffset(int32_t x, int32_t y);
  void SetPlus(int32_t x, int32_t y);
  void SetPosZoomed(bool on);
  // The position a film motion gives the control while it is attached.
  void SetMotionPos(int32_t x, int32_t y);
  // The clip rectangle relative to the control; a width or height below 1 means none.
  void SetClip(int32_t left, int32_t top, int32_t width, int32_t height);
  bool HasClip() const { return clipWidth_ >= 1 && clipHeight_ >= 1; }
  // What the kind contributes: zoom (256 = 100 %), flips, scroll of its children, and the
  // private surface its children are positioned on (none by default).
  virtual int32_t ZoomX() const { return 256; }
  virtual int32_t ZoomY() const { return 256; }
  virtual bool FlipH() const { return false; }
  virtual bool FlipV() const { return false; }
  virtual int32_t ScrollX() const { return 0; }
  virtual int32_t ScrollY() const { return 0; }
  virtual const TCustomDIBX* OwnSurface() const { return nullptr; }
  virtual int32_t AbsLeft() const;
  virtual int32_t AbsTop() const;
  // (AbsLeft, AbsTop, width, height) on the screen.
  virtual TRect GetBoundsRect() const;
  // The clip rectangle on the screen; empty when the control has none.
  TRect ClipRect() const;

  // Appearance and input settings.
  int32_t Color() const { return color_; }
  void SetColor(int32_t colour);
  uint8_t IgnoreMouse() const { return ignoreMouse_; }
  void SetIgnoreMouse(uint8_t value) { ignoreMouse_ = value; }
  bool HandlesKeys() const { return handleKeys_; }
  void SetHandlesKeys(bool on);
  bool AniPaused() const { return aniPaused_; }
  void SetAniPaused(bool on) { aniPaused_ = on; }
  const std::string& Cursor() const { return cursor_; }
  void SetCursor(std::string file) { cursor_ = std::move(file); }
  const TRect& AuxRect() const { return auxRect_; }
  void SetAuxRect(const TRect& r) { auxRect_ = r; }
  bool Highlight() const { return highlight_; }
  void SetHighlight(bool on);
  const std::string& Handler(HandlerSlot slot) const { return handlers_[static_cast<size_t>(slot)]; }
  void SetHandler(HandlerSlot slot, std::string handler) { handlers_[static_cast<size_t>(slot)] = std::move(handler); }
  // PR_PAUSED of the kind.
  bool Paused() const { return PropBool(PR_PAUSED); }

  // Drawing.
  void Invalidate() override;
  // Passes a rectangle that must be repainted up to the parent (kinds with surfaces of their
  // own note it).
  virtual void InvalidateRect(const TRect& rect);
  // Restricts a rectangle to what this control lets its children show; false when nothing is
  // left.
  virtual bool ClipToClient(TRect& rect) const;
  // The surface this control paints into (its parent's child surface, up to the base), and
  // the one its children paint into.
  virtual TCustomDIBX* TargetSurface() const;
  virtual TCustomDIBX* ChildSurface() const { return TargetSurface(); }
  // Paints the control into dst, whose clip rectangle is set to the area to repaint; the
  // default paints the children (and the highlight frame).
  virtual void Paint(TCustomDIBX& dst);
  void PaintChildren(TCustomDIBX& dst);
  // True when Paint sets every pixel of the bounds (inside the clip rectangle) without reading
  // what lies under it; what such a control hides is not painted at all.
  virtual bool CoversBounds() const { return false; }
  virtual void ClipChanged();

  // Mouse. Coordinates are screen pixels; events carry them relative to AbsLeft/AbsTop.
  virtual TVornControl* HitTest(int32_t x, int32_t y, int mode);
  virtual void LButtonDown(int32_t x, int32_t y);
  virtual void LButtonUp(int32_t x, int32_t y);
  virtual void RButtonDown(int32_t x, int32_t y);
  virtual void RButtonUp(int32_t x, int32_t y);
  virtual void MouseMove(int32_t x, int32_t y);
  virtual void MouseLeave(TVornControl* newTarget);
  virtual void MouseEnter();
  void RaiseWheel(bool down);
  // Called every tick while the mouse is captured by this control.
  virtual void CaptureTick() {}
  // The right-click list asks: true when a right click closed the component.
  virtual bool RightClickClose() { return false; }

  // Keys and focus.
  // The topmost visible descendant that handles keys, or null.
  virtual TVornControl* FindFocusable();
  virtual void RaiseKeyDown(const std::vector<int>& codes);
  virtual void RaiseKeyUp(const std::vector<int>& codes);
  virtual void RaiseKeyRepeat(const std::vector<int>& codes);
  // The control became the keyboard focus (edit controls take the native focus here).
  virtual void FocusGained() {}

  // Film motion.
  TVornMotion* Motion() const { return motion_.get(); }
  void AttachMotion(std::unique_ptr<TVornMotion> motion);
  // Frees the motion; the motion position and order go back to 0.
  void DetachMotion();
  void LoadMotion(const std::string& file) override;
  bool Tick() override;

  // Queues an event of this control when the handler is not empty and events are not
  // suppressed; with `once`, not while one of this control and event is queued. True when
  // queued.
  bool RaiseEvent(uint8_t eventId, const std::string& handler, const TArrayString& args, bool once);

  void GetProperty(int id, PropValue& out) const override;
  void SetProperty(int id, const PropValue& v) override;
  void Transfer(SaveRecord& io) override;

 protected:
  void Registered() override;
  void BeforeFree() override;
  void NameChanged() override;
  void OrderChanged() override;
  // Runs a change of what the control shows between two invalidations, so both the old and
  // the new picture's areas are repainted.
  template <class Change>
  void Repaint(Change&& change) {
    Invalidate();
    change();
    Invalidate();
  }
  // Children that are saved: not marked, a type code other than 0, not a system name.
  bool SavedAsChild() const;
  // Where each child would show: its bounds within its clip rectangle (empty when it does
  // not show: hidden, or deleted and so nameless).
  std::vector<TRect> ChildAreas() const;
  // Paints the children over `area` (inside dst's clip) given their areas; true when one of
  // them covers all of it, so that nothing under them shows.
  bool PaintLayers(TCustomDIBX& dst, const TRect& area, const std::vector<TRect>& areas, bool fillFirst,
                   int64_t fillPixel);

 private:
  int32_t AxisAbs(bool vertical) const;
  void RaiseButton(uint8_t eventId, HandlerSlot slot, int32_t x, int32_t y, bool press, int ignoreAlso);
  void RaiseKeys(uint8_t eventId, HandlerSlot slot, const std::vector<int>& codes);
  void TransferChildren(SaveRecord& io);
  // Focus follows visibility and reparenting (see the list's focus rules).
  void FocusMayHaveMoved();

  int32_t left_ = 0, top_ = 0, width_ = 1, height_ = 1;
  int32_t offsetX_ = 0, offsetY_ = 0;
  bool posZoomed_ = false;
  int32_t motionX_ = 0, motionY_ = 0;
  int32_t plusX_ = 0, plusY_ = 0;
  int32_t clipLeft_ = 0, clipTop_ = 0, clipWidth_ = 0, clipHeight_ = 0;
  bool aniPaused_ = false;
  bool visible_ = true;
  int32_t color_ = 0;
  TRect auxRect_{0, 0, 1, 1};
  uint8_t ignoreMouse_ = 0;
  std::string cursor_;
  std::array<std::string, kHandlerSlotCount> handlers_;
  bool handleKeys_ = false;
  std::vector<TVornControl*> children_;  // owned by the list; kept in drawing order
  TVornControl* parent_ = nullptr;
  std::unique_ptr<TVornMotion> motion_;
  bool highlight_ = false;
};

}  // namespace vorn
