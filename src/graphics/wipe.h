// Screen transitions. TCustomWipe is the base of the 38 kinds: it replaces the `from` picture
// by the `to` picture on the target surface over a duration. The screen flip drives one in a
// fixed order: CreateWipe (the kind's default parameters) -> duration -> SetReverse -> the
// script's parameters -> SetRuleName -> Prepare -> per frame { elapsed; Step }.
// StartWipe and PrepareWipe below are that order in code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graphics/dibx.h"
#include "resources/system_random.h"

namespace vorn {

// Hands a transition the picture a rule name names, decoded (frame 0). The game's files are
// behind it (FileRulePictures); tests supply pictures of their own.
class RulePictureSource {
 public:
  virtual ~RulePictureSource() = default;
  // Null when the game holds no such picture or it cannot be read.
  virtual std::unique_ptr<TDIBSurface> LoadRulePicture(const std::string& name) = 0;
};

// What the engine lends a transition.
struct WipeServices {
  // Rule pictures; none: every rule picture reads as missing.
  RulePictureSource* rules = nullptr;
  // The engine's generator for the kinds that shuffle; none: a private one seeded with 0.
  SystemRandom* random = nullptr;
};

class TCustomWipe {
 public:
  TCustomWipe(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from)
      : target_(target), to_(to), from_(from) {}
  virtual ~TCustomWipe() = default;
  TCustomWipe(const TCustomWipe&) = delete;
  TCustomWipe& operator=(const TCustomWipe&) = delete;

  // The kind's class name ("TWipeFade"), for traces and tests.
  virtual const char* ClassName() const { return "TCustomWipe"; }

  virtual void SetReverse(bool reverse) { reverse_ = reverse; }
  // Parameters 0 and 1; other indexes read 0 and are ignored.
  virtual int32_t GetParam(int index) const { return index == 0 || index == 1 ? params_[index] : 0; }
  virtual void SetParam(int index, int32_t value) {
    if (index == 0 || index == 1) params_[index] = value;
  }
  virtual void SetRuleName(const std::string& name) { ruleName_ = name; }
  // Once, after the parameters are set and before the first Step (Step prepares a transition
  // nobody prepared, so a caller that skips it gets a working one, not stale tables).
  void Prepare();
  // True when the time is up (elapsed >= duration, or a duration of 0 or less): nothing is
  // drawn then. Otherwise redraws the whole target for the elapsed time and returns false;
  // RedrawRect then holds the target's bounds.
  virtual bool Step();
  // Draws the frame of the elapsed time, held to 0..duration, without the end test (Step is
  // this after it). The frame at the full duration is where the kind's own formula ends.
  void DrawFrame();

  void SetServices(const WipeServices& services) { services_ = services; }
  int32_t Duration() const { return duration_; }
  void SetDuration(int32_t ms) { duration_ = ms; }
  int32_t Elapsed() const { return elapsed_; }
  void SetElapsed(int32_t ms) { elapsed_ = ms; }
  bool Reverse() const { return reverse_; }
  const std::string& RuleName() const { return ruleName_; }
  bool Prepared() const { return prepared_; }
  // The part of the target the last Step redrew.
  const TRect& RedrawRect() const { return redraw_; }

 protected:
  virtual void PrepareKind() {}
  // Draws the frame of Now() out of Span(); the target is not empty and the clip is its bounds.
  virtual void Render() {}

  // The duration and the elapsed time as Render sees them: Span() >= 1, 0 <= Now() <= Span().
  int64_t Span() const { return duration_ > 0 ? duration_ : 1; }
  int64_t Now() const;
  // n x t div T (n >= 0), the product held in 128 bits so no parameter can overflow it.
  int64_t Scale(int64_t n) const { return static_cast<int64_t>(static_cast<__int128>(n) * Now() / Span()); }
  // n x (T - t) div T, the same way.
  int64_t ScaleRemaining(int64_t n) const {
    return static_cast<int64_t>(static_cast<__int128>(n) * (Span() - Now()) / Span());
  }
  // t / T and (T - t) / T as reals.
  double Fraction() const { return static_cast<double>(Now()) / static_cast<double>(Span()); }
  double RemainingFraction() const {
    return static_cast<double>(Span() - Now()) / static_cast<double>(Span());
  }
  int32_t W() const { return target_.Width(); }
  int32_t H() const { return target_.Height(); }
  SystemRandom& Random() { return services_.random ? *services_.random : ownRandom_; }
  RulePictureSource* Rules() const { return services_.rules; }

  TCustomDIBX& target_;
  TCustomDIBX& to_;
  TCustomDIBX& from_;
  bool reverse_ = false;
  std::string ruleName_;
  int32_t duration_ = 1;
  int32_t elapsed_ = 0;
  int32_t params_[2] = {0, 0};
  TRect redraw_;

 private:
  WipeServices services_;
  SystemRandom ownRandom_{0};
  bool prepared_ = false;
  // The target's size at Prepare: tables built for another size are built again.
  int32_t preparedWidth_ = 0, preparedHeight_ = 0;
};

// The number of transition kinds; kinds are 1..kWipeKindCount.
inline constexpr int kWipeKindCount = 38;

// The default parameters of a kind (param 0, param 1); {0, 0} outside 1..38.
struct WipeDefaults {
  int32_t param0, param1;
};
WipeDefaults DefaultWipeParams(int kind);

// Makes the transition of a kind with its default parameters set, or null for a kind outside
// 1..38 (the caller then shows the new picture at once).
std::unique_ptr<TCustomWipe> CreateWipe(int kind, TCustomDIBX& target, TCustomDIBX& from, TCustomDIBX& to,
                                        const WipeServices& services = {});

// What a screen flip asks of its transition besides the kind; unset values keep the defaults.
struct WipeArguments {
  WipeArguments() = default;
  WipeArguments(int32_t durationMs, bool reversed = false) : duration(durationMs), reverse(reversed) {}

  int32_t duration = 1;  // ms
  bool reverse = false;
  std::optional<int32_t> param0, param1;
  std::optional<std::string> ruleName;
};

// The part of the calling order after the transition exists with its duration and reverse
// flag: the given parameters, the rule name, then Prepare.
void PrepareWipe(TCustomWipe& wipe, const WipeArguments& args);

// The whole calling order up to the first Step (elapsed 0): what the screen flip calls to
// make a transition from its parameters. Null for a kind outside 1..38.
std::unique_ptr<TCustomWipe> StartWipe(int kind, TCustomDIBX& target, TCustomDIBX& from, TCustomDIBX& to,
                                       const WipeArguments& args, const WipeServices& services = {});

// Makes the transition of a kind (1..38), or null when the kind does not exist.
using WipeFactory = std::function<std::unique_ptr<TCustomWipe>(int kind, TCustomDIBX& target,
                                                               TCustomDIBX& from, TCustomDIBX& to)>;

}  // namespace vorn
