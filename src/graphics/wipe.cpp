// The transition base (the end test, the frame drawing around each kind's Render), the table
// of kinds with their default parameters, and the calling order of a screen flip.
#include "graphics/wipe.h"

#include <array>

#include "graphics/wipe_light.h"
#include "graphics/wipe_mask.h"
#include "graphics/wipe_motion.h"
#include "graphics/wipe_rule.h"
#include "graphics/wipe_shapes.h"
#include "graphics/wipe_warp.h"

namespace vorn {

// Example: with a duration of 0, Span is 1, so an elapsed time of 5 reads as 1 and a negative one
// reads as 0.
int64_t TCustomWipe::Now() const { return std::clamp<int64_t>(elapsed_, 0, Span()); }

void TCustomWipe::Prepare() {
  PrepareKind();
  prepared_ = true;
  // The recorded size lets DrawFrame build the tables again when the target is resized.
  preparedWidth_ = W();
  preparedHeight_ = H();
}

bool TCustomWipe::Step() {
  // The redraw rectangle is set before the end test, so it holds the target's bounds even on the
  // call that finishes.
  redraw_ = target_.Bounds();
  // A duration of 0 or less ends at once, without drawing a frame.
  if (duration_ <= 0 || elapsed_ >= duration_) return true;
  DrawFrame();
  return false;
}

void TCustomWipe::DrawFrame() {
  // A transition that was never prepared, or whose target changed size, is prepared here before
  // drawing.
  if (!prepared_ || preparedWidth_ != W() || preparedHeight_ != H()) Prepare();
  if (target_.IsEmpty()) return;
  // Render may rely on the clip being the whole target.
  target_.AddClip(target_.Bounds());
  Render();
}

namespace {

using Maker = std::unique_ptr<TCustomWipe> (*)(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from);

template <class Kind>
std::unique_ptr<TCustomWipe> Make(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from) {
  return std::make_unique<Kind>(target, to, from);
}
// The bool is the orientation passed to the shared class: false for the H entries of the table and
// true for the V ones.
template <class Kind, bool kSecond>
std::unique_ptr<TCustomWipe> MakeOriented(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from) {
  return std::make_unique<Kind>(target, to, from, kSecond);
}

// One row of the kind table: its maker and the parameters CreateWipe sets first.
struct KindEntry {
  Maker make;
  WipeDefaults defaults;
};

// Kinds 1..38 in order.
constexpr std::array<KindEntry, kWipeKindCount> kKinds = {{
    {Make<TWipeFade>, {0, 0}},                   // 1
    {Make<TWipeBlindH>, {20, 1}},                // 2
    {Make<TWipeBlindV>, {20, 1}},                // 3
    {Make<TWipeCurtainH>, {30, 1}},              // 4
    {Make<TWipeCurtainV>, {30, 1}},              // 5
    {MakeOriented<TWipeScroll, false>, {0, 0}},  // 6 TWipeScrollH
    {MakeOriented<TWipeScroll, true>, {0, 0}},   // 7 TWipeScrollV
    {Make<TWipeGrid>, {80, 30}},                 // 8
    {Make<TWipeGridH>, {80, 30}},                // 9
    {Make<TWipeGridV>, {80, 30}},                // 10
    {Make<TWipeDither>, {0, 0}},                 // 11
    {Make<TWipeWhite>, {0, 0}},                  // 12
    {Make<TWipeBlack>, {0, 0}},                  // 13
    {Make<TWipeFlash>, {0, 0}},                  // 14
    {Make<TWipeMosaic>, {0, 0}},                 // 15
    {MakeOriented<TWipeSudare, false>, {0, 0}},  // 16 TWipeSudareH
    {MakeOriented<TWipeSudare, true>, {0, 0}},   // 17 TWipeSudareV
    {Make<TWipeSpot>, {0, 0}},                   // 18
    {Make<TWipeShadow>, {0, 0}},                 // 19
    {Make<TWipeShadowWhite>, {0, 0}},            // 20
    {Make<TWipeShadowBlack>, {0, 0}},            // 21
    {Make<TWipeSmall>, {0, 0}},                  // 22
    {Make<TWipeBig>, {0, 0}},                    // 23
    {Make<TWipeRipple>, {5, 0}},                 // 24
    {Make<TWipeBlurWhite>, {0, 0}},              // 25
    {Make<TWipeBlurBlack>, {0, 0}},              // 26
    {MakeOriented<TWipeTwist, false>, {0, 0}},   // 27 TWipeTwistH (rows)
    {MakeOriented<TWipeTwist, true>, {0, 0}},    // 28 TWipeTwistV (columns)
    {Make<TWipeCrack>, {64, 3}},                 // 29
    {Make<TWipeZoomin>, {0, 0}},                 // 30
    {Make<TWipeClockhand>, {0, 0}},              // 31
    {MakeOriented<TWipeRubber, false>, {0, 0}},  // 32 TWipeRubberH
    {MakeOriented<TWipeRubber, true>, {0, 0}},   // 33 TWipeRubberV
    {Make<TWipeFan>, {0, 0}},                    // 34
    {Make<TWipeWFan>, {0, 0}},                   // 35
    {Make<TWipeCircle>, {0, 0}},                 // 36
    {Make<TWipeBlockCoil>, {60, 0}},             // 37
    {Make<TWipeBlockRandom>, {60, 0}},           // 38
}};

}  // namespace

WipeDefaults DefaultWipeParams(int kind) {
  if (kind < 1 || kind > kWipeKindCount) return {0, 0};
  // Kinds count from 1, so kind 24 reads entry 23 and gives {5, 0}.
  return kKinds[static_cast<size_t>(kind - 1)].defaults;
}

std::unique_ptr<TCustomWipe> CreateWipe(int kind, TCustomDIBX& target, TCustomDIBX& from, TCustomDIBX& to,
                                        const WipeServices& services) {
  if (kind < 1 || kind > kWipeKindCount) return nullptr;
  const KindEntry& entry = kKinds[static_cast<size_t>(kind - 1)];
  // Makers take `to` before `from`, matching TCustomWipe's constructor, so the two are passed
  // swapped here.
  std::unique_ptr<TCustomWipe> wipe = entry.make(target, to, from);
  // Services first: setting a parameter may already need the random generator.
  wipe->SetServices(services);
  // The defaults go through the kind's SetParam, so its limits apply to them; TWipeMask, for
  // example, raises param 0 to at least 2.
  wipe->SetParam(0, entry.defaults.param0);
  wipe->SetParam(1, entry.defaults.param1);
  return wipe;
}

void PrepareWipe(TCustomWipe& wipe, const WipeArguments& args) {
  // Only the values the flip gave are set; an unset one keeps the default or the earlier value.
  if (args.param0) wipe.SetParam(0, *args.param0);
  if (args.param1) wipe.SetParam(1, *args.param1);
  if (args.ruleName) wipe.SetRuleName(*args.ruleName);
  wipe.Prepare();
}

std::unique_ptr<TCustomWipe> StartWipe(int kind, TCustomDIBX& target, TCustomDIBX& from, TCustomDIBX& to,
                                       const WipeArguments& args, const WipeServices& services) {
  std::unique_ptr<TCustomWipe> wipe = CreateWipe(kind, target, from, to, services);
  if (!wipe) return nullptr;
  // Duration and reverse are set before Prepare, because kinds such as TWipeSpot build their
  // tables from the reverse flag.
  wipe->SetDuration(args.duration);
  wipe->SetReverse(args.reverse);
  PrepareWipe(*wipe, args);
  // The elapsed time is reset last, after Prepare, so the first Step draws the frame at time 0.
  wipe->SetElapsed(0);
  return wipe;
}

}  // namespace vorn
