// Shapes drawn into 8-bit masks: pie sectors and discs. A pixel belongs to a shape when its
// centre (x + 0.5, y + 0.5) does, so a shape and its mirror image cover mirrored pixels.
#pragma once

#include <cstdint>

#include "graphics/dibx.h"

namespace vorn {

// Sets to `value` the pixels of the sector of the circle around (cx, cy) with the given radius
// that starts at angle `start` and sweeps `sweep` clockwise (negative: anticlockwise). Angles
// are radians measured clockwise from 12 o'clock; a sweep of a full turn or more is the whole
// disc. Both edges of the sector belong to it.
void FillSector(TDIBX& mask, double cx, double cy, double radius, double start, double sweep, uint8_t value);

// Sets to `value` the pixels closer than `radius` to (cx, cy); a radius of 0 sets none.
void FillDisc(TDIBX& mask, double cx, double cy, double radius, uint8_t value);

}  // namespace vorn
