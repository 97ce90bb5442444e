// The drawing order of a control's children. The first child is drawn first, the last on top:
//   1. names beginning with "\001" (the engine's own objects) come before all others, and the
//      transition snapshot (the name of two "\001" characters) after all others;
//   2. then the smaller sum of priority and order comes first;
//   3. at equal sums afterimages (blur trails) come before other objects and among
//      themselves by the low eight bits of their alpha (a trail is created one priority below
//      its source, so it lies behind it);
//   4. then the name, byte by byte ascending; then the creation order.
// Every comparison uses these keys in this order, so the order is a strict weak ordering
// (the sort is well defined and stays in bounds whatever the scene).
#pragma once

#include <vector>

namespace vorn {

class TVornControl;

bool DrawsBefore(const TVornControl& a, const TVornControl& b);
void SortDrawingOrder(std::vector<TVornControl*>& children);

}  // namespace vorn
