// The box blur behind BlurCopy: channels are split into planes of 16-bit values, each plane
// is run through a sliding-window mean along rows and then along columns (twice), and the
// planes are put back together in the surface's format.
#include "graphics/blur.h"

#include <algorithm>
#include <vector>

#include "graphics/pixel_format.h"

namespace vorn {

namespace {

// One sliding-window pass over n values spaced `stride` apart, edges repeated; the window
// holds 2r + 1 values and the mean is rounded to the nearest.
void BoxPass(uint16_t* data, int32_t n, ptrdiff_t stride, int32_t r, std::vector<uint16_t>& line) {
  if (n <= 0) return;
  line.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) line[static_cast<size_t>(i)] = data[i * stride];
  auto at = [&](int64_t i) -> uint32_t {
    return line[static_cast<size_t>(std::clamp<int64_t>(i, 0, n - 1))];
  };
  const uint32_t count = static_cast<uint32_t>(2 * r + 1);
  uint32_t sum = 0;
  for (int64_t i = -r; i <= r; ++i) sum += at(i);
  for (int32_t i = 0; i < n; ++i) {
    data[i * stride] = static_cast<uint16_t>((sum + count / 2) / count);
    sum += at(int64_t{i} + r + 1);
    sum -= at(int64_t{i} - r);
  }
}

template <class F>
void BlurFormat(const TCustomDIBX& src, TDIBX& out, int32_t r) {
  const int32_t w = src.Width(), h = src.Height();
  const size_t plane = static_cast<size_t>(w) * static_cast<size_t>(h);
  constexpr uint32_t masks[3] = {F::R, F::G, F::B};
  int shifts[3];
  for (int c = 0; c < 3; ++c) shifts[c] = __builtin_ctz(masks[c]);
  std::vector<uint16_t> planes(plane * 3);
  for (int32_t y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const typename F::Pixel*>(src.RowAddress(y));
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        planes[c * plane + static_cast<size_t>(y) * w + x] =
            static_cast<uint16_t>((uint32_t{s[x]} & masks[c]) >> shifts[c]);
  }
  // The window never needs to be wider than the picture.
  const int32_t rx = std::min(r, w), ry = std::min(r, h);
  std::vector<uint16_t> line;
  for (int c = 0; c < 3; ++c) {
    uint16_t* p = planes.data() + c * plane;
    for (int pass = 0; pass < 2; ++pass) {
      for (int32_t y = 0; y < h; ++y) BoxPass(p + static_cast<size_t>(y) * w, w, 1, rx, line);
      for (int32_t x = 0; x < w; ++x) BoxPass(p + x, h, w, ry, line);
    }
  }
  for (int32_t y = 0; y < h; ++y) {
    auto* d = reinterpret_cast<typename F::Pixel*>(out.PixelAddress(0, y));
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = 0;
      for (int c = 0; c < 3; ++c)
        v |= (uint32_t{planes[c * plane + static_cast<size_t>(y) * w + x]} << shifts[c]) & masks[c];
      d[x] = static_cast<typename F::Pixel>(v);
    }
  }
  out.Unlock();
}

}  // namespace

void BlurCopy(const TCustomDIBX& src, TDIBX& out, int32_t radius) {
  out.SetSize(src.Width(), src.Height(), src.BitCount());
  if (src.IsEmpty()) return;
  out.Draw(0, 0, false, false, false, src.Bounds(), src);
  if (radius <= 0) return;
  switch (src.BitCount()) {
    case 15:
      BlurFormat<Fmt555>(src, out, radius);
      break;
    case 16:
      BlurFormat<Fmt565>(src, out, radius);
      break;
    case 32:
      BlurFormat<Fmt8888>(src, out, radius);
      break;
    default:
      break;
  }
}

}  // namespace vorn
