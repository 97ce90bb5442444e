// TCustomWipe: a running screen transition, as the screen-base list drives it. The list creates
// one through a WipeFactory from three surfaces (the presented target, the picture at the
// start and the one at the end); the caller sets duration, reverse, parameters and rule name,
// calls Prepare, then per frame sets the elapsed time and calls Step. The transition kinds
// themselves derive from this class.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/dibx.h"

namespace vorn {

class TCustomWipe {
 public:
  TCustomWipe(TCustomDIBX& target, TCustomDIBX& to, TCustomDIBX& from) : target_(target), to_(to), from_(from) {}
  virtual ~TCustomWipe() = default;
  TCustomWipe(const TCustomWipe&) = delete;
  TCustomWipe& operator=(const TCustomWipe&) = delete;

  virtual void SetReverse(bool reverse) { reverse_ = reverse; }
  // Parameters 0 and 1; other indexes read 0 and are ignored.
  virtual int32_t GetParam(int index) const { return index == 0 || index == 1 ? params_[index] : 0; }
  virtual void SetParam(int index, int32_t value) {
    if (index == 0 || index == 1) params_[index] = value;
  }
  virtual void SetRuleName(const std::string& name) { ruleName_ = name; }
  // Once, after the parameters are set and before the first Step.
  virtual void Prepare() {}
  // True when elapsed >= duration (finished); otherwise redraws the target and sets RedrawRect.
  virtual bool Step() = 0;

  int32_t Duration() const { return duration_; }
  void SetDuration(int32_t ms) { duration_ = ms; }
  int32_t Elapsed() const { return elapsed_; }
  void SetElapsed(int32_t ms) { elapsed_ = ms; }
  bool Reverse() const { return reverse_; }
  const std::string& RuleName() const { return ruleName_; }
  // The part of the target the last Step redrew.
  const TRect& RedrawRect() const { return redraw_; }

 protected:
  TCustomDIBX& target_;
  TCustomDIBX& to_;
  TCustomDIBX& from_;
  bool reverse_ = false;
  std::string ruleName_;
  int32_t duration_ = 1;
  int32_t elapsed_ = 0;
  int32_t params_[2] = {0, 0};
  TRect redraw_;
};

// Makes the transition of a kind (1..38), or null when the kind does not exist (or is not
// available in this build).
using WipeFactory =
    std::function<std::unique_ptr<TCustomWipe>(int kind, TCustomDIBX& target, TCustomDIBX& from, TCustomDIBX& to)>;

}  // namespace vorn
