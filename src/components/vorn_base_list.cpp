// The screen-base list: ownership, lookups, flip, reset, size, surfaces, the update pass and
// composition.
#include "components/vorn_base_list.h"

#include <algorithm>

#include "components/vorn_control.h"
#include "graphics/dib_surface.h"
#include "resources/error.h"

namespace vorn {

const char* const TVornBaseList::kBaseName0 = "\001BASE0";
const char* const TVornBaseList::kBaseName1 = "\001BASE1";

TVornBaseList::TVornBaseList(EngineState& state, ComponentHost* host)
    : state_(state), host_(host ? host : &defaultHost_), composed_(std::make_unique<TDIBX>()) {
  BuildBases();
}

TVornBaseList::~TVornBaseList() {
  // Children lists hold plain pointers into objects_: the bases go first, then the objects,
  // none of which looks at the list while it is destroyed.
  wipe_.reset();
  for (auto& base : bases_) base.reset();
  objects_.clear();
}

std::unique_ptr<TVornBase> TVornBaseList::CreateBase(int index) { return std::make_unique<TVornBase>(index); }

// Any existing bases are replaced. Each gets the list pointer and its system name, and then
// ResizeSurfaces sizes the composed surface and both bases to the list's size.
void TVornBaseList::BuildBases() {
  for (int i = 0; i < 2; ++i) {
    bases_[i] = CreateBase(i);
    bases_[i]->list_ = this;
    bases_[i]->AssignName(i == 0 ? kBaseName0 : kBaseName1);
  }
  ResizeSurfaces();
}

// ---- ownership -------------------------------------------------------------------------

TVornObject* TVornBaseList::Adopt(std::unique_ptr<TVornObject> object) {
  TVornObject* o = object.get();
  o->list_ = this;
  // Serials start at 1 and only grow, and objects are appended, so objects_ stays sorted by
  // serial. IndexOf's binary search and the update pass both rely on this; serial 0 means not
  // registered.
  o->serial_ = nextSerial_++;
  // A default name is given only to a kind that wants one and has no name yet.
  if (o->WantsDefaultName() && o->name_.empty()) o->name_ = UniqueName("object");
  objects_.push_back(std::move(object));
  NameIndexAdd(o);
  o->Registered();
  return o;
}

// objects_.size() means "not found": null, unregistered, or an object whose serial matches a
// different entry. Example: with serials 1, 4 and 7, looking up serial 4 finds index 1.
size_t TVornBaseList::IndexOf(const TVornObject* object) const {
  if (!object || object->serial_ == 0) return objects_.size();
  auto it = std::lower_bound(objects_.begin(), objects_.end(), object->serial_,
                             [](const std::unique_ptr<TVornObject>& o, uint64_t s) { return o->serial_ < s; });
  if (it == objects_.end() || it->get() != object) return objects_.size();
  return static_cast<size_t>(it - objects_.begin());
}

bool TVornBaseList::Owns(const TVornObject* object) const {
  // By address only: the object may have been freed already.
  return std::any_of(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == object; });
}

void TVornBaseList::FreeObject(TVornObject* object) {
  // Objects this list does not hold, bases included (they are never adopted), are ignored.
  if (IndexOf(object) >= objects_.size()) return;
  // The subtree breadth first; freed from the end, so every descendant goes before its parent
  // and each leaves a parent that still stands.
  std::vector<TVornObject*> nodes{object};
  // The vector grows while it is walked, so an index is used rather than iterators. Example: A
  // with child B, and B with child C, gives the nodes A, B, C, freed as C, B, A.
  for (size_t i = 0; i < nodes.size(); ++i)
    if (TVornControl* c = nodes[i]->AsControl())
      for (TVornControl* child : c->Children()) nodes.push_back(child);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    TVornObject* o = *it;
    // The index is looked up again for each node because every erase shifts later entries; nodes
    // already gone are skipped.
    const size_t index = IndexOf(o);
    if (index >= objects_.size()) continue;
    o->BeforeFree();
    events_.RemoveSenderPending(SenderRef(o));
    NameIndexRemove(o);
    // The object is moved out before the erase, so its destructor runs only after it has left
    // objects_, its name index entry and its waiting events.
    std::unique_ptr<TVornObject> owned = std::move(objects_[index]);
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
    owned.reset();
  }
}

void TVornBaseList::NameIndexAdd(TVornObject* object) {
  // Unregistered or unnamed objects are not indexed; NameIndexRemove makes the same test, so the
  // two stay paired.
  if (object->serial_ == 0 || object->name_.empty()) return;
  names_.emplace(object->name_, object);
}

