// TVornControl: geometry, the child tree, invalidation, painting, hit testing, events, focus
// finding, the attached motion and the control part of the saved form.
#include "components/vorn_control.h"

#include <algorithm>
#include <limits>

#include "components/component_factory.h"
#include "components/draw_order.h"
#include "components/save_record.h"
#include "components/vorn_base.h"
#include "components/vorn_base_list.h"
#include "components/vorn_motion.h"
#include "graphics/dibx.h"
#include "resources/array_string.h"

namespace vorn {

namespace {

// HandlerEventId reads this by slot number and SlotOfProperty's result indexes handlers_, so entry
// s must be the event of slot s.
constexpr int kHandlerEvents[kHandlerSlotCount] = {
    PR_ONMOUSEMOVE, PR_ONMOUSEIN, PR_ONMOUSEOUT, PR_ONLBTNDOWN, PR_ONLBTNUP,  PR_ONRBTNDOWN, PR_ONRBTNUP,
    PR_ONWHEELDOWN, PR_ONWHEELUP, PR_ONKEYDOWN,  PR_ONKEYUP,    PR_ONKEYREPEAT, PR_ONFOCUSIN, PR_ONFOCUSOUT,
};

// The handler slot of an event property, or -1.
int SlotOfProperty(int id) {
  // A linear search over the slots; ids that are not event properties give -1 and fall through to
  // the component's own properties.
  for (int s = 0; s < kHandlerSlotCount; ++s)
    if (kHandlerEvents[s] == id) return s;
  return -1;
}

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Division rounding toward negative infinity, where C++ truncates toward zero: -7 / 2 gives -4,
// not -3. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The two arguments pointer handlers receive, as decimal strings.
TArrayString PointArgs(int64_t x, int64_t y) {
  TArrayString args;
  args.Add(std::to_string(x));
  args.Add(std::to_string(y));
  return args;
}

// A minimal child record: type byte, name count, priority.
constexpr size_t kMinChildRecord = 9;

}  // namespace

int HandlerEventId(HandlerSlot slot) { return kHandlerEvents[static_cast<size_t>(slot)]; }

// Edges are summed in 64 bits and each saturated: x = INT32_MAX - 10 with width 100 gives a right
// edge of INT32_MAX.
TRect RectOfSize(int64_t x, int64_t y, int64_t width, int64_t height) {
  return {Saturate(x), Saturate(y), Saturate(x + width), Saturate(y + height)};
}

TVornControl::TVornControl() = default;
// The motion's own destructor leaves the control alone; DetachMotion is the reset.
TVornControl::~TVornControl() = default;

// ---- tree ------------------------------------------------------------------------------

TVornControl* TVornControl::Child(int i) const {
  // Out-of-range indexes give nullptr.
  return i >= 0 && i < ChildCount() ? children_[static_cast<size_t>(i)] : nullptr;
}

TVornBase* TVornControl::Base() const {
  // Climbs to the root; a tree whose root is not a base, such as a control detached with
  // SetParent(nullptr), has no base.
  const TVornControl* c = this;
  while (c->parent_) c = c->parent_;
  return c->IsBase() ? const_cast<TVornBase*>(static_cast<const TVornBase*>(c)) : nullptr;
}

bool TVornControl::Contains(const TVornObject* object) const {
  if (!object) return false;
  // Starts at the object's parent, so a control does not contain itself; any deeper descendant is
  // found.
  for (const TVornControl* p = object->Parent(); p; p = p->parent_)
    if (p == this) return true;
  return false;
}

bool TVornControl::InCabinet() const {
  // Only ancestors count: a cabinet itself is not in a cabinet.
  for (const TVornControl* p = parent_; p; p = p->parent_)
    if (p->ComponentType() == LT_CABINET) return true;
  return false;
}

bool TVornControl::IsShowing() const {
  const TVornBaseList* list = List();
  // Showing means being in a list, under its current base, and visible at every level up to the
  // root; TVornCabinet reports itself hidden, so nothing inside one shows.
  if (!list || Base() != &list->CurrentBase()) return false;
  for (const TVornControl* c = this; c; c = c->parent_)
    if (!c->Visible()) return false;
  return true;
}

void TVornControl::AddChild(TVornControl* child) {
  // Does not detach the child from a previous parent; SetParent removes it there first.
  child->parent_ = this;
  children_.push_back(child);
  SortChildren();
}

void TVornControl::RemoveChild(TVornControl* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  // A control that is not a child is ignored and keeps its parent.
  if (it == children_.end()) return;
  children_.erase(it);
  child->parent_ = nullptr;
}

void TVornControl::SortChildren() { SortDrawingOrder(children_); }

void TVornControl::SetParent(TVornControl* parent) {
  // Refused: no change, itself, one of its own descendants, which would make a cycle, and any
  // base. A null parent detaches the control.
  if (parent == parent_ || parent == this || Contains(parent) || IsBase()) return;
  // A tree never spans two lists: each list frees what it owns.
  if (parent && parent->List() != List()) return;
  // Invalidated in the old place and again in the new one, so both areas repaint.
  Invalidate();
  if (parent_) parent_->RemoveChild(this);
  if (parent) parent->AddChild(this);
  Invalidate();
  FocusMayHaveMoved();
}

void TVornControl::FocusMayHaveMoved() {
  TVornBaseList* list = List();
  if (!list) return;
  TVornControl* focus = list->Focus();
  if (focus && (focus == this || Contains(focus))) {
    // The focus moved away with this control: it is looked for again.
    list->focus_.Reset();
    list->RequestRefocus();
  } else if (Base() == &list->CurrentBase()) {
    list->RequestRefocus();
  }
}

void TVornControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  Repaint([&] { visible_ = visible; });
  TVornBaseList* list = List();
  if (!list) return;
  TVornControl* focus = list->Focus();
  // Hiding the focus holder or any ancestor of it drops the focus; showing a control while nothing
  // has focus lets the list look for one.
  if (!visible && focus && (focus == this || Contains(focus))) {
    list->focus_.Reset();
    list->RequestRefocus();
  } else if (visible && !focus) {
    list->RequestRefocus();
  }
}

