// Key edges and auto-repeat on the engine clock.
#include "components/key_state.h"

namespace vorn {

void KeyState::SetKey(int code, bool down) {
  if (!Valid(code)) return;
  const size_t k = static_cast<size_t>(code);
  if (held_[k] == down) return;
  held_[k] = down;
  edgeIn_[k] = down;
  if (down) {
    repeat_[k] = kFirstRepeat;
    downFlag_ = true;
    pressFlag_ = true;
    downs_.push_back(code);
    repeats_.push_back(code);
  } else {
    upFlag_ = true;
    ups_.push_back(code);
  }
}

void KeyState::MarkPressed(int code) {
  if (Valid(code)) pressedIn_[static_cast<size_t>(code)] = true;
}

void KeyState::Clear() { *this = KeyState(); }

void KeyState::BeginTick() {
  pressed_ = pressedIn_;
  pressedIn_.fill(false);
  edge_ = edgeIn_;
}

void KeyState::EndTick(uint32_t frameDelta) {
  downFlag_ = upFlag_ = pressFlag_ = false;
  downs_.clear();
  ups_.clear();
  repeats_.clear();
  for (int code = 0; code < kKeyCount; ++code) {
    const size_t k = static_cast<size_t>(code);
    if (!held_[k]) continue;
    repeat_[k] -= static_cast<int32_t>(frameDelta);
    edgeIn_[k] = repeat_[k] <= 0;
    if (edgeIn_[k]) {
      repeat_[k] += kRepeatEvery;
      // Frames longer than the repeat period fire once per frame; a counter still at or below
      // 0 fires at the next frame whatever its value, so it is held at 0 and cannot run away.
      if (repeat_[k] < 0) repeat_[k] = 0;
      pressFlag_ = true;
      repeats_.push_back(code);
    }
  }
}

}  // namespace vorn
