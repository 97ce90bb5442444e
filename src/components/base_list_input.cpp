// The input step of a frame: keyboard focus, key events to the focused control, mouse hover,
// capture, clicks and the wheel on the current base; and the window's input writes.
#include "components/vorn_base_list.h"

#include "components/vorn_control.h"

namespace vorn {

// Both bases get the position, not only the current one, so each base's mouse state always holds
// the latest coordinates.
void TVornBaseList::SetMousePosition(int32_t x, int32_t y) {
  bases_[0]->SetMousePosition(x, y);
  bases_[1]->SetMousePosition(x, y);
}

// The held flag goes to every base, but the press edge goes only to the current base; ProcessMouse
// turns that edge into this tick's pressed flag and clears it.
void TVornBaseList::MouseButtonDown(bool left) {
  for (auto& base : bases_) (left ? base->Mouse().leftHeld : base->Mouse().rightHeld) = true;
  BaseMouse& m = CurrentBase().Mouse();
  (left ? m.leftPressIn : m.rightPressIn) = true;
}

// A release clears both buttons on every base; a control holding capture is sent its button-up in
// ProcessMouse once the held flag is false.
void TVornBaseList::MouseButtonUp() {
  for (auto& base : bases_) base->Mouse().leftHeld = base->Mouse().rightHeld = false;
}

void TVornBaseList::MouseWheel(bool down) {
  BaseMouse& m = CurrentBase().Mouse();
  (down ? m.wheelDownIn : m.wheelUpIn) = true;
}

// Choosing the control that already has focus only clears the refocus request and raises no
// events; focus-out is raised only for an old control that has a name.
void TVornBaseList::SetFocus(TVornControl* control) {
  TVornControl* old = focus_.Get();
  if (old == control) {
    refocus_ = false;
    return;
  }
  if (old && !old->Name().empty()) {
    old->RaiseEvent(PR_ONFOCUSOUT, old->Handler(HandlerSlot::FocusOut), {}, true);
  }
  focus_ = control;
  if (control) control->RaiseEvent(PR_ONFOCUSIN, control->Handler(HandlerSlot::FocusIn), {}, true);
  refocus_ = false;
  if (control) control->FocusGained();
}

// A pending refocus picks the current base's focusable control before mouse and keys are handled,
// so this tick's keys can already reach it.
void TVornBaseList::UpdateInput() {
  if (refocus_) {
    SetFocus(CurrentBase().FindFocusable());
    refocus_ = false;
  }
  keys_.BeginTick();
  ProcessMouse(CurrentBase());
  TVornControl* focus = Focus();
  if (focus && focus->HandlesKeys()) {
    if (keys_.KeyDownPending()) focus->RaiseKeyDown(keys_.Downs());
    if (keys_.RepeatPending()) focus->RaiseKeyRepeat(keys_.Repeats());
    if (keys_.KeyUpPending()) focus->RaiseKeyUp(keys_.Ups());
  }
  keys_.EndTick(state_.FrameDelta);
}

// The host is called only when the file differs from the base's cached cursorInUse, so hovering
// within one control does not reset the cursor each tick.
void TVornBaseList::ApplyCursor(TVornBase& base, TVornControl* target) {
  std::string file = target ? target->Cursor() : std::string();
  if (file.empty()) file = host_->DefaultCursorFile();
  if (file == base.Mouse().cursorInUse) return;
  base.Mouse().cursorInUse = file;
  host_->SetCursorFile(file);  // empty: the standard arrow
}

void TVornBaseList::ProcessMouse(TVornBase& base) {
  BaseMouse& m = base.Mouse();
  // 1. The edges of this tick.
  m.leftPressed = m.leftPressIn;
  m.rightPressed = m.rightPressIn;
  m.wheelDown = m.wheelDownIn;
  m.wheelUp = m.wheelUpIn;
  m.leftPressIn = m.rightPressIn = m.wheelDownIn = m.wheelUpIn = false;
  bool leftPress = m.leftPressed;
  bool rightPress = m.rightPressed;
  const bool wheelDown = m.wheelDown;
  const bool wheelUp = m.wheelUp;

  // 2. A right click may close a menu instead.
  if (rightPress) {
    // The loop runs over a copy, so changes that closing a menu makes to rightClick_ do not
    // disturb it.
    const std::vector<ObjectRef<TVornControl>> candidates = rightClick_;
    for (const ObjectRef<TVornControl>& ref : candidates) {
      TVornControl* c = ref.Get();
      // Only IgnoreMouse values 0 and 3 let a control take the right click.
      if (!c || !c->PropBool(PR_RCLICKSCRAP) || !c->Visible() || c->Base() != &base || c->Paused() ||
          c->InCabinet() || (c->IgnoreMouse() != 0 && c->IgnoreMouse() != 3))
        continue;
      if (c->RightClickClose()) {
        rightPress = false;
        m.rightPressed = false;
        break;
      }
    }
  }

  // 3. While captured the target keeps the mouse.
  if ((m.leftCaptured || m.rightCaptured) && m.hover) {
    // While captured, no hit test is done; the hover is fetched again after each call because a
    // handler may destroy the control.
    TVornControl* target = m.hover.Get();
    if (m.leftCaptured && !m.leftHeld) {
      target->LButtonUp(m.x, m.y);
      m.leftCaptured = false;
    } else if (m.rightCaptured && !m.rightHeld) {
      target->RButtonUp(m.x, m.y);
      m.rightCaptured = false;
    }
    if (m.moved && (target = m.hover.Get())) target->MouseMove(m.x, m.y);
    if ((target = m.hover.Get())) target->CaptureTick();
    m.moved = false;
    return;
  }

  // 4. The control under the mouse.
  const int mode = leftPress ? kHitLeftPress : rightPress ? kHitRightPress : kHitHover;
  TVornControl* target = base.HitTest(m.x, m.y, mode);
  m.leftCaptured = m.rightCaptured = false;
  // Every later step fetches the target through this reference; Get gives null once a handler has
  // freed the control.
  const ObjectRef<TVornControl> targetRef(target);

  // 5. Its cursor.
  ApplyCursor(base, target);

  // 6. Clicks and the wheel.
  if (target) {
    if (leftPress) {
      target->LButtonDown(m.x, m.y);
      // A left press moves focus to the clicked control only if it survived its handler, is not
      // paused and handles keys.
      if ((target = targetRef.Get()) && !target->Paused() && target->HandlesKeys()) SetFocus(target);
    } else if (rightPress) {
      target->RButtonDown(m.x, m.y);
    } else if (wheelDown) {
      target->RaiseWheel(true);
    } else if (wheelUp) {
      target->RaiseWheel(false);
    }
  }
  target = targetRef.Get();

  // 7. Leave the old target, enter the new one.
  TVornControl* previous = m.hover.Get();
  if (previous && previous != target) previous->MouseLeave(target);
  target = targetRef.Get();
  // MouseMove is sent only on entering a control or when the mouse moved.
  if (target && (target != previous || m.moved)) {
    if (target != previous) target->MouseEnter();
    if ((target = targetRef.Get())) target->MouseMove(m.x, m.y);
  }

  // 8.
  m.hover = targetRef.Get();
  m.moved = false;
}

}  // namespace vorn