// Re-sorts the siblings' drawing order and repaints, since SortDrawingOrder may now place this
// control elsewhere; OrderChanged does the same.
void TVornControl::NameChanged() {
  if (parent_) parent_->SortChildren();
  Invalidate();
}

void TVornControl::OrderChanged() {
  if (parent_) parent_->SortChildren();
  Invalidate();
}

// ---- geometry --------------------------------------------------------------------------

int32_t TVornControl::AxisAbs(bool vertical) const {
  const int64_t pos = vertical ? top_ : left_;
  const int64_t size = vertical ? height_ : width_;
  const int64_t offset = vertical ? offsetY_ : offsetX_;
  const int64_t zoom = vertical ? ZoomY() : ZoomX();
  const int64_t plus = vertical ? plusY_ : plusX_;
  const bool flip = vertical ? FlipV() : FlipH();

  // The surface mapping applies only to a control with zoomed positions and no motion whose parent
  // is not a base.
  if (parent_ && !motion_ && posZoomed_ && !parent_->IsBase()) {
    // Positions on a parent that shows its own (zoomed) surface: map through that surface,
    // in 16.16 fixed point rounded half up, in 64 bits.
    const TCustomDIBX* surface = parent_->OwnSurface();
    const int64_t parentZoom = vertical ? parent_->ZoomY() : parent_->ZoomX();
    const int64_t parentSize = vertical ? parent_->height_ : parent_->width_;
    const int64_t surfaceSize = surface ? (vertical ? surface->Height() : surface->Width()) : 0;
    // It needs a surface, equal zoom on parent and child and positive sizes; otherwise the plain
    // path below runs.
    if (surface && parentZoom == zoom && parentSize > 0 && surfaceSize > 0) {
      // step is surface pixels per parent unit in 16.16: a 200-pixel surface on a 100-pixel parent
      // gives 131072, that is 2.0. A step that rounds to 0 falls through to the plain path.
      const int64_t step = (surfaceSize << 16) / parentSize;
      if (step > 0) {
        const int64_t a = pos + offset - (vertical ? parent_->offsetY_ : parent_->offsetX_);
        // a * 65536 / step rounded half up as floor((2a * 65536 + step) / (2 * step)): a = 5 with
        // step 2.0 gives 786432 / 262144 = 3, that is 2.5 rounded up; FloorDiv keeps this right
        // for negative a.
        const int64_t mapped = FloorDiv(2 * (a << 16) + step, 2 * step);
        // On both paths a child sits at the parent's absolute position less the parent's scroll.
        const int64_t base = vertical ? int64_t{parent_->AbsTop()} - parent_->ScrollY()
                                      : int64_t{parent_->AbsLeft()} - parent_->ScrollX();
        return Saturate(base + mapped + plus);
      }
    }
  }

  int64_t x = pos;
  // A motion's own position replaces pos; otherwise posZoomed_ scales it by zoom / 256, so zoom
  // 512 maps pos 10 to 20.
  if (motion_)
    x = vertical ? motionY_ : motionX_;
  else if (posZoomed_)
    x = zoom * pos / 256;
  const int64_t zoomedOffset = zoom * offset / 256;
  // Flipped, the offset is measured from the far edge: size 100 and offset 10 at zoom 256 give 89.
  const int64_t o = flip ? size - zoomedOffset - 1 : zoomedOffset;
  int64_t abs = x - o + plus;
  if (parent_)
    abs += vertical ? int64_t{parent_->AbsTop()} - parent_->ScrollY() : int64_t{parent_->AbsLeft()} - parent_->ScrollX();
  return Saturate(abs);
}

