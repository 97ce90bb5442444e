// A variable manager with every system function and the @-variables attached to a scripted
// stand-in of the engine, and helpers that compile and run expression texts written in UTF-8
// (converted to CP932 first, as a page would hold them).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "params/param_collection.h"
#include "params/system_function_table.h"
#include "params/system_services.h"
#include "params/system_variables.h"

namespace vorn::testing {

// Engine state as plain fields; the call log records writes that have effects elsewhere.
struct FakeSystemServices : SystemServices {
  std::unique_ptr<TCustomParam> result;  // the call frame's result value (null: none)
  std::vector<std::string> params;
  std::string sender;
  int32_t stackCount = 0;
  bool leftClick = false, rightClick = false, leftHeld = false, rightHeld = false;
  bool wheelDown = false, wheelUp = false;
  int32_t mouseX = 0, mouseY = 0;
  std::map<int32_t, bool> held, pressed, repeated;
  uint32_t gameClock = 0, tickCount = 0, frames = 0;
  long double now = 0.0L;
  int32_t screenWidth = 640, screenHeight = 480;
  std::string title;
  bool fullScreen = false;
  int32_t displayModes = 0, displayMode = 0;
  std::vector<std::string> fonts, fixedFonts;
  bool sound = true;
  std::string midiPort;
  std::vector<std::string> midiPorts;
  int32_t historyCount = 0, historyMax = 0;
  std::string focus;
  bool dither = false;
  uint32_t randomValue = 0;  // RandomBelow answers randomValue % n
  std::map<std::string, std::string> files;
  std::vector<std::string> calls;

  TCustomParam* CallResult() override { return result.get(); }
  int32_t ParamCount() override { return static_cast<int32_t>(params.size()); }
  std::string ParamStr(int32_t i) override;
  std::string Sender() override { return sender; }
  int32_t StackCount() override { return stackCount; }
  bool DeleteStackFrame(int32_t n) override;
  bool LeftClick() override { return leftClick; }
  void SetLeftClick(bool on) override { leftClick = on; }
  bool RightClick() override { return rightClick; }
  void SetRightClick(bool on) override { rightClick = on; }
  bool LeftHeld() override { return leftHeld; }
  bool RightHeld() override { return rightHeld; }
  int32_t MouseX() override { return mouseX; }
  int32_t MouseY() override { return mouseY; }
  void MoveCursorX(int32_t x) override;
  void MoveCursorY(int32_t y) override;
  bool WheelDown() override { return wheelDown; }
  bool WheelUp() override { return wheelUp; }
  bool KeyHeld(int32_t code) override { return held[code]; }
  bool KeyPressed(int32_t code) override { return pressed[code]; }
  bool KeyRepeated(int32_t code) override { return repeated[code]; }
  uint32_t GameClock() override { return gameClock; }
  uint32_t SystemTickCount() override { return tickCount; }
  uint32_t FrameCounter() override { return frames; }
  long double LocalNow() override { return now; }
  int32_t ScreenWidth() override { return screenWidth; }
  int32_t ScreenHeight() override { return screenHeight; }
  std::string Title() override { return title; }
  bool FullScreen() override { return fullScreen; }
  void SetFullScreen(bool on) override;
  int32_t DisplayModeCount() override { return displayModes; }
  int32_t DisplayModeIndex() override { return displayMode; }
  void SetDisplayModeIndex(int32_t index) override;
  std::vector<std::string> FontNames(bool fixedPitch) override { return fixedPitch ? fixedFonts : fonts; }
  bool SoundOn() override { return sound; }
  void SetSoundOn(bool on) override { sound = on; }
  std::string MidiPort() override { return midiPort; }
  void SetMidiPort(const std::string& name) override { midiPort = name; }
  std::vector<std::string> MidiPorts() override { return midiPorts; }
  int32_t HistoryCount() override { return historyCount; }
  int32_t HistoryMaxCount() override { return historyMax; }
  void SetHistoryMaxCount(int32_t n) override { historyMax = n; }
  std::string ActiveComponent() override { return focus; }
  void SetActiveComponent(const std::string& name) override { focus = name; }
  bool CGDither() override { return dither; }
  void SetCGDither(bool on) override { dither = on; }
  uint32_t RandomBelow(uint32_t n) override { return randomValue % n; }
  bool LoadGameFile(const std::string& name, std::string& bytes) override;
};

// One evaluation's outcome: the result's type code and text, or the error that ended it.
struct Outcome {
  bool ok = false;
  uint8_t type = 0;
  std::string text;  // CP932
  std::string error;
};

struct ScriptEnv {
  TParamCollection vars;
  TSysFuncMan funcs;
  FakeSystemServices services;
  TSystemVariables system{vars, &services};

  ScriptEnv();
  // A global variable (name in UTF-8).
  TParamCollectionItem* Var(const std::string& name, uint8_t type);
  TCustomParam& Value(const std::string& name);
  // Compiles and evaluates an expression (UTF-8); an assignment has no result value.
  Outcome Eval(const std::string& text);
  // Runs an expression and tells whether the evaluation got through without an error.
  bool Run(const std::string& text);
};

// UTF-8 to the engine's CP932.
std::string Sj(const std::string& utf8);

}  // namespace vorn::testing
