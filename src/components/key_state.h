// KeyState: the keyboard state of the screen-base list for virtual-key codes 0..255. The
// window reports downs and ups between ticks; each tick takes a snapshot (held, pressed, edge)
// and the key events to raise (downs, ups, repeats), then counts the repeat of every held key
// down by the frame time: the first repeat comes 300 ms after the press, then one every 50 ms.
// Codes outside 0..255 are ignored and read false.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

class KeyState {
 public:
  static constexpr int kKeyCount = 256;
  static constexpr int32_t kFirstRepeat = 300;  // ms
  static constexpr int32_t kRepeatEvery = 50;   // ms

  // The key's held state changes (nothing when it already is so).
  void SetKey(int code, bool down);
  // A key-down message arrived (the press visible in the next tick).
  void MarkPressed(int code);
  // Forgets all key state and pending events (the window lost the focus).
  void Clear();

  // Tick step: pressed and edge become what arrived since the last tick.
  void BeginTick();
  // The events of this tick, as the focused control raises them.
  bool KeyDownPending() const { return downFlag_; }
  bool KeyUpPending() const { return upFlag_; }
  bool RepeatPending() const { return pressFlag_; }
  const std::vector<int>& Downs() const { return downs_; }
  const std::vector<int>& Ups() const { return ups_; }
  const std::vector<int>& Repeats() const { return repeats_; }
  // Tick step after the events were raised: clears them and counts the repeats of held keys
  // down by frameDelta; repeats that fire are raised in the next tick.
  void EndTick(uint32_t frameDelta);

  bool Held(int code) const { return Valid(code) && held_[static_cast<size_t>(code)]; }
  bool Pressed(int code) const { return Valid(code) && pressed_[static_cast<size_t>(code)]; }
  bool Edge(int code) const { return Valid(code) && edge_[static_cast<size_t>(code)]; }

 private:
  static bool Valid(int code) { return code >= 0 && code < kKeyCount; }

  std::array<bool, kKeyCount> held_{};
  std::array<bool, kKeyCount> pressedIn_{};
  std::array<bool, kKeyCount> pressed_{};
  std::array<bool, kKeyCount> edgeIn_{};
  std::array<bool, kKeyCount> edge_{};
  std::array<int32_t, kKeyCount> repeat_{};
  std::vector<int> downs_, ups_, repeats_;
  bool downFlag_ = false, upFlag_ = false, pressFlag_ = false;
};

}  // namespace vorn
