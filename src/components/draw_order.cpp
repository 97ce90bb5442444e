// Drawing-order keys and the sort.
#include "components/draw_order.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "components/vorn_control.h"

namespace vorn {

namespace {

struct DrawKey {
  int group;       // 0 engine objects, 1 script objects, 2 the transition snapshot
  int64_t sum;     // priority + order
  int trail;       // 0 afterimage, 1 other
  int alpha;       // afterimages: low eight bits of the alpha
  const std::string* name;
  uint64_t serial;
};

DrawKey KeyOf(const TVornControl& c) {
  const std::string& name = c.Name();
  int group = 1;
  if (name == std::string("\001\001"))
    group = 2;
  else if (!name.empty() && name[0] == '\001')
    group = 0;
  const bool trail = c.IsBlurTrail();
  return {group, int64_t{c.Priority()} + c.Order(), trail ? 0 : 1, trail ? (c.PropInt(PR_ALPHA) & 0xFF) : 0,
          &name, c.Serial()};
}

bool Less(const DrawKey& a, const DrawKey& b) {
  if (a.group != b.group) return a.group < b.group;
  if (a.sum != b.sum) return a.sum < b.sum;
  if (a.trail != b.trail) return a.trail < b.trail;
  if (a.alpha != b.alpha) return a.alpha < b.alpha;
  if (const int c = a.name->compare(*b.name); c != 0) return c < 0;
  return a.serial < b.serial;
}

}  // namespace

bool DrawsBefore(const TVornControl& a, const TVornControl& b) { return Less(KeyOf(a), KeyOf(b)); }

void SortDrawingOrder(std::vector<TVornControl*>& children) {
  if (children.size() < 2) return;
  // Keys are computed once per child: the alpha of an afterimage is a virtual read.
  std::vector<std::pair<DrawKey, TVornControl*>> keyed;
  keyed.reserve(children.size());
  for (TVornControl* c : children) keyed.emplace_back(KeyOf(*c), c);
  std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return Less(x.first, y.first); });
  for (size_t i = 0; i < keyed.size(); ++i) children[i] = keyed[i].second;
}

}  // namespace vorn
