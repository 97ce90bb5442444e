// Style interning and the small glyph helpers.
#include "text/glyph.h"

#include <algorithm>

namespace vorn {

namespace {
const TDecorate kNoStyle;
}

TDecorateList::Ref TDecorateList::Intern(const TDecorate& d) {
  for (const Ref& r : items_)
    if (*r == d) return r;
  items_.push_back(std::make_shared<TDecorate>(d));
  return items_.back();
}

void TDecorateList::Change(Ref& ref, const std::function<void(TDecorate&)>& edit) {
  TDecorate wanted = ref ? *ref : TDecorate();
  edit(wanted);
  for (const Ref& r : items_)
    if (*r == wanted) {
      ref = r;
      return;
    }
  if (ref && Users(ref) == 1 && IndexOf(ref.get()) >= 0) {
    *ref = std::move(wanted);
    return;
  }
  items_.push_back(std::make_shared<TDecorate>(std::move(wanted)));
  ref = items_.back();
}

int TDecorateList::IndexOf(const TDecorate* d) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == d) return static_cast<int>(i);
  return -1;
}

std::string TWdChar::Text() const {
  if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

const TDecorate& TWdChar::Style() const { return decorate ? *decorate : kNoStyle; }

const TDecorate& TWdOpeVar::Style() const { return decorate ? *decorate : kNoStyle; }

std::unique_ptr<TWdGlyph> CreateStoredGlyph(uint8_t kind) {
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