void TVornBaseList::NameIndexRemove(TVornObject* object) {
  if (object->serial_ == 0 || object->name_.empty()) return;
  auto [first, last] = names_.equal_range(object->name_);
  // Only this object's entry is removed; other objects sharing the name keep theirs.
  for (auto it = first; it != last; ++it) {
    if (it->second == object) {
      names_.erase(it);
      return;
    }
  }
}

// ---- lookups ---------------------------------------------------------------------------

TVornObject* TVornBaseList::FindAnyNamed(const std::string& name) const {
  TVornObject* best = nullptr;
  auto [first, last] = names_.equal_range(name);
  // The multimap has no order, so the smallest serial, the earliest created, stands for "first in
  // list order".
  for (auto it = first; it != last; ++it)
    if (!best || it->second->serial_ < best->serial_) best = it->second;
  return best;
}

TVornObject* TVornBaseList::FindObject(const std::string& name) const {
  if (name.empty() || name == kBaseName0) return &CurrentBase();
  if (name == "\001" || name == kBaseName1) return &OtherBase();
  TVornObject* best = nullptr;
  auto [first, last] = names_.equal_range(name);
  for (auto it = first; it != last; ++it)
    if (!it->second->marked_ && (!best || it->second->serial_ < best->serial_)) best = it->second;
  return best;
}

TVornControl* TVornBaseList::FindParent(const std::string& name) const {
  if (name.empty()) return &CurrentBase();
  if (name == "\001") return &OtherBase();
  // Here the base names are absolute: with current_ at 1, FindObject("\001BASE0") gives base 1 but
  // FindParent("\001BASE0") gives base 0.
  if (name == kBaseName0) return bases_[0].get();
  if (name == kBaseName1) return bases_[1].get();
  TVornControl* best = nullptr;
  auto [first, last] = names_.equal_range(name);
  for (auto it = first; it != last; ++it) {
    TVornControl* c = it->second->AsControl();
    // Objects of that name that are not controls are passed over.
    if (c && !c->marked_ && (!best || c->serial_ < best->serial_)) best = c;
  }
  return best;
}

std::string TVornBaseList::UniqueName(const std::string& prefix) const {
  // Counting starts at 0: with "object0" and "object1" taken, the result is "object2". names_
  // includes marked objects, so their names are not reused.
  for (uint64_t n = 0;; ++n) {
    std::string candidate = prefix + std::to_string(n);
    if (names_.count(candidate) == 0 && candidate != kBaseName0 && candidate != kBaseName1) return candidate;
  }
}

int TVornBaseList::IndexOfName(const std::string& name) const {
  // Unnamed objects are not in names_, so the first of them is found by a linear scan.
  if (name.empty()) {
    for (size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i]->name_.empty()) return static_cast<int>(i);
    return -1;
  }
  // IndexOf of null gives objects_.size(), which turns into -1.
  const size_t index = IndexOf(FindAnyNamed(name));
  return index < objects_.size() ? static_cast<int>(index) : -1;
}

int TVornBaseList::ListNames(std::vector<std::string>& names, int type, const TVornObject* parent) const {
  int count = 0;
  for (const auto& o : objects_) {
    if (o->marked_ || o->name_.empty() || o->IsSystemName()) continue;
    if (type != 0 && o->ComponentType() != type) continue;
    // Passing the list itself as the parent accepts any parent.
    if (parent != this && o->Parent() != parent) continue;
    names.push_back(o->name_);
    ++count;
  }
  return count;
}

// ---- flip, reset, size -----------------------------------------------------------------

void TVornBaseList::Flip(int index, int kind, const FlipArgs& args, bool forced) {
  const int previous = current_;
  // Only the lowest bit counts: index 3 selects base 1.
  current_ = index & 1;
  // This branch runs when no new transition starts (no kind, or one already running) and the base
  // changed. It only dirties both bases, and the running transition is left as it is.
  if (!forced && !(kind != 0 && !wipe_) && current_ != previous) {
    // Another base is shown: none of what the screen holds is its picture.
    bases_[0]->MarkAllDirty();
    bases_[1]->MarkAllDirty();
  }
  if (forced || (kind != 0 && !wipe_)) {
    wipe_.reset();
    bases_[0]->MarkAllDirty();
    bases_[1]->MarkAllDirty();
    if (kind != 0) {
      TVornBase& shown = CurrentBase();
      // The current base's surface receives a copy of the composed picture before the wipe is
      // made; the copy is skipped when both are the same surface.
      if (&Composed() != &shown.Surface()) shown.Surface().Assign(Composed());
      wipe_ = host_->CreateWipe(kind, Composed(), shown.Surface(), OtherBase().Surface());
      // CreateWipe may return null; the flip then stays immediate, with both bases already dirty.
      if (wipe_) {
        // The calling order: duration, reverse, the given parameters and rule name, Prepare.
        wipe_->SetDuration(args.duration);
        wipe_->SetReverse(args.reverse);
        PrepareWipe(*wipe_, args);
        wipe_->SetElapsed(0);
      }
    }
  }
  TVornControl* focus = Focus();
  // A focus on the other base, or none, is dropped, and the next input step looks for one again.
  if (!focus || focus->Base() != &CurrentBase()) {
    focus_.Reset();
    refocus_ = true;
  }
  // The kind is recorded even when no transition was started.
  transitionKind_ = kind;
}

