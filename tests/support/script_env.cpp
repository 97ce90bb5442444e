// The scripted engine stand-in and the expression helpers of script_env.h.
#include "support/script_env.h"

#include "params/build_vorn_parser.h"
#include "params/vorn_parser.h"
#include "resources/cp932.h"
#include "resources/error.h"

namespace vorn::testing {

std::string FakeSystemServices::ParamStr(int32_t i) {
  // The sign check comes before the cast, so i = -1 and i = params.size() both give an empty
  // string instead of an out-of-range read.
  return i >= 0 && static_cast<size_t>(i) < params.size() ? params[static_cast<size_t>(i)] : std::string();
}

bool FakeSystemServices::DeleteStackFrame(int32_t n) {
  // Logged before the check, so refused calls appear in calls too; with stackCount 2, n = 2 is
  // refused and the count stays 2, while n = 0 succeeds and leaves 1.
  calls.push_back("DeleteStackFrame " + std::to_string(n));
  if (n < 0 || n >= stackCount) return false;
  --stackCount;
  return true;
}

void FakeSystemServices::MoveCursorX(int32_t x) {
  calls.push_back("MoveCursorX " + std::to_string(x));
  mouseX = x;
}

void FakeSystemServices::MoveCursorY(int32_t y) {
  calls.push_back("MoveCursorY " + std::to_string(y));
  mouseY = y;
}

void FakeSystemServices::SetFullScreen(bool on) {
  calls.push_back(on ? "SetFullScreen 1" : "SetFullScreen 0");
  fullScreen = on;
}

void FakeSystemServices::SetDisplayModeIndex(int32_t index) {
  calls.push_back("SetDisplayModeIndex " + std::to_string(index));
  displayMode = index;
}

bool FakeSystemServices::LoadGameFile(const std::string& name, std::string& bytes) {
  auto it = files.find(name);
  if (it == files.end()) return false;
  bytes = it->second;
  return true;
}

ScriptEnv::ScriptEnv() {
  vars.SetFunctions(&funcs);
  vars.SetSystemHook(&system);
  funcs.SetServices(&services);
}

TParamCollectionItem* ScriptEnv::Var(const std::string& name, uint8_t type) {
  return vars.CreateVariable(Sj(name), type, SCOPE_GLOBAL);
}

TCustomParam& ScriptEnv::Value(const std::string& name) {
  TParamCollectionItem* item = vars.FindVariable(Sj(name));
  if (!item) throw EVornError("no variable " + name);
  return item->Value();
}

// Compile errors are caught and reported with a compile: prefix and ok false; errors while running
// come from LastError, and type and text are filled only when the parser has a result.
Outcome ScriptEnv::Eval(const std::string& text) {
  Outcome out;
  TVornParser p;
  try {
    p = CompileExpression(Sj(text));
  } catch (const EVornError& e) {
    out.error = std::string("compile: ") + e.what();
    return out;
  }
  out.ok = p.Execute(vars);
  out.error = p.LastError();
  if (const TCustomParam* r = p.Result()) {
    out.type = r->GetType();
    out.text = r->GetStr();
  }
  return out;
}

bool ScriptEnv::Run(const std::string& text) { return Eval(text).ok; }

std::string Sj(const std::string& utf8) { return Utf8ToCp932(utf8); }

}  // namespace vorn::testing
