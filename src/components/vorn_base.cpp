// Screen bases: surfaces, dirty rectangles, painting, mouse state; the cinema variant.
#include "components/vorn_base.h"

#include "components/vorn_base_list.h"

namespace vorn {

TVornBase::TVornBase(int index) : index_(index) {}

// Size and depth are remembered so that RestoreSurfaces can rebuild the surfaces after
// ReleaseSurfaces.
void TVornBase::Resize(int32_t width, int32_t height, int bits) {
  surfaceWidth_ = width;
  surfaceHeight_ = height;
  bits_ = bits;
  surface_.SetSize(width, height, bits);
  keyed_.SetSize(width, height, bits);
  // The key is set after SetSize because the pixel value of a colour depends on the surface's
  // depth.
  keyed_.SetColorKey(keyed_.ColorToPixel(kKeyedSurfaceColour));
  SetBounds(0, 0, width, height);
  MarkAllDirty();
}

void TVornBase::ReleaseSurfaces() {
  surface_.Release();
  keyed_.Release();
}

// Resize also marks the whole base dirty, so restored surfaces are repainted in full.
void TVornBase::RestoreSurfaces() { Resize(surfaceWidth_, surfaceHeight_, bits_); }

TCustomDIBX* TVornBase::TargetSurface() const { return List() ? List()->BaseTarget(*this) : nullptr; }

// The rectangle is cut to the base first, so parts outside it and empty rectangles never reach the
// dirty list.
void TVornBase::AddDirtyRect(const TRect& rect) {
  const TRect r = Intersect(rect, GetBoundsRect());
  if (!r.Empty()) dirty_.AddDirtyRect(r);
}

// The list is cleared first, so one rectangle covering the whole base replaces all earlier ones.
void TVornBase::MarkAllDirty() {
  dirty_.Clear();
  AddDirtyRect(GetBoundsRect());
}

void TVornBase::PaintDirty() {
  if (!Visible()) return;
  TCustomDIBX* dst = TargetSurface();
  if (!dst || dst->IsEmpty()) return;
  // Every dirty rectangle sets its own clip, so the target's clip is saved here and restored after
  // the loop.
  const TRect saved = dst->Clip();
  // A negative base colour becomes -1, which PaintLayers gets in place of a fill pixel.
  const int64_t pixel = Color() >= 0 ? dst->ColorToPixel(Color()) : -1;
  // Where the children show is worked out once for all the dirty rectangles.
  const std::vector<TRect> areas = ChildAreas();
  for (const TRect& dirty : dirty_.Rects()) {
    // Dirty rectangles are in base coordinates and may reach past a smaller target, so each is cut
    // to the target's bounds.
    const TRect r = Intersect(dirty, dst->Bounds());
    if (r.Empty()) continue;
    dst->SetClip(r);
    // The base colour, then the children, inside the base's clip rectangle.
    const TRect area = HasClip() ? Intersect(r, ClipRect()) : r;
    if (!area.Empty()) PaintLayers(*dst, area, areas, true, pixel);
  }
  dst->SetClip(saved);
}

void TVornBase::SetMousePosition(int32_t x, int32_t y) {
  mouse_.x = x;
  mouse_.y = y;
  mouse_.moved = true;
}

void TVornBase::LButtonDown(int32_t, int32_t) {}
void TVornBase::RButtonDown(int32_t, int32_t) {}

// ---- cinema variant --------------------------------------------------------------------

TVornBaseCinema::TVornBaseCinema(int index, TVornControl& owner) : TVornBase(index), owner_(&owner) {}

int32_t TVornBaseCinema::AbsLeft() const {
  const TVornControl* owner = owner_.Get();
  return owner ? owner->AbsLeft() : 0;
}

int32_t TVornBaseCinema::AbsTop() const {
  const TVornControl* owner = owner_.Get();
  return owner ? owner->AbsTop() : 0;
}

bool TVornBaseCinema::ClipToClient(TRect& rect) const {
  const TVornControl* owner = owner_.Get();
  // The rectangle is first cut to this base's bounds. The result is false when nothing is left or
  // the owner is gone; otherwise the owner's clipping decides.
  rect = Intersect(rect, GetBoundsRect());
  if (rect.Empty() || !owner) return false;
  return owner->ClipToClient(rect);
}

TCustomDIBX* TVornBaseCinema::TargetSurface() const {
  const TVornControl* owner = owner_.Get();
  return owner ? owner->TargetSurface() : nullptr;
}

void TVornBaseCinema::AddDirtyRect(const TRect& rect) {
  // The base always records its own dirty area. A copy clipped to the owner's client area reaches
  // the owner's base only when the owner exists, is visible and leaves something of it.
  TVornBase::AddDirtyRect(rect);
  TVornControl* owner = owner_.Get();
  if (!owner || !owner->Visible()) return;
  TVornBase* ownerBase = owner->Base();
  TRect r = rect;
  if (ownerBase && ClipToClient(r)) ownerBase->AddDirtyRect(r);
}

}  // namespace vorn
