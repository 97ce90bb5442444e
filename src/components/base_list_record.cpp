// The saved form of the screen-base list: size, current base, both bases with their trees,
// the non-visual components, the event queue and the focus.
#include "components/component_factory.h"
#include "components/vorn_base_list.h"
#include "resources/binary_reader.h"

namespace vorn {

namespace {

// A screen of a saved game may be at most this many pixels (4096 x 4096): the list holds five
// surfaces of that size, and a damaged size must not allocate gigabytes.
constexpr int64_t kMaxSavedScreenPixels = int64_t{4096} * 4096;
// A minimal component record: type byte, name count, priority.
constexpr size_t kMinComponentRecord = 9;

}  // namespace

void TVornBaseList::SaveToStream(BinaryWriter& w, int version) {
  SaveRecordWriter io(w, *this, version);
  TransferList(io);
}

void TVornBaseList::LoadFromStream(BinaryReader& r, int version) {
  SaveRecordReader io(r, version, *this);
  TransferList(io);
}

void TVornBaseList::TransferList(SaveRecord& io) {
  const bool loading = io.Loading();
  if (loading) Reset();

  int32_t width = width_, height = height_, current = current_;
  io.Int(width, "screen width");
  io.Int(height, "screen height");
  io.Int(current, "current base");
  if (loading) {
    if (width < 1 || height < 1 || int64_t{width} * height > kMaxSavedScreenPixels)
      io.Fail("screen size", std::to_string(width) + " x " + std::to_string(height) + " is not a screen");
    if (current != 0 && current != 1) io.Fail("current base", std::to_string(current) + " is neither 0 nor 1");
    SetSize(width, height);
    current_ = current;
  }

  for (int i = 0; i < 2; ++i) {
    SaveRecord::Nest nest(io);
    bases_[i]->Transfer(io);
  }
  if (loading) {
    // A base is always the whole screen under its own name, whatever the record said.
    for (int i = 0; i < 2; ++i) {
      bases_[i]->AssignName(i == 0 ? kBaseName0 : kBaseName1);
      bases_[i]->SetBounds(0, 0, width_, height_);
    }
  }

  // Non-visual components (controls are saved in their bases' trees).
  if (!loading) {
    std::vector<TVornObject*> saved;
    for (const auto& o : objects_)
      if (!o->AsControl() && !o->marked_ && o->ComponentType() != LT_NONE && !o->IsSystemName()) saved.push_back(o.get());
    io.Count(static_cast<int32_t>(saved.size()), "component count", kMinComponentRecord);
    for (TVornObject* o : saved) {
      uint8_t type = static_cast<uint8_t>(o->ComponentType());
      io.Byte(type, "component type");
      o->Transfer(io);
    }
  } else {
    const int32_t count = io.Count(0, "component count", kMinComponentRecord);
    for (int32_t i = 0; i < count; ++i) {
      uint8_t type = 0;
      io.Byte(type, "component type");
      TVornObject* o = CreateByType(*this, type);
      if (!o || o->AsControl()) {
        if (o) FreeObject(o);
        io.Fail("component type", "component type " + std::to_string(type & 0x7F) + " cannot be loaded here");
      }
      o->Transfer(io);
    }
  }

  if (!loading) {
    events_.SaveToStream(*io.Writer(), io.Version());
  } else {
    // Senders are found by name; the base names stand for those very bases.
    events_.LoadFromStream(*io.Reader(), io.Version(), [this](const std::string& name) {
      if (name.empty()) return SenderRef();
      if (name == kBaseName0) return SenderRef(bases_[0].get());
      if (name == kBaseName1) return SenderRef(bases_[1].get());
      return SenderRef(FindObject(name));
    });
  }

  std::string focusName = Focus() ? Focus()->Name() : std::string();
  if (io.Version() > 118) io.Str(focusName, "focus");
  if (loading) {
    focus_.Reset();
    // An empty name is no focus (not the current base, which would keep the focus from ever
    // being looked for again).
    if (TVornControl* focus = focusName.empty() ? nullptr : FindParent(focusName)) {
      focus_ = focus;
      focus->FocusGained();
    }
    refocus_ = !focus_;
    bases_[0]->MarkAllDirty();
    bases_[1]->MarkAllDirty();
  }
}

}  // namespace vorn