int32_t TVornControl::AbsLeft() const { return AxisAbs(false); }
int32_t TVornControl::AbsTop() const { return AxisAbs(true); }

TRect TVornControl::GetBoundsRect() const { return RectOfSize(AbsLeft(), AbsTop(), width_, height_); }

TRect TVornControl::ClipRect() const {
  // No clip gives an empty rectangle; clip values are relative to the control's absolute top-left.
  if (!HasClip()) return {};
  return RectOfSize(int64_t{AbsLeft()} + clipLeft_, int64_t{AbsTop()} + clipTop_, clipWidth_, clipHeight_);
}

void TVornControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Unchanged values do nothing, so no repaint is queued; the setters below follow the same rule.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Repaint([&] {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
  });
}

void TVornControl::SetOffset(int32_t x, int32_t y) {
  if (x == offsetX_ && y == offsetY_) return;
  Repaint([&] { offsetX_ = x, offsetY_ = y; });
}

void TVornControl::SetPlus(int32_t x, int32_t y) {
  if (x == plusX_ && y == plusY_) return;
  Repaint([&] { plusX_ = x, plusY_ = y; });
}

void TVornControl::SetPosZoomed(bool on) {
  if (on == posZoomed_) return;
  Repaint([&] { posZoomed_ = on; });
}

void TVornControl::SetMotionPos(int32_t x, int32_t y) {
  if (x == motionX_ && y == motionY_) return;
  Repaint([&] { motionX_ = x, motionY_ = y; });
}

void TVornControl::SetClip(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (left == clipLeft_ && top == clipTop_ && width == clipWidth_ && height == clipHeight_) return;
  Repaint([&] {
    clipLeft_ = left;
    clipTop_ = top;
    clipWidth_ = width;
    clipHeight_ = height;
  });
  // After the new clip is stored, every descendant is told, depth first.
  ClipChanged();
}

void TVornControl::ClipChanged() {
  for (TVornControl* c : children_) c->ClipChanged();
}

void TVornControl::SetColor(int32_t colour) {
  if (colour == color_) return;
  Repaint([&] { color_ = colour; });
}

void TVornControl::SetHandlesKeys(bool on) {
  // Turning key handling off leaves a current focus where it is; turning it on while nothing has
  // focus asks the list to look.
  handleKeys_ = on;
  if (on && List() && !List()->Focus()) List()->RequestRefocus();
}

void TVornControl::SetHighlight(bool on) {
  if (on == highlight_) return;
  highlight_ = on;
  // Only the frame drawn by Paint changes, so the bounds are invalidated without Repaint.
  Invalidate();
}

// ---- drawing ---------------------------------------------------------------------------

