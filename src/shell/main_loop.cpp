// The loop: pacing through FramePacer, waiting through the display (so input keeps flowing)
// or through the fixed-step clock in headless runs.
#include "shell/main_loop.h"

#include <algorithm>
#include <cstdio>

#include "resources/cp932.h"
#include "resources/error.h"

namespace vorn {

namespace {

// Lets `wait` ms pass from `start`, delivering input meanwhile; returns early on termination.
void WaitForFrame(Engine& engine, uint32_t start, uint32_t wait, uint32_t upcomingFrame) {
  // Each pass delivers input and checks for a stop before it looks at the time, so a termination
  // requested while waiting is noticed even when the wait is already over. The unsigned
  // subtraction stays correct when the millisecond counter wraps past zero. A virtual clock only
  // moves when it is told to sleep, so headless runs sleep the remainder; a real clock waits on
  // the display so events wake it early.
  Platform& p = engine.Services();
  for (;;) {
    p.display->PumpEvents(upcomingFrame, engine);
    engine.PollStop();
    if (engine.State().TerminateRequested) return;
    const uint32_t elapsed = p.clock->NowMs() - start;
    if (elapsed >= wait) return;
    if (p.clock->IsVirtual())
      p.clock->Sleep(wait - elapsed);
    else
      p.display->WaitForEvent(wait - elapsed);
  }
}

// Every request for this frame number is written, so two paths on one frame both get the same
// presented image. A failed write ends the run with status 1 but does not stop the remaining
// requests of the frame.
void TakeScreenshots(Engine& engine, const LoopOptions& options, uint32_t frame) {
  for (const ScreenshotRequest& shot : options.screenshots) {
    if (shot.frame != frame) continue;
    try {
      engine.Services().display->Presented().WritePng(shot.path);
    } catch (const EVornError& e) {
      std::fprintf(stderr, "vornplayer: %s\n", e.what());
      engine.RequestTerminate(1);
    }
  }
}

}  // namespace

uint32_t RunMainLoop(Engine& engine, const LoopOptions& options) {
  Platform& p = engine.Services();
  EngineState& state = engine.State();
  FramePacer* pacer = engine.Pacer();
  uint32_t frame = 0;
  // Without a pacer nothing runs and zero frames are reported.
  if (!pacer) return frame;
  while (!state.TerminateRequested) {
    // maxFrames is optional; when it is set, reaching that count ends the run normally with status
    // 0 before another frame starts.
    if (options.maxFrames && frame >= *options.maxFrames) {
      engine.RequestTerminate(0);
      break;
    }
    // While the window is inactive (and the game pauses then) only input flows.
    while (engine.LoopSuspended() && !state.TerminateRequested) {
      p.display->PumpEvents(frame + 1, engine);
      engine.PollStop();
      if (p.clock->IsVirtual()) p.clock->Sleep(pacer->Period());
      else p.display->WaitForEvent(100);
    }
    // The wait is measured from now and targets frame + 1, the number the frame will get if the
    // pacer accepts it.
    const uint32_t now = p.clock->NowMs();
    WaitForFrame(engine, now, pacer->NextWait(now), frame + 1);
    if (state.TerminateRequested) break;
    const uint32_t arrived = p.clock->NowMs();
    const FramePacer::Arrival a = pacer->Arrive(arrived);
    // A rejected arrival adds no time and no frame; the loop waits again.
    if (!a.accepted) continue;
    state.GameClock += a.delta;
    state.FrameDelta = a.delta;
    state.LastTickTime = arrived;
    // The frame number rises before Tick and the screenshots, so the first ticked frame is 1 and a
    // request for frame 1 captures its result.
    ++frame;
    // While a screen switch is under way the frame still counts and can be captured, but the game
    // does not tick.
    if (!state.SwitchingScreen) {
      try {
        engine.Tick();
      } catch (const std::exception& e) {
        engine.ReportFatal(e.what());
      }
    }
    TakeScreenshots(engine, options, frame);
  }
  // A request for a frame after the last one run can never be met, so it is reported and the run's
  // status becomes 1.
  for (const ScreenshotRequest& shot : options.screenshots) {
    if (shot.frame > frame) {
      std::fprintf(stderr, "vornplayer: no screenshot %s: the run ended after frame %u\n",
                   shot.path.c_str(), frame);
      engine.RequestTerminate(1);
    }
  }
  return frame;
}

}  // namespace vorn
