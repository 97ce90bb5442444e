// Style interning and the small glyph helpers.
#include "text/glyph.h"

#include <algorithm>

namespace vorn {

namespace {
const TDecorate kNoStyle;
}

namespace {
size_t HashOf(const TDecorate& d) {
  // Every field that operator== compares enters the hash, so equal styles always land in the same
  // bucket; unequal ones may collide and are told apart by the full comparison in Find.
  size_t h = std::hash<std::string>()(d.fontName) ^ (std::hash<std::string>()(d.ruby) * 31);
  for (int64_t v : {int64_t{d.color}, int64_t{d.borderColor}, int64_t{d.shadowColor}, int64_t{d.size},
                    int64_t{d.style}, int64_t{d.noBreak}, int64_t{d.borderWidth}, int64_t{d.shadowOffset}})
    h = h * 1000003u ^ std::hash<int64_t>()(v);
  return h;
}
}  // namespace

const TDecorateList::Ref* TDecorateList::Find(const TDecorate& d) const {
  auto [first, last] = index_.equal_range(HashOf(d));
  for (auto it = first; it != last; ++it)
    if (*items_[it->second] == d) return &items_[it->second];
  return nullptr;
}

const TDecorateList::Ref& TDecorateList::Append(TDecorate d) {
  // The index is recorded before the push, when items_.size() is the position the new style will
  // take.
  index_.emplace(HashOf(d), items_.size());
  items_.push_back(std::make_shared<TDecorate>(std::move(d)));
  return items_.back();
}

TDecorateList::Ref TDecorateList::Intern(const TDecorate& d) {
  if (const Ref* found = Find(d)) return *found;
  return Append(d);
}

void TDecorateList::Change(Ref& ref, const std::function<void(TDecorate&)>& edit) {
  // A null reference starts from the default style.
  TDecorate wanted = ref ? *ref : TDecorate();
  edit(wanted);
  if (const Ref* found = Find(wanted)) {
    ref = *found;
    return;
  }
  // Users of 1 means the reference being changed is the only holder besides the list, so editing
  // the object in place changes no other glyph. IndexOf scans the list linearly.
  const int at = ref && Users(ref) == 1 ? IndexOf(ref.get()) : -1;
  if (at >= 0) {
    // Its only user: the style changes in place and is filed under its new hash.
    auto [first, last] = index_.equal_range(HashOf(*ref));
    for (auto it = first; it != last; ++it)
      if (it->second == static_cast<size_t>(at)) {
        index_.erase(it);
        break;
      }
    *ref = std::move(wanted);
    index_.emplace(HashOf(*ref), static_cast<size_t>(at));
    return;
  }
  // Shared by other glyphs: this user moves to a new style and the others keep the old one
  // unchanged.
  ref = Append(std::move(wanted));
}

int TDecorateList::IndexOf(const TDecorate* d) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == d) return static_cast<int>(i);
  return -1;
}

std::string TWdChar::Text() const {
  // Codes above 0xFF are written as two bytes, lead then trail.
  if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

// A glyph without a style reads as the shared default style, so callers never get a null
// reference.
const TDecorate& TWdChar::Style() const { return decorate ? *decorate : kNoStyle; }

const TDecorate& TWdOpeVar::Style() const { return decorate ? *decorate : kNoStyle; }

std::unique_ptr<TWdGlyph> CreateStoredGlyph(uint8_t kind) {
  // Only stored kinds are made here; the engine-made kinds and unknown codes such as 8 give null.
  switch (kind) {
    case wkChar: return std::make_unique<TWdChar>();
    case wkAlign: return std::make_unique<TWdOpeAlign>();
    case wkReturn: return std::make_unique<TWdOpeReturn>();
    case wkIndent: return std::make_unique<TWdOpeIndent>();
    case wkUndent: return std::make_unique<TWdOpeUndent>();
    case wkEvent: return std::make_unique<TWdOpeEvent>();
    case wkVar: return std::make_unique<TWdOpeVar>();
    case wkImg: return std::make_unique<TWdImg>();
    case wkHistChar: return std::make_unique<TWdOpeHistChar>();
    default: return nullptr;
  }
}

const TDecorate* GlyphStyle(const TWdGlyph& g) {
  if (const TWdChar* c = GlyphAs<TWdChar>(&g)) return &c->Style();
  if (const TWdOpeVar* v = GlyphAs<TWdOpeVar>(&g)) return &v->Style();
  return nullptr;
}

}  // namespace vorn