void TVornBaseList::Reset() {
  // The mouse state is copied before the bases are destroyed. Only the position and the held flags
  // come back; presses, wheel edges, capture and hover start fresh.
  const BaseMouse mouse[2] = {bases_[0]->Mouse(), bases_[1]->Mouse()};
  wipe_.reset();
  events_.Clear();
  // As in the destructor, the bases go before the objects, after the transition and the queued
  // events.
  for (auto& base : bases_) base.reset();
  objects_.clear();
  names_.clear();
  deletion_.clear();
  rightClick_.clear();
  focus_.Reset();
  BuildBases();
  for (int i = 0; i < 2; ++i) {
    BaseMouse& m = bases_[i]->Mouse();
    m.x = mouse[i].x;
    m.y = mouse[i].y;
    m.leftHeld = mouse[i].leftHeld;
    m.rightHeld = mouse[i].rightHeld;
  }
}

void TVornBaseList::SetSize(int32_t width, int32_t height) {
  // Each side is clamped, so 0 becomes 1. An unchanged size returns without touching the surfaces
  // or the dirty lists.
  width = std::clamp(width, 1, kMaxSurfaceDimension);
  height = std::clamp(height, 1, kMaxSurfaceDimension);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  ResizeSurfaces();
}

void TVornBaseList::SetBitCount(int bits) {
  // Only 15 and 16 are kept; any other depth, such as 24, becomes 32. The selection pattern is
  // dropped because its pixels are in the old depth.
  bits = bits == 15 || bits == 16 ? bits : 32;
  if (bits == bits_) return;
  bits_ = bits;
  selectionPattern_.reset();
  ResizeSurfaces();
}

void TVornBaseList::ResizeSurfaces() {
  wipe_.reset();  // a transition holds the old surfaces
  composed_->SetSize(width_, height_, bits_);
  for (auto& base : bases_) base->Resize(width_, height_, bits_);
}

void TVornBaseList::UseComposedSurface(TCustomDIBX* surface) {
  wipe_.reset();
  composedTarget_ = surface;
  bases_[0]->MarkAllDirty();
  bases_[1]->MarkAllDirty();
}

TCustomDIBX* TVornBaseList::BaseTarget(const TVornBase& base) const {
  // The current base paints straight into the composed surface only while no transition runs.
  // Otherwise it uses its own surface, or null when that surface has been released.
  if (&base == &CurrentBase() && !wipe_) return &Composed();
  return const_cast<TVornBase&>(base).Surface().IsEmpty() ? nullptr : &const_cast<TVornBase&>(base).Surface();
}

void TVornBaseList::ReleaseSurfaces() {
  wipe_.reset();
  composed_->Release();
  for (auto& base : bases_) base->ReleaseSurfaces();
  // Objects release their surfaces too; RestoreSurfaces resizes the list's own surfaces before the
  // objects restore theirs.
  for (auto& o : objects_) o->ReleaseSurfaces();
}

void TVornBaseList::RestoreSurfaces() {
  ResizeSurfaces();
  for (auto& o : objects_) o->RestoreSurfaces();
  bases_[0]->MarkAllDirty();
  bases_[1]->MarkAllDirty();
}

const TCustomDIBX& TVornBaseList::SelectionPattern() {
  // The pattern is built on first use, in the current depth: a 2 x 2 checkerboard with white at
  // (0,0) and (1,1).
  if (!selectionPattern_) {
    selectionPattern_ = std::make_unique<TDIBX>();
    selectionPattern_->SetSize(2, 2, bits_);
    const uint32_t white = static_cast<uint32_t>(selectionPattern_->ColorToPixel(0xFFFFFF));
    const uint32_t black = static_cast<uint32_t>(selectionPattern_->ColorToPixel(0));
    selectionPattern_->SetPixel(0, 0, white);
    selectionPattern_->SetPixel(1, 0, black);
    selectionPattern_->SetPixel(0, 1, black);
    selectionPattern_->SetPixel(1, 1, white);
  }
  return *selectionPattern_;
}