void TVornControl::Invalidate() {
  // Nothing is queued for a hidden control, one outside a list or one in a tree without a base.
  if (!Visible() || !List()) return;
  TVornBase* base = Base();
  if (!base) return;
  TRect r = GetBoundsRect();
  if (r.Empty()) return;
  // The parent trims the rectangle to what every ancestor shows and refuses when nothing is left.
  if (parent_ && !parent_->ClipToClient(r)) return;
  if (HasClip() && Intersect(r, ClipRect()).Empty()) return;
  // Each ancestor hears of the rectangle before the base records it as dirty.
  InvalidateRect(r);
  base->AddDirtyRect(r);
}

void TVornControl::InvalidateRect(const TRect& rect) {
  // This level only passes the rectangle up; the root stops it.
  if (parent_) parent_->InvalidateRect(rect);
}

bool TVornControl::ClipToClient(TRect& rect) const {
  // Children show inside their parent's bounds and clip rectangle (see PaintChildren).
  rect = Intersect(rect, GetBoundsRect());
  if (HasClip()) rect = Intersect(rect, ClipRect());
  if (rect.Empty()) return false;
  // An empty result stops the climb; TVornCabinet always refuses, so nothing inside a cabinet
  // invalidates.
  return parent_ ? parent_->ClipToClient(rect) : true;
}

// A control draws to its parent's child surface; a root has none.
TCustomDIBX* TVornControl::TargetSurface() const { return parent_ ? parent_->ChildSurface() : nullptr; }

void TVornControl::Paint(TCustomDIBX& dst) {
  // Children first, then the highlight frame over them in the list's selection pattern; video
  // controls get no frame.
  PaintChildren(dst);
  if (highlight_ && List() && ComponentType() != LT_VIDEO) {
    // The destination clip is put back after the frame.
    const TRect saved = dst.Clip();
    dst.FramePattern(GetBoundsRect(), 1, 0, 0, List()->SelectionPattern());
    dst.SetClip(saved);
  }
}

std::vector<TRect> TVornControl::ChildAreas() const {
  // One entry per child at the child's index; unnamed and hidden children keep a default
  // rectangle.
  std::vector<TRect> areas(children_.size());
  for (size_t i = 0; i < children_.size(); ++i) {
    const TVornControl* child = children_[i];
    if (child->Name().empty() || !child->Visible()) continue;
    // Each child paints inside its own bounds and clip rectangle, so what a repaint of any
    // area shows never depends on which other areas are repainted with it.
    areas[i] = child->GetBoundsRect();
    if (child->HasClip()) areas[i] = Intersect(areas[i], child->ClipRect());
  }
  return areas;
}

bool TVornControl::PaintLayers(TCustomDIBX& dst, const TRect& area, const std::vector<TRect>& areas, bool fillFirst,
                               int64_t fillPixel) {
  // The children that show in the area, bottom first, starting at the topmost one that
  // covers all of it.
  size_t first = 0;
  bool covered = false;
  // Searched from the top: the first child whose area covers all of the area and that reports
  // CoversBounds hides everything beneath it, so painting starts there. With three children where
  // child 1 covers the area, only 1 and 2 paint.
  for (size_t i = children_.size(); i-- > 0;) {
    const TRect r = Intersect(area, areas[i]);
    if (r == area && !r.Empty() && children_[i]->CoversBounds()) {
      first = i;
      covered = true;
      break;
    }
  }
  // The fill runs only when asked for, with a pixel of at least 0, and when no child covers the
  // area.
  if (fillFirst && !covered && fillPixel >= 0) dst.FillRect(area, static_cast<uint32_t>(fillPixel));
  for (size_t i = first; i < children_.size(); ++i) {
    const TRect r = Intersect(area, areas[i]);
    if (r.Empty()) continue;
    // Each child paints clipped to its own part of the area; the caller restores the clip
    // afterwards.
    dst.SetClip(r);
    children_[i]->Paint(dst);
  }
  return covered;
}

void TVornControl::PaintChildren(TCustomDIBX& dst) {
  const TRect saved = dst.Clip();
  // The area is the destination's current clip or bounds, cut to this control's clip;
  // PaintChildren never fills.
  TRect area = dst.ClipOrBounds();
  if (HasClip()) area = Intersect(area, ClipRect());
  if (!area.Empty() && !children_.empty()) PaintLayers(dst, area, ChildAreas(), false, -1);
  dst.SetClip(saved);
}

