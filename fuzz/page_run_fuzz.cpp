// Fuzz target: a page run by the interpreter for up to kFrames frames and kCommands commands,
// with the variables, system functions and event queue a game has. Every page the script
// enters (calls, jumps, resets, handlers) is this same page, so calls and returns between
// pages happen too. The context is made afresh for each input (it costs microseconds; an
// engine with its window, file manager and temporary folders costs milliseconds).
#include <span>

#include "components/timer_list.h"
#include "fuzz_support.h"
#include "params/param_collection.h"
#include "params/system_function_table.h"
#include "script/call_man.h"

using namespace vorn;

namespace {

constexpr int kFrames = 20;
constexpr int kCommands = 300;

class FuzzHost final : public TCallHost {
 public:
  FuzzHost(std::span<const uint8_t> page, EngineState& state) : page_(page), state_(state) {}

  std::unique_ptr<TPage> LoadPage(const std::string& name) override {
    auto page = std::make_unique<TPage>();
    // As the running project: a page too old to run stops the game.
    if (page->LoadFromBytes(name, page_) == PageLoadResult::NeedsRebuild) state_.TerminateRequested = true;
    return page;
  }
  bool RequireFile(const std::string&) override { return true; }
  // The interpreter asks this before every command it executes: the place to end a run whose
  // script never gives up its frame (the player ends it by the quit flag as well).
  bool TraceEnabled() const override {
    if (++commands_ <= kCommands) return true;
    state_.TerminateRequested = true;
    return false;
  }
  void WriteTrace(const std::string& line) override { lastTrace_ = line; }
  void RequestClose() override { state_.TerminateRequested = true; }

 private:
  std::span<const uint8_t> page_;
  EngineState& state_;
  mutable int commands_ = 0;
  std::string lastTrace_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineState state;
  TParamCollection vars;
  TSysFuncMan funcs;
  vars.SetFunctions(&funcs);
  TTimerList events;
  FuzzHost host({data, size}, state);
  TCallMan cm(vars, events, state, host);
  fuzz::EngineErrorsOnly([&] {
    cm.Start("main.vsb");
    for (int frame = 0; frame < kFrames && !state.TerminateRequested; ++frame) {
      state.GameClock += state.FrameDelta;
      cm.Run();
    }
  });
  return 0;
}