void TVornBaseList::AddRightClick(TVornControl* control) {
  // Dead references and any earlier entry for this control are dropped first, so each control
  // appears at most once, most recent last.
  std::erase_if(rightClick_, [&](const ObjectRef<TVornControl>& r) { return !r || r.Is(control); });
  rightClick_.emplace_back(control);
}

void TVornBaseList::RemoveRightClick(TVornControl* control) {
  std::erase_if(rightClick_, [&](const ObjectRef<TVornControl>& r) { return !r || r.Is(control); });
}

void TVornBaseList::SetSoundEnabled(bool on) {
  // The host hears only of real changes.
  if (on == soundEnabled_) return;
  soundEnabled_ = on;
  host_->SoundEnabledChanged(on);
}

// ---- the update pass and composition ---------------------------------------------------

void TVornBaseList::UpdateComponents() {
  // The bases tick first and outside the loop, since they are not in objects_.
  bases_[0]->Tick();
  bases_[1]->Tick();
  // Objects are visited in creation order by serial, not by index: a tick may free any
  // object (itself included) or create new ones, and the pass neither skips nor repeats one.
  // Objects created during the pass are visited in it, as they join at the end of the list.
  uint64_t last = 0;
  for (;;) {
    // This finds the first object whose serial is greater than the last one visited. Freed objects
    // simply vanish from the search, and new ones, having larger serials, are found later.
    auto it = std::upper_bound(objects_.begin(), objects_.end(), last,
                               [](uint64_t s, const std::unique_ptr<TVornObject>& o) { return s < o->serial_; });
    if (it == objects_.end()) break;
    TVornObject* o = it->get();
    last = o->serial_;
    const bool inCabinet = o->InCabinet();
    // An idle event is queued only when none of this object's is in the queue at any level, so an
    // object has at most one. Marked and paused objects may still queue one; cabinet objects never
    // do.
    if (!inCabinet && !o->EventsSuppressed()) {
      const SenderRef self(o);
      std::string idle = o->PropStr(PR_ONIDLE);
      if (!idle.empty() && events_.IndexOf(self, PR_ONIDLE) < 0) events_.Enqueue(self, idle, {}, PR_ONIDLE);
    }
    if (inCabinet || o->marked_ || o->PropBool(PR_PAUSED)) continue;
    // Tick may free the object itself. A true result asks for freeing, which happens only if the
    // reference shows the object still exists.
    const ObjectRef<TVornObject> ref(o);
    if (o->Tick()) {
      if (TVornObject* still = ref.Get()) FreeObject(still);
    }
  }
  std::vector<ObjectRef<TVornObject>> marked;
  // The deletion list is swapped out so the loop walks a stable vector; entries added while
  // freeing wait for the next pass.
  marked.swap(deletion_);
  for (const ObjectRef<TVornObject>& ref : marked)
    if (TVornObject* o = ref.Get()) FreeObject(o);
}

void TVornBaseList::Compose() {
  // The rectangle is reset every frame, so it stays empty while no transition runs.
  transitionRect_ = {};
  bases_[0]->PaintDirty();
  bases_[1]->PaintDirty();
  if (wipe_) {
    // The wipe steps only after both bases have painted their dirty rectangles for this frame.
    wipe_->Step();
    transitionRect_ = wipe_->RedrawRect();
  }
}

bool TVornBaseList::AnyDirty() const {
  // A running transition counts as dirty even when no rectangle is listed.
  return bases_[0]->Dirty().Count() > 0 || bases_[1]->Dirty().Count() > 0 || wipe_ != nullptr;
}

bool TVornBaseList::ClearDirty() {
  // The result is taken before clearing; the transition itself is not touched.
  const bool any = AnyDirty();
  bases_[0]->Dirty().Clear();
  bases_[1]->Dirty().Clear();
  return any;
}

// ---- cinema variant --------------------------------------------------------------------

TVornBaseListCinema::TVornBaseListCinema(EngineState& state, TVornControl& owner, ComponentHost* host)
    : TVornBaseList(state, host), owner_(&owner) {
  // The base class constructor could only reach TVornBaseList::CreateBase, as virtual calls in a
  // constructor do not dispatch to derived classes. This second call replaces those bases with
  // cinema bases.
  BuildBases();  // again, now that the owner is known: the base constructor made plain bases
}

std::unique_ptr<TVornBase> TVornBaseListCinema::CreateBase(int index) {
  TVornControl* owner = owner_.Get();
  // Without an owner, a plain base is made.
  if (!owner) return TVornBaseList::CreateBase(index);
  return std::make_unique<TVornBaseCinema>(index, *owner);
}

}  // namespace vorn