// ---- mouse -----------------------------------------------------------------------------

TVornControl* TVornControl::HitTest(int32_t x, int32_t y, int mode) {
  if (!Visible()) return nullptr;
  const TRect b = GetBoundsRect();
  // Right and bottom edges are outside: a control at x 0 with width 10 is hit for x 0 to 9.
  if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return nullptr;
  // Children are tried topmost first, and only for points inside this control's bounds.
  for (size_t i = children_.size(); i-- > 0;) {
    TVornControl* child = children_[i];
    if (child->Name().empty()) continue;  // not drawn, so not hit
    if (TVornControl* hit = child->HitTest(x, y, mode)) return hit;
  }
  // The control itself is hit only when mode has bit number ignoreMouse_ set: ignoreMouse_ 0 needs
  // mode & 1, ignoreMouse_ 2 needs mode & 4. Values above 7, such as 255, never hit.
  if (ignoreMouse_ <= 7 && ((mode >> ignoreMouse_) & 1) != 0) return this;
  return nullptr;
}

bool TVornControl::RaiseEvent(uint8_t eventId, const std::string& handler, const TArrayString& args, bool once) {
  TVornBaseList* list = List();
  // Nothing is queued without a handler, outside a list or while events are suppressed; the result
  // tells whether the event was queued.
  if (handler.empty() || !list || EventsSuppressed()) return false;
  const SenderRef self(this);
  // With once set, an event of the same id from this sender still waiting in the queue is not
  // queued again, so fast repeats collapse into one.
  if (once && list->Events().IndexOf(self, eventId) >= 0) return false;
  list->Events().Enqueue(self, handler, args, eventId);
  return true;
}

void TVornControl::RaiseButton(uint8_t eventId, HandlerSlot slot, int32_t x, int32_t y, bool press, int ignoreAlso) {
  if (press) {
    // Presses are dropped unless ignoreMouse_ is 0 or the button's ignoreAlso value, the control
    // is not paused and it is not a base; releases skip this test.
    if (!((ignoreMouse_ == 0 || ignoreMouse_ == ignoreAlso) && !Paused() && !IsBase())) return;
  }
  // Arguments are the pointer relative to the control: x 150 on a control at AbsLeft 100 sends 50.
  // The press flag doubles as once, so presses queue once and releases every time.
  RaiseEvent(eventId, Handler(slot), PointArgs(int64_t{x} - AbsLeft(), int64_t{y} - AbsTop()), press);
}

void TVornControl::LButtonDown(int32_t x, int32_t y) {
  // The base records the capture and that a control took the click before RaiseButton runs, even
  // when the press event is then dropped.
  if (TVornBase* base = Base()) {
    base->Mouse().leftCaptured = true;
    base->Mouse().leftPressed = false;  // the control took the click
  }
  // ignoreAlso 4 lets a control with ignoreMouse_ 4 still raise left presses; the right button
  // uses 3.
  RaiseButton(PR_ONLBTNDOWN, HandlerSlot::LButtonDown, x, y, true, 4);
}

void TVornControl::LButtonUp(int32_t x, int32_t y) { RaiseButton(PR_ONLBTNUP, HandlerSlot::LButtonUp, x, y, false, 0); }

void TVornControl::RButtonDown(int32_t x, int32_t y) {
  if (TVornBase* base = Base()) {
    base->Mouse().rightCaptured = true;
    base->Mouse().rightPressed = false;
  }
  RaiseButton(PR_ONRBTNDOWN, HandlerSlot::RButtonDown, x, y, true, 3);
}

void TVornControl::RButtonUp(int32_t x, int32_t y) { RaiseButton(PR_ONRBTNUP, HandlerSlot::RButtonUp, x, y, false, 0); }

void TVornControl::MouseMove(int32_t x, int32_t y) {
  // Moves queue once, so at most one move per control waits at a time.
  RaiseEvent(PR_ONMOUSEMOVE, Handler(HandlerSlot::MouseMove), PointArgs(int64_t{x} - AbsLeft(), int64_t{y} - AbsTop()),
             true);
}

void TVornControl::MouseLeave(TVornControl* /*newTarget*/) {
  // Leave and enter events are queued every time.
  RaiseEvent(PR_ONMOUSEOUT, Handler(HandlerSlot::MouseOut), {}, false);
}

