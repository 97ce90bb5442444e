// SystemServices: what the system variables and system functions read from and write to the
// running engine — the interpreter's call frame, the input state of the shown screen base, the
// clocks, the screen, fonts, sound, the message history and the focus. The engine implements
// it over its managers and the platform layer; every operation has a neutral answer here
// (nothing held, zero, empty, writes ignored), so a test or an engine still without some
// manager overrides only what it has. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class TCustomParam;

class SystemServices {
 public:
  virtual ~SystemServices() = default;

  // The interpreter's current call frame.
  // The result value of the running called page (null at the top level or for a page that
  // returns nothing).
  virtual TCustomParam* CallResult() { return nullptr; }
  virtual int32_t ParamCount() { return 0; }
  // Argument i of the current call (0-based); empty outside.
  virtual std::string ParamStr(int32_t /*i*/) { return {}; }
  // The component that raised the event being handled; empty outside a handler.
  virtual std::string Sender() { return {}; }
  virtual int32_t StackCount() { return 0; }
  // Removes frame n (0 = bottom) of the call stack with its variables; false when there is
  // no such frame.
  virtual bool DeleteStackFrame(int32_t /*n*/) { return false; }

  // Mouse and keyboard as the shown screen base sees them during the current tick.
  virtual bool LeftClick() { return false; }
  virtual void SetLeftClick(bool /*on*/) {}
  virtual bool RightClick() { return false; }
  virtual void SetRightClick(bool /*on*/) {}
  virtual bool LeftHeld() { return false; }
  virtual bool RightHeld() { return false; }
  virtual int32_t MouseX() { return 0; }
  virtual int32_t MouseY() { return 0; }
  // Moves the pointer so that its x (or y) on the game screen becomes the value.
  virtual void MoveCursorX(int32_t /*x*/) {}
  virtual void MoveCursorY(int32_t /*y*/) {}
  virtual bool WheelDown() { return false; }
  virtual bool WheelUp() { return false; }
  // Keys by virtual-key code 0..255: held, pressed since the last tick, auto-repeat fired.
  virtual bool KeyHeld(int32_t /*code*/) { return false; }
  virtual bool KeyPressed(int32_t /*code*/) { return false; }
  virtual bool KeyRepeated(int32_t /*code*/) { return false; }

  // Clocks: the game clock (ms), the system's millisecond timer, the frame counter, and the
  // local date and time as a date-time value (date_time.h).
  virtual uint32_t GameClock() { return 0; }
  virtual uint32_t SystemTickCount() { return 0; }
  virtual uint32_t FrameCounter() { return 0; }
  virtual long double LocalNow() { return 0.0L; }

  // The project's screen size and title.
  virtual int32_t ScreenWidth() { return 0; }
  virtual int32_t ScreenHeight() { return 0; }
  virtual std::string Title() { return {}; }

  // Full screen and the full-screen display modes.
  virtual bool FullScreen() { return false; }
  virtual void SetFullScreen(bool /*on*/) {}
  virtual int32_t DisplayModeCount() { return 0; }
  virtual int32_t DisplayModeIndex() { return 0; }
  // Stores the chosen mode and applies it; nothing without a screen manager.
  virtual void SetDisplayModeIndex(int32_t /*index*/) {}

  // The installed scalable faces (CP932 names, unsorted, duplicates allowed); only the
  // fixed-pitch ones when fixedPitch.
  virtual std::vector<std::string> FontNames(bool /*fixedPitch*/) { return {}; }

  // Sound switch and MIDI output ports.
  virtual bool SoundOn() { return true; }
  virtual void SetSoundOn(bool /*on*/) {}
  virtual std::string MidiPort() { return {}; }
  virtual void SetMidiPort(const std::string& /*name*/) {}
  virtual std::vector<std::string> MidiPorts() { return {}; }

  // The default message history.
  virtual int32_t HistoryCount() { return 0; }
  virtual int32_t HistoryMaxCount() { return 0; }
  virtual void SetHistoryMaxCount(int32_t /*n*/) {}

  // The control with the input focus (empty when none); giving it to a named control that
  // exists and can take it (visible and enabled).
  virtual std::string ActiveComponent() { return {}; }
  virtual void SetActiveComponent(const std::string& /*name*/) {}

  // The image cache's dither flag; a change reloads the cached pictures.
  virtual bool CGDither() { return false; }
  virtual void SetCGDither(bool /*on*/) {}

  // A uniformly distributed value 0 <= r < n (n > 0) from the engine's generator.
  virtual uint32_t RandomBelow(uint32_t /*n*/) { return 0; }

  // The bytes of a game file the project allows (which may ask for a disk); false when it is
  // not allowed or cannot be read.
  virtual bool LoadGameFile(const std::string& /*name*/, std::string& /*bytes*/) { return false; }
};

}  // namespace vorn
