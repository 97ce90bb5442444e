// EngineSystemServices: the running engine as the system variables and system functions see
// it — the interpreter's call frame, the shown screen base's mouse and the keyboard, the
// clocks and the wall clock, the screen, fonts, sound and focus. Values whose owners are not
// part of the engine yet (the message history, the display modes, the image cache's dither,
// the MIDI ports) are kept here, so a script reads back what it wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "params/system_services.h"

namespace vorn {

class Engine;
class TCallMan;

class EngineSystemServices final : public SystemServices {
 public:
  explicit EngineSystemServices(Engine& engine);

  TCustomParam* CallResult() override;
  int32_t ParamCount() override;
  std::string ParamStr(int32_t i) override;
  std::string Sender() override;
  int32_t StackCount() override;
  bool DeleteStackFrame(int32_t n) override;

  bool LeftClick() override;
  void SetLeftClick(bool on) override;
  bool RightClick() override;
  void SetRightClick(bool on) override;
  bool LeftHeld() override;
  bool RightHeld() override;
  int32_t MouseX() override;
  int32_t MouseY() override;
  void MoveCursorX(int32_t x) override;
  void MoveCursorY(int32_t y) override;
  bool WheelDown() override;
  bool WheelUp() override;
  bool KeyHeld(int32_t code) override;
  bool KeyPressed(int32_t code) override;
  bool KeyRepeated(int32_t code) override;

  uint32_t GameClock() override;
  uint32_t SystemTickCount() override;
  uint32_t FrameCounter() override;
  long double LocalNow() override;

  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;
  std::string Title() override;
  bool FullScreen() override;
  void SetFullScreen(bool on) override;
  int32_t DisplayModeCount() override { return 0; }
  int32_t DisplayModeIndex() override { return displayMode_; }
  void SetDisplayModeIndex(int32_t index) override;

  std::vector<std::string> FontNames(bool fixedPitch) override;

  bool SoundOn() override;
  void SetSoundOn(bool on) override;

  int32_t HistoryCount() override { return 0; }
  int32_t HistoryMaxCount() override { return historyMax_; }
  void SetHistoryMaxCount(int32_t n) override { historyMax_ = n; }

  std::string ActiveComponent() override;
  void SetActiveComponent(const std::string& name) override;

  bool CGDither() override { return dither_; }
  void SetCGDither(bool on) override { dither_ = on; }

  uint32_t RandomBelow(uint32_t n) override;
  bool LoadGameFile(const std::string& name, std::string& bytes) override;

 private:
  TCallMan* Calls();

  Engine& engine_;
  std::mt19937 random_;
  int32_t displayMode_ = 0;
  int32_t historyMax_ = 0;
  bool dither_ = false;
  bool soundWithoutBases_ = true;
  // The font lists, read once: fonts installed while the game runs are not listed.
  std::optional<std::vector<std::string>> fonts_[2];
};

}  // namespace vorn