void TVornControl::MouseEnter() { RaiseEvent(PR_ONMOUSEIN, Handler(HandlerSlot::MouseIn), {}, false); }

void TVornControl::RaiseWheel(bool down) {
  if (down)
    RaiseEvent(PR_ONWHEELDOWN, Handler(HandlerSlot::WheelDown), {}, true);
  else
    RaiseEvent(PR_ONWHEELUP, Handler(HandlerSlot::WheelUp), {}, true);
}

// ---- keys and focus --------------------------------------------------------------------

TVornControl* TVornControl::FindFocusable() {
  // Topmost child first, depth first: a focusable descendant wins over its own ancestor, and
  // hidden or unnamed subtrees are skipped whole. This control itself is never a candidate.
  for (size_t i = children_.size(); i-- > 0;) {
    TVornControl* child = children_[i];
    if (!child->Visible() || child->Name().empty()) continue;
    if (TVornControl* inner = child->FindFocusable()) return inner;
    if (child->handleKeys_) return child;
  }
  return nullptr;
}

void TVornControl::RaiseKeys(uint8_t eventId, HandlerSlot slot, const std::vector<int>& codes) {
  // Paused controls and bases raise no key events; each key code becomes one decimal argument, and
  // the event queues once.
  if (Paused() || IsBase()) return;
  TArrayString args;
  for (int code : codes) args.Add(std::to_string(code));
  RaiseEvent(eventId, Handler(slot), args, true);
}

void TVornControl::RaiseKeyDown(const std::vector<int>& codes) { RaiseKeys(PR_ONKEYDOWN, HandlerSlot::KeyDown, codes); }
void TVornControl::RaiseKeyUp(const std::vector<int>& codes) { RaiseKeys(PR_ONKEYUP, HandlerSlot::KeyUp, codes); }
void TVornControl::RaiseKeyRepeat(const std::vector<int>& codes) {
  RaiseKeys(PR_ONKEYREPEAT, HandlerSlot::KeyRepeat, codes);
}

// ---- motion and tick -------------------------------------------------------------------

void TVornControl::AttachMotion(std::unique_ptr<TVornMotion> motion) {
  // Detaching first clears the old motion's position and order; the control is then invalidated
  // where the new motion places it.
  DetachMotion();
  motion_ = std::move(motion);
  Invalidate();
}

void TVornControl::DetachMotion() {
  if (!motion_) return;
  // Invalidated at the motion position, then again at the plain position once the motion is gone,
  // its position zeroed and its order reset.
  Invalidate();
  motion_.reset();
  motionX_ = motionY_ = 0;
  SetOrder(0);
  Invalidate();
}

void TVornControl::LoadMotion(const std::string& file) {
  TVornBaseList* list = List();
  if (!list) return;
  std::unique_ptr<MotionFilm> film = list->Host().LoadFilm(file, *this);
  // A failed load detaches any current motion instead of keeping it.
  if (film)
    AttachMotion(std::make_unique<TVornMotion>(*this, std::move(film)));
  else
    DetachMotion();
}

bool TVornControl::Tick() {
  // Returns true only when the motion reports that it has finished and PR_AUTOSCRAP is set;
  // otherwise a finished motion raises the play-end handler.
  if (!motion_ || !List()) return false;
  if (motion_->Step(List()->State().FrameDelta)) {
    if (PropBool(PR_AUTOSCRAP)) return true;
    RaiseEvent(PR_ONPLAYEND, PropStr(PR_ONPLAYEND), {}, false);
  }
  return false;
}

// ---- list hooks ------------------------------------------------------------------------

void TVornControl::Registered() {
  // A newly registered control may be focusable, so the list looks when nothing has focus.
  if (!List()->Focus()) List()->RequestRefocus();
}

void TVornControl::BeforeFree() {
  TVornBaseList* list = List();
  // What the control showed is repainted.
  Invalidate();
  // The motion is dropped and the control unlinked only after the invalidation, which needs the
  // tree in place to find the base and the ancestor clips.
  motion_.reset();
  if (parent_) parent_->RemoveChild(this);
  // Only a focus on this control itself is reset here.
  if (list && list->Focus() == this) {
    list->focus_.Reset();
    list->RequestRefocus();
  }
}

