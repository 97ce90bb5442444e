// Scrolls, sudare and rubber bands, shrinking and growing, and the zoom through a point: the
// transitions built from plain, stretched and rotated copies of whole pictures.
#include "graphics/wipe_motion.h"

#include <cmath>

#include "resources/numeric.h"

namespace vorn {

// ---- along an axis ------------------------------------------------------------------------------

TRect TWipeAxis::Band(int64_t a0, int64_t a1) const {
  auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return vertical_ ? TRect{0, c(a0), W(), c(a1)} : TRect{c(a0), 0, c(a1), H()};
}

void TWipeAxis::DrawInPlace(const TCustomDIBX& picture, int64_t a0, int64_t a1) {
  if (a0 >= a1) return;
  TRect r = Band(a0, a1);
  target_.Draw(r.left, r.top, false, false, false, r, picture);
}

void TWipeAxis::StretchBand(const TCustomDIBX& picture, int64_t s0, int64_t s1, int64_t d0, int64_t d1) {
  if (s0 >= s1 || d0 >= d1) return;
  target_.StretchDraw(Band(d0, d1), picture, 255, false, false, false, Band(s0, s1));
}

void TWipeScroll::Render() {
  // `to` enters from the far edge (the near one when reversed) and pushes `from` out.
  const int64_t len = Length(), a = Scale(len);
  const int64_t fromAt = reverse_ ? a : -a, toAt = reverse_ ? a - len : len - a;
  auto place = [&](const TCustomDIBX& picture, int64_t at) {
    int32_t x = vertical_ ? 0 : Wrap32(at), y = vertical_ ? Wrap32(at) : 0;
    target_.Draw(x, y, false, false, false, picture.Bounds(), picture);
  };
  place(from_, fromAt);
  place(to_, toAt);
}

// ---- sudare and rubber --------------------------------------------------------------------------

int64_t TWipeSudare::StripWidth(int64_t) const { return 1; }
int64_t TWipeSudare::StripStart(int64_t p, int64_t) const { return p; }

void TWipeSudare::Render() {
  const int64_t len = Length();
  if (len <= 0) return;
  // p runs to the far edge over `from`, then back over `to`.
  int64_t p = Scale(2 * len - 1);
  const TCustomDIBX* picture = &from_;
  if (p >= len) {
    picture = &to_;
    p = 2 * len - p - 1;
  }
  const int64_t strip = StripWidth(p);
  if (!reverse_) {
    const int64_t s0 = StripStart(p, strip);
    StretchBand(*picture, s0, std::min(s0 + strip, len), 0, p + 1);
    DrawInPlace(*picture, p + 1, len);
  } else {
    const int64_t q = len - p - 1;
    StretchBand(*picture, q, std::min(q + strip, len), q, len);
    DrawInPlace(*picture, 0, q);
  }
}

int64_t TWipeRubber::StripWidth(int64_t p) const {
  // g = max(1, rnd(|t - T/2| x (p div 2) / (T/2))): widest at the ends of the time, one column
  // in the middle. Reversed, (p + 1) div 2 takes the place of p div 2.
  const double half = Span() / 2.0;
  const double along = static_cast<double>(reverse_ ? (p + 1) / 2 : p / 2);
  const int64_t g = RoundHalfEven(std::fabs(static_cast<double>(Now()) - half) * along / half);
  return std::max<int64_t>(1, g);
}

int64_t TWipeRubber::StripStart(int64_t p, int64_t strip) const { return std::max<int64_t>(0, p - strip); }

// ---- small and big ------------------------------------------------------------------------------

void DrawTurned(TCustomDIBX& target, const TCustomDIBX& picture, int64_t s, int64_t angle) {
  if (s <= 0) return;
  const int32_t zoom = static_cast<int32_t>(std::min<int64_t>(s, 255));
  target.DrawRotate(target.Width() / 2, target.Height() / 2, zoom, false, false, false, Wrap32(angle),
                    picture.Height() / 2, picture.Width() / 2, picture.Bounds(), picture, zoom, zoom);
}

void TWipeSmall::Render() {
  // s = rnd(255 x (T - t - 1) / T) is zoom and opacity at once.
  const double T = static_cast<double>(Span()), t = static_cast<double>(Now());
  const int64_t s = RoundHalfEven(255.0 * (T - t - 1) / T);
  const int64_t turn = reverse_ ? -int64_t{params_[0]} : params_[0];
  target_.Assign(to_);
  DrawTurned(target_, from_, s, RoundHalfEven(static_cast<double>(turn) * t / T));
}

void TWipeBig::Render() {
  const double T = static_cast<double>(Span()), t = static_cast<double>(Now());
  const int64_t s = RoundHalfEven(255.0 * t / T);
  const int64_t turn = reverse_ ? -int64_t{params_[0]} : params_[0];
  target_.Assign(from_);
  DrawTurned(target_, to_, s, RoundHalfEven(static_cast<double>(turn) * (T - t - 1) / T));
}

// ---- zoom through a point -----------------------------------------------------------------------

void TWipeZoomin::Render() {
  const double u = 2.0 * Fraction();
  const bool first = u < 1;
  const double k = first ? 1 - u : u - 1, m = first ? u : 2 - u;
  const TCustomDIBX& picture = first ? from_ : to_;
  const int64_t w = W(), h = H();
  const int64_t sw =
      std::clamp<int64_t>(RoundHalfEven(static_cast<double>(w) * k), 1, std::max<int64_t>(w, 1));
  const int64_t sh =
      std::clamp<int64_t>(RoundHalfEven(static_cast<double>(h) * k), 1, std::max<int64_t>(h, 1));
  // The source rectangle is centred on a point that moves from the middle to (param 0,
  // param 1) and back, and kept inside the picture.
  const int64_t cx = w / 2 + RoundHalfEven(static_cast<double>(params_[0] - w / 2) * m);
  const int64_t cy = h / 2 + RoundHalfEven(static_cast<double>(params_[1] - h / 2) * m);
  const int64_t left = std::clamp<int64_t>(cx - sw / 2, 0, std::max<int64_t>(w - sw, 0));
  const int64_t top = std::clamp<int64_t>(cy - sh / 2, 0, std::max<int64_t>(h - sh, 0));
  const TRect src{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + sw),
                  static_cast<int32_t>(top + sh)};
  target_.StretchDraw(target_.Bounds(), picture, 255, false, false, false, src);
}

}  // namespace vorn
