// The cross-fade, the fades through white and black, the flash, the spot of light and the
// blurs: transitions that change brightness and opacity rather than shape.
#include "graphics/wipe_light.h"

#include <cmath>

#include "graphics/blur.h"
#include "graphics/wipe_pixels.h"
#include "resources/numeric.h"

namespace vorn {

using namespace wipe_detail;

namespace {

// target := picture, then brightened (or darkened) by the grey g.
void ShadedCopy(TCustomDIBX& target, const TCustomDIBX& picture, int64_t g, bool darken) {
  target.Assign(picture);
  if (g <= 0) return;
  uint32_t grey = GreyPixel(target, static_cast<uint32_t>(std::min<int64_t>(g, 255)));
  if (darken)
    target.SubColor(target.Bounds(), grey);
  else
    target.AddColor(target.Bounds(), grey);
}

}  // namespace

// ---- cross-fade -------------------------------------------------------------------------------

void TWipeFade::Render() {
  target_.Assign(from_);
  const int64_t alpha = Scale(256);
  // The offset shrinks from (param 0, param 1) to nothing: c = (T - t - 1) / T.
  const double c = static_cast<double>(Span() - Now() - 1) / static_cast<double>(Span());
  const int64_t x = RoundHalfEven(c * params_[0]), y = RoundHalfEven(c * params_[1]);
  target_.DrawTranslucent(Wrap32(x), Wrap32(y), static_cast<int32_t>(alpha), false, false, false,
                          to_.Bounds(), to_);
}

// ---- white, black, flash ----------------------------------------------------------------------

void TWipeWhite::Render() {
  const int64_t a = Scale(511);
  if (a < 256)
    ShadedCopy(target_, from_, a, Darkens());
  else
    ShadedCopy(target_, to_, 511 - a, Darkens());
}

void TWipeFlash::Render() { ShadedCopy(target_, to_, 255 - Scale(255), false); }

// ---- spot -------------------------------------------------------------------------------------

void TWipeSpot::SetReverse(bool reverse) {
  TCustomWipe::SetReverse(reverse);
  BuildDistances();
}

void TWipeSpot::PrepareKind() { BuildDistances(); }

void TWipeSpot::BuildDistances() {
  const int32_t w = std::max(W(), 0), h = std::max(H(), 0);
  const double cx = w / 2.0, cy = h / 2.0;
  const int64_t reach = RoundHalfEven(std::hypot(cx, cy));
  range_ = reach + 512;
  distance_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int64_t n = RoundHalfEven(std::hypot(x + 0.5 - cx, y + 0.5 - cy));
      distance_[static_cast<size_t>(y) * w + x] = static_cast<int32_t>(reverse_ ? reach - n : n);
    }
}

void TWipeSpot::Render() {
  // With b = t x R div T and the pixel's distance n: before the ring `from`; in its first 256
  // steps `from` brightened by b - n; in the next 256 `to` brightened by n + 511 - b; then `to`:
  // the light ramp at level b - n, held to 0..511.
  const int64_t b = Scale(range_);
  const size_t w = static_cast<size_t>(W());
  if (distance_.size() < w * static_cast<size_t>(H())) return;
  LightRamp(target_, from_, to_, false, [&](int32_t x, int32_t y) {
    return static_cast<uint32_t>(std::clamp<int64_t>(b - distance_[static_cast<size_t>(y) * w + x], 0, 511));
  });
}

// ---- blurs ------------------------------------------------------------------------------------

void TWipeBlurWhite::PrepareKind() { haveFrom_ = haveTo_ = false; }

const TDIBX& TWipeBlurWhite::Blurred(bool ofTo) {
  bool& have = ofTo ? haveTo_ : haveFrom_;
  TDIBX& copy = ofTo ? blurredTo_ : blurredFrom_;
  if (!have) {
    BlurCopy(ofTo ? to_ : from_, copy, std::min(W(), H()) / 20);
    have = true;
  }
  return copy;
}

void TWipeBlurWhite::Render() {
  const int64_t b = Scale(639);
  const bool darken = Darkens();
  if (b < 256) {
    target_.Assign(from_);
    const TDIBX& blurred = Blurred(false);
    target_.DrawTranslucent(0, 0, static_cast<int32_t>(b), false, false, false, blurred.Bounds(), blurred);
  } else if (b < 320) {
    ShadedCopy(target_, Blurred(false), (b - 256) * 4, darken);
  } else if (b < 384) {
    ShadedCopy(target_, Blurred(true), (383 - b) * 4, darken);
  } else {
    target_.Assign(to_);
    const TDIBX& blurred = Blurred(true);
    target_.DrawTranslucent(0, 0, static_cast<int32_t>(639 - b), false, false, false, blurred.Bounds(),
                            blurred);
  }
}

}  // namespace vorn