// ---- properties ------------------------------------------------------------------------

void TVornControl::GetProperty(int id, PropValue& out) const {
  switch (id) {
    case PR_LEFT: out.i = left_; return;
    case PR_TOP: out.i = top_; return;
    case PR_WIDTH: out.i = width_; return;
    case PR_HEIGHT: out.i = height_; return;
    case PR_COLOR: out.i = color_; return;
    case PR_OFFSETX: out.i = offsetX_; return;
    case PR_OFFSETY: out.i = offsetY_; return;
    // Reports Visible(), so a cabinet reads as hidden whatever visible_ holds.
    case PR_VISIBLE: out.b = Visible(); return;
    case PR_IGNOREMOUSE: out.i = ignoreMouse_; return;
    case PR_CURSOR: out.s = cursor_; return;
    case PR_POSZOOMED: out.b = posZoomed_; return;
    case PR_PLUSX: out.i = plusX_; return;
    case PR_PLUSY: out.i = plusY_; return;
    case PR_CLIPLEFT: out.i = clipLeft_; return;
    case PR_CLIPTOP: out.i = clipTop_; return;
    case PR_CLIPWIDTH: out.i = clipWidth_; return;
    case PR_CLIPHEIGHT: out.i = clipHeight_; return;
    case PR_ANIPAUSED: out.b = aniPaused_; return;
    case PR_HANDLEKEY: out.b = handleKeys_; return;
    default: break;
  }
  // Handler names live in handlers_ by slot; other ids go to the component.
  if (const int slot = SlotOfProperty(id); slot >= 0) {
    out.s = handlers_[static_cast<size_t>(slot)];
    return;
  }
  TVornComponent::GetProperty(id, out);
}

void TVornControl::SetProperty(int id, const PropValue& v) {
  switch (id) {
    // Each edge and size goes through SetBounds with the other three unchanged.
    case PR_LEFT: SetBounds(v.i, top_, width_, height_); return;
    case PR_TOP: SetBounds(left_, v.i, width_, height_); return;
    case PR_WIDTH: SetBounds(left_, top_, v.i, height_); return;
    case PR_HEIGHT: SetBounds(left_, top_, width_, v.i); return;
    case PR_COLOR: SetColor(v.i); return;
    case PR_OFFSETX: SetOffset(v.i, offsetY_); return;
    case PR_OFFSETY: SetOffset(offsetX_, v.i); return;
    case PR_VISIBLE: SetVisible(v.b); return;
    // Kept in a byte, as saved: -1 becomes 255 (never hit).
    case PR_IGNOREMOUSE: ignoreMouse_ = static_cast<uint8_t>(v.i); return;
    case PR_CURSOR: cursor_ = v.s; return;
    case PR_POSZOOMED: SetPosZoomed(v.b); return;
    case PR_PLUSX: SetPlus(v.i, plusY_); return;
    case PR_PLUSY: SetPlus(plusX_, v.i); return;
    case PR_CLIPLEFT: SetClip(v.i, clipTop_, clipWidth_, clipHeight_); return;
    case PR_CLIPTOP: SetClip(clipLeft_, v.i, clipWidth_, clipHeight_); return;
    case PR_CLIPWIDTH: SetClip(clipLeft_, clipTop_, v.i, clipHeight_); return;
    case PR_CLIPHEIGHT: SetClip(clipLeft_, clipTop_, clipWidth_, v.i); return;
    case PR_ANIPAUSED: aniPaused_ = v.b; return;
    case PR_HANDLEKEY: SetHandlesKeys(v.b); return;
    default: break;
  }
  if (const int slot = SlotOfProperty(id); slot >= 0) {
    handlers_[static_cast<size_t>(slot)] = v.s;
    return;
  }
  TVornComponent::SetProperty(id, v);
}

// ---- saved form ------------------------------------------------------------------------

bool TVornControl::SavedAsChild() const {
  // Controls marked for deletion, of type LT_NONE or with a system name are left out of the saved
  // children.
  return !IsMarkedForDeletion() && ComponentType() != LT_NONE && !IsSystemName();
}

