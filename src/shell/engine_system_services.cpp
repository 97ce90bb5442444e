// The engine's answers to the system variables and functions.
#include "shell/engine_system_services.h"

#include <algorithm>

#include "components/vorn_base_list.h"
#include "components/vorn_control.h"
#include "platform/font_list.h"
#include "platform/native.h"
#include "resources/cp932.h"
#include "resources/date_time.h"
#include "resources/error.h"
#include "resources/stream.h"
#include "resources/vr_file_manager.h"
#include "script/project.h"
#include "script/project_runner.h"
#include "shell/engine.h"

namespace vorn {

namespace {

// The mouse state of the current screen base, or null while the engine has no base list; every
// mouse query below then answers false or 0, and the setters do nothing.
BaseMouse* ShownMouse(Engine& engine) {
  TVornBaseList* bases = engine.Bases();
  return bases ? &bases->CurrentBase().Mouse() : nullptr;
}

}  // namespace

// The generator is seeded from the engine state's Seed, so a given seed always yields the same
// sequence of RandomBelow draws.
EngineSystemServices::EngineSystemServices(Engine& engine) : engine_(engine), random_(engine.State().Seed) {}

// The call manager is reached only when the project's runner is a TProjectRunner; with no project,
// or with another kind of runner, the call-frame queries answer null, 0 or an empty string.
TCallMan* EngineSystemServices::Calls() {
  TProject* project = engine_.Project();
  auto* runner = project ? dynamic_cast<TProjectRunner*>(project->Runner()) : nullptr;
  return runner ? &runner->CallMan() : nullptr;
}

TCustomParam* EngineSystemServices::CallResult() {
  TCallMan* cm = Calls();
  return cm ? cm->CurrentResult() : nullptr;
}

int32_t EngineSystemServices::ParamCount() {
  TCallMan* cm = Calls();
  return cm ? cm->ArgCount() : 0;
}

std::string EngineSystemServices::ParamStr(int32_t i) {
  TCallMan* cm = Calls();
  return cm ? cm->Arg(i) : std::string();
}

std::string EngineSystemServices::Sender() {
  TCallMan* cm = Calls();
  return cm ? cm->SenderName() : std::string();
}

int32_t EngineSystemServices::StackCount() {
  TCallMan* cm = Calls();
  return cm ? cm->Stack().Count() : 0;
}

// False without a call manager; otherwise the stack's own Remove decides.
bool EngineSystemServices::DeleteStackFrame(int32_t n) {
  TCallMan* cm = Calls();
  return cm && cm->Stack().Remove(n);
}

bool EngineSystemServices::LeftClick() {
  const BaseMouse* m = ShownMouse(engine_);
  return m && m->leftPressed;
}

// Writes straight into the shown base's mouse state, so the next LeftClick read returns the new
// value.
void EngineSystemServices::SetLeftClick(bool on) {
  if (BaseMouse* m = ShownMouse(engine_)) m->leftPressed = on;
}

bool EngineSystemServices::RightClick() {
  const BaseMouse* m = ShownMouse(engine_);
  return m && m->rightPressed;
}

void EngineSystemServices::SetRightClick(bool on) {
  if (BaseMouse* m = ShownMouse(engine_)) m->rightPressed = on;
}

bool EngineSystemServices::LeftHeld() {
  const BaseMouse* m = ShownMouse(engine_);
  return m && m->leftHeld;
}

bool EngineSystemServices::RightHeld() {
  const BaseMouse* m = ShownMouse(engine_);
  return m && m->rightHeld;
}

int32_t EngineSystemServices::MouseX() {
  const BaseMouse* m = ShownMouse(engine_);
  return m ? m->x : 0;
}

int32_t EngineSystemServices::MouseY() {
  const BaseMouse* m = ShownMouse(engine_);
  return m ? m->y : 0;
}

// Cursor moves go through the engine and do not touch the BaseMouse fields read above.
void EngineSystemServices::MoveCursorX(int32_t x) { engine_.MoveCursorX(x); }
void EngineSystemServices::MoveCursorY(int32_t y) { engine_.MoveCursorY(y); }

bool EngineSystemServices::WheelDown() {
  const BaseMouse* m = ShownMouse(engine_);
  return m && m->wheelDown;
}

bool EngineSystemServices::WheelUp() {
  const BaseMouse* m = ShownMouse(engine_);
  return m && m->wheelUp;
}

bool EngineSystemServices::KeyHeld(int32_t code) {
  TVornBaseList* bases = engine_.Bases();
  return bases && bases->KeyHeld(code);
}

bool EngineSystemServices::KeyPressed(int32_t code) {
  TVornBaseList* bases = engine_.Bases();
  return bases && bases->KeyPressed(code);
}

// The repeat query is answered by the base list's KeyEdge.
bool EngineSystemServices::KeyRepeated(int32_t code) {
  TVornBaseList* bases = engine_.Bases();
  return bases && bases->KeyEdge(code);
}

uint32_t EngineSystemServices::GameClock() { return engine_.State().GameClock; }
// Unlike GameClock and FrameCounter, which come from the engine state, this reads the platform
// clock at the moment of the call.
uint32_t EngineSystemServices::SystemTickCount() { return engine_.Services().clock->NowMs(); }
uint32_t EngineSystemServices::FrameCounter() { return engine_.State().FrameCounter; }

long double EngineSystemServices::LocalNow() {
  WallClock* wall = engine_.Services().wallClock.get();
  // The wall clock's milliseconds are converted to a date-time value; with no wall clock the
  // answer is 0.
  return wall ? MsToDateTime(wall->LocalNowMs()) : 0.0L;
}

int32_t EngineSystemServices::ScreenWidth() { return engine_.ScreenWidth(); }
int32_t EngineSystemServices::ScreenHeight() { return engine_.ScreenHeight(); }
std::string EngineSystemServices::Title() { return engine_.HasProject() ? engine_.Title() : std::string(); }

bool EngineSystemServices::FullScreen() { return engine_.Services().display->IsFullScreen(); }
void EngineSystemServices::SetFullScreen(bool on) { engine_.SetFullScreen(on); }

// The index is stored whatever its value (DisplayModeCount reports 0), and then the engine applies
// the display mode.
void EngineSystemServices::SetDisplayModeIndex(int32_t index) {
  displayMode_ = index;
  engine_.ApplyDisplayMode();
}

std::vector<std::string> EngineSystemServices::FontNames(bool fixedPitch) {
  // Slot 1 holds the fixed-pitch list and slot 0 the full list; each is built on its first request
  // and returned as a copy afterwards.
  std::optional<std::vector<std::string>>& cached = fonts_[fixedPitch ? 1 : 0];
  if (!cached) {
    FontListFilter filter;
    filter.fixedPitch = fixedPitch;
    filter.japanese = LocaleIsJapanese("LC_CTYPE");
    cached.emplace();
    for (const std::string& utf8 : ListFontFamilies(filter)) {
      // Scripts see CP932 names; a face whose name has characters outside it cannot be asked
      // for by name from a script, so it is not listed.
      const std::string name = Utf8ToCp932(utf8);
      // A name is kept only when converting it to CP932 and back gives the same UTF-8 bytes.
      if (Cp932ToUtf8(name) == utf8) cached->push_back(name);
    }
  }
  return *cached;
}

bool EngineSystemServices::SoundOn() {
  TVornBaseList* bases = engine_.Bases();
  // While there is no base list, the flag lives here and starts true; once a base list exists, it
  // alone answers, and the local value is not handed over to it.
  return bases ? bases->SoundEnabled() : soundWithoutBases_;
}

void EngineSystemServices::SetSoundOn(bool on) {
  if (TVornBaseList* bases = engine_.Bases()) {
    bases->SetSoundEnabled(on);
  } else {
    soundWithoutBases_ = on;
  }
}

std::string EngineSystemServices::ActiveComponent() {
  TVornBaseList* bases = engine_.Bases();
  TVornControl* focus = bases ? bases->Focus() : nullptr;
  return focus ? focus->Name() : std::string();
}

void EngineSystemServices::SetActiveComponent(const std::string& name) {
  TVornBaseList* bases = engine_.Bases();
  // An empty name, or no base list, leaves the focus unchanged.
  if (!bases || name.empty()) return;
  TVornObject* object = bases->FindObject(name);
  TVornControl* control = object ? object->AsControl() : nullptr;
  // Only a control that can take the focus: visible and enabled (not paused).
  if (!control || control->IsBase() || !control->Visible() || control->Paused()) return;
  bases->SetFocus(control);
}

uint32_t EngineSystemServices::RandomBelow(uint32_t n) {
  // An n of 0 answers 0 without drawing, so the generator does not advance.
  if (n == 0) return 0;
  // Uniform by rejection: the draws above the largest multiple of n are thrown back.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % n;
  uint32_t r = 0;
  do {
    r = static_cast<uint32_t>(random_());
  } while (r >= limit);
  return r % n;
}

bool EngineSystemServices::LoadGameFile(const std::string& name, std::string& bytes) {
  TProject* project = engine_.Project();
  TVrFileManager* files = engine_.Files();
  // False with no project, no file manager, or when the project's RequireFile refuses the name.
  if (!project || !files || !project->RequireFile(name)) return false;
  try {
    MemoryStream stream;
    files->LoadFile(stream, name);
    const std::vector<uint8_t> data = stream.Take();
    bytes.assign(data.begin(), data.end());
    return true;
  } catch (const EVornError&) {
    return false;
  }
}

}  // namespace vorn
