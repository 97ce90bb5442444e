// A radius-based blur of a compositing surface: each channel is averaged over a box of
// 2 x radius + 1 pixels, across and then down, twice over, which weighs the neighbours like
// a tent of twice the radius. Pixels past the edges repeat the edge pixel.
#pragma once

#include <cstdint>

#include "graphics/dibx.h"

namespace vorn {

// Makes `out` a blurred copy of `src` (same size and format). Radius 0 or less copies; a
// palette-depth source is copied unblurred.
void BlurCopy(const TCustomDIBX& src, TDIBX& out, int32_t radius);

}  // namespace vorn