void TVornControl::Transfer(SaveRecord& io) {
  // The field order below is the record layout; fields added in later versions are read only from
  // records new enough, and older records leave those members as they were.
  TVornComponent::Transfer(io);
  io.Int(left_, "left");
  io.Int(top_, "top");
  io.Int(width_, "width");
  io.Int(height_, "height");
  io.Int(offsetX_, "offset x");
  io.Int(offsetY_, "offset y");
  io.Flag(posZoomed_, "zoomed positions");
  // Motion position and plus offsets come from version 130, clip and animation pause after 103,
  // the mouse-in handler after 101 and key handling after 117.
  if (io.Version() >= 130) {
    io.Int(motionX_, "motion x");
    io.Int(motionY_, "motion y");
    io.Int(plusX_, "plus x");
    io.Int(plusY_, "plus y");
  }
  if (io.Version() > 103) {
    io.Int(clipLeft_, "clip left");
    io.Int(clipTop_, "clip top");
    io.Int(clipWidth_, "clip width");
    io.Int(clipHeight_, "clip height");
    io.Flag(aniPaused_, "animation paused");
  }
  io.Flag(visible_, "visible");
  io.Int(color_, "colour");
  io.Rect(auxRect_, "auxiliary rectangle");
  io.Byte(ignoreMouse_, "ignore mouse");
  io.Str(cursor_, "cursor");
  // Stores a slot's handler under its field name, reading or writing as io does.
  auto handler = [&](HandlerSlot slot, const char* field) {
    io.Str(handlers_[static_cast<size_t>(slot)], field);
  };
  handler(HandlerSlot::MouseMove, "mouse-move handler");
  if (io.Version() > 101) handler(HandlerSlot::MouseIn, "mouse-in handler");
  handler(HandlerSlot::MouseOut, "mouse-out handler");
  handler(HandlerSlot::LButtonDown, "left-down handler");
  handler(HandlerSlot::LButtonUp, "left-up handler");
  handler(HandlerSlot::RButtonDown, "right-down handler");
  handler(HandlerSlot::RButtonUp, "right-up handler");
  handler(HandlerSlot::WheelDown, "wheel-down handler");
  handler(HandlerSlot::WheelUp, "wheel-up handler");
  if (io.Version() > 117) {
    io.Flag(handleKeys_, "handle keys");
    handler(HandlerSlot::KeyDown, "key-down handler");
    handler(HandlerSlot::KeyUp, "key-up handler");
    handler(HandlerSlot::KeyRepeat, "key-repeat handler");
    handler(HandlerSlot::FocusIn, "focus-in handler");
    handler(HandlerSlot::FocusOut, "focus-out handler");
  }
  // Children come last, each nested inside this record.
  TransferChildren(io);
}

void TVornControl::TransferChildren(SaveRecord& io) {
  // Saving writes the count of saved children, then for each one its type byte and its nested
  // record.
  if (!io.Loading()) {
    std::vector<TVornControl*> saved;
    for (TVornControl* c : children_)
      if (c->SavedAsChild()) saved.push_back(c);
    io.Count(static_cast<int32_t>(saved.size()), "child count", kMinChildRecord);
    for (TVornControl* c : saved) {
      uint8_t type = static_cast<uint8_t>(c->ComponentType());
      io.Byte(type, "child type");
      SaveRecord::Nest nest(io);
      c->Transfer(io);
    }
    return;
  }
  TVornBaseList& list = io.List();
  const int32_t count = io.Count(0, "child count", kMinChildRecord);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t type = 0;
    io.Byte(type, "child type");
    // Each child is created from its saved type; a type that gives no control is freed and the
    // load fails.
    TVornObject* object = CreateByType(list, type);
    TVornControl* child = object ? object->AsControl() : nullptr;
    if (!child) {
      if (object) list.FreeObject(object);
      io.Fail("child type", "component type " + std::to_string(type & 0x7F) + " cannot be a child here");
    }
    // Linked directly rather than through AddChild, so the children are sorted once after the loop
    // instead of after each one.
    child->parent_ = this;
    children_.push_back(child);
    SaveRecord::Nest nest(io);
    child->Transfer(io);
  }
  SortChildren();
}

}  // namespace vorn
