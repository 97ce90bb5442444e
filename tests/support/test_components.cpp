// The test kinds of the component model.
#include "support/test_components.h"

#include <cstring>
#include <vector>

#include "components/save_record.h"
#include "components/vorn_cabinet.h"
#include "resources/array_string.h"
#include "resources/binary_reader.h"
#include "resources/stream.h"

namespace vorn::test {

void TestBox::Paint(TCustomDIBX& dst) {
  // A negative colour means no fill, and alpha 0 draws nothing; alpha 255 or more, such as the 300
  // of BuildSaveScene, fills opaque, and anything between blends.
  if (Color() >= 0 && alpha > 0) {
    const uint32_t pixel = static_cast<uint32_t>(dst.ColorToPixel(Color()));
    if (alpha >= 255)
      dst.FillRect(GetBoundsRect(), pixel);
    else
      dst.FillRectTranslucent(GetBoundsRect(), pixel, alpha);
  }
  TVornControl::Paint(dst);
}

bool TestBox::Tick() {
  // Counted on every call, even when the base class returns true; onTick is only consulted when
  // the base class returns false, and an empty onTick yields false.
  ++ticks;
  if (TVornControl::Tick()) return true;
  return onTick ? onTick(*this) : false;
}

void TestBox::GetProperty(int id, PropValue& out) const {
  switch (id) {
    case PR_ALPHA: out.i = alpha; return;
    case PR_PAUSED: out.b = paused; return;
    case PR_AUTOSCRAP: out.b = autoScrap; return;
    case PR_ONIDLE: out.s = onIdle; return;
    case PR_ONPLAYEND: out.s = onPlayEnd; return;
    default: TVornControl::GetProperty(id, out);
  }
}

void TestBox::SetProperty(int id, const PropValue& v) {
  switch (id) {
    case PR_ALPHA:
      // An unchanged alpha returns early, sparing a repaint and a re-sort of the siblings.
      if (v.i == alpha) return;
      Repaint([&] {
        alpha = v.i;
        if (Parent()) Parent()->SortChildren();  // afterimages sort by their alpha
      });
      return;
    case PR_PAUSED: paused = v.b; return;
    case PR_AUTOSCRAP: autoScrap = v.b; return;
    case PR_ONIDLE: onIdle = v.s; return;
    case PR_ONPLAYEND: onPlayEnd = v.s; return;
    default: TVornControl::SetProperty(id, v);
  }
}

void TestBox::Transfer(SaveRecord& io) {
  TVornControl::Transfer(io);
  io.Int(alpha, "alpha");
  // Versions up to 103 carry only alpha after the base fields; onIdle and paused are not touched
  // there.
  if (io.Version() > 103) {
    io.Str(onIdle, "idle handler");
    io.Flag(paused, "paused");
  }
}

TestPicture::TestPicture() { picture_.SetSize(1, 1, 32); }

void TestPicture::SetPicture(int32_t w, int32_t h, uint32_t seed, bool keyed) {
  // Invalidate is called both before the picture and bounds change and after, once for the old
  // extent and once for the new.
  Invalidate();
  keyed_ = keyed;
  picture_.SetSize(w, h, 32);
  const uint32_t key = static_cast<uint32_t>(picture_.ColorToPixel(0xFF00FF));
  // The seed is multiplied and offset by one, then advanced as a linear congruential sequence per
  // pixel, so the same seed and size repeat the same pixels.
  uint32_t state = seed * 2654435761u + 1;
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      state = state * 1103515245u + 12345u;
      // About one pixel in eight is see-through.
      const uint32_t colour = keyed && ((state >> 8) & 7) == 0 ? 0xFF00FF : (state >> 8) & 0xFEFEFE;
      row[static_cast<size_t>(x)] = colour == 0xFF00FF ? key : static_cast<uint32_t>(picture_.ColorToPixel(colour));
    }
    std::memcpy(picture_.PixelAddress(0, y), row.data(), row.size() * 4);
    picture_.Unlock();
  }
  // The colour key is set even when keyed is false; Paint passes keyed_ to Draw.
  picture_.SetColorKey(key);
  SetBounds(Left(), Top(), w, h);
  Invalidate();
}

void TestPicture::Paint(TCustomDIBX& dst) {
  dst.Draw(AbsLeft(), AbsTop(), flipV_, flipH_, keyed_, picture_.Bounds(), picture_);
  TVornControl::Paint(dst);
}

bool TestPicture::CoversBounds() const {
  // Keyed pictures have see-through pixels, so they never cover; otherwise the picture must be at
  // least as large as the control, e.g. a 7 by 5 picture in a 10 by 10 control does not.
  return !keyed_ && picture_.Width() >= Width() && picture_.Height() >= Height();
}

void TestPicture::GetProperty(int id, PropValue& out) const {
  switch (id) {
    case PR_ZOOMX: out.i = zoomX_; return;
    case PR_ZOOMY: out.i = zoomY_; return;
    case PR_FLIPH: out.b = flipH_; return;
    case PR_FLIPV: out.b = flipV_; return;
    case PR_SCROLLX: out.i = scrollX_; return;
    case PR_SCROLLY: out.i = scrollY_; return;
    default: TVornControl::GetProperty(id, out);
  }
}

void TestPicture::SetProperty(int id, const PropValue& v) {
  // Each field is only assigned, inside Repaint, when the value differs.
  auto change = [&](auto& field, auto value) {
    if (field != value) Repaint([&] { field = value; });
  };
  switch (id) {
    case PR_ZOOMX: change(zoomX_, v.i); return;
    case PR_ZOOMY: change(zoomY_, v.i); return;
    case PR_FLIPH: change(flipH_, v.b); return;
    case PR_FLIPV: change(flipV_, v.b); return;
    case PR_SCROLLX: change(scrollX_, v.i); return;
    case PR_SCROLLY: change(scrollY_, v.i); return;
    default: TVornControl::SetProperty(id, v);
  }
}

bool TestTimer::Tick() {
  ++ticks;
  // With delay 5, the notify event is queued on ticks 5, 10, 15 and so on; delay 0 or less, no
  // handler, or no list queues nothing, and Tick always returns false.
  if (delay > 0 && ticks % delay == 0 && !onNotify.empty() && List())
    List()->Events().Enqueue(SenderRef(this), onNotify, TArrayString(), PR_ONNOTIFY);
  return false;
}

void TestTimer::GetProperty(int id, PropValue& out) const {
  // Only these two ids are answered; other ids leave out untouched, without asking the base class.
  if (id == PR_DELAY) out.i = delay;
  else if (id == PR_ONNOTIFY) out.s = onNotify;
}

void TestTimer::SetProperty(int id, const PropValue& v) {
  if (id == PR_DELAY) delay = v.i;
  else if (id == PR_ONNOTIFY) onNotify = v.s;
}

void TestTimer::Transfer(SaveRecord& io) {
  // Both fields follow the base fields at every version, with no version gate as in TestBox.
  TVornComponent::Transfer(io);
  io.Int(delay, "delay");
  io.Str(onNotify, "notify handler");
}

void UseTestKinds(TVornBaseList& list) {
  // Only the three test codes make objects; any other code gives nullptr.
  list.SetKindFactory([](TVornBaseList& l, int code) -> TVornObject* {
    switch (code) {
      case LT_BOX: return l.Create<TestBox>();
      case LT_IMAGES: return l.Create<TestPicture>();
      case LT_TIMER: return l.Create<TestTimer>();
      default: return nullptr;
    }
  });
}

void BuildSaveScene(TVornBaseList& list) {
  list.SetSize(320, 240);
  TestBox* a = test::AddBox(list, "a", 1, 2, 3, 4, 0x112233);
  // Every setter below moves a field off its default, and alpha 300 lies beyond the 255 at which
  // Paint fills opaque.
  a->SetPriority(5);
  a->SetOrder(2);
  a->SetTag("tag");
  a->SetOffset(6, 7);
  a->SetPosZoomed(true);
  a->SetMotionPos(8, 9);
  a->SetPlus(10, 11);
  a->SetClip(12, 13, 14, 15);
  a->SetAniPaused(true);
  a->SetAuxRect({16, 17, 18, 19});
  a->SetIgnoreMouse(3);
  a->SetCursor("c.cur");
  for (int s = 0; s < kHandlerSlotCount; ++s)
    a->SetHandler(static_cast<HandlerSlot>(s), "h" + std::to_string(s) + ".vsb");
  a->SetHandlesKeys(true);
  a->alpha = 300;
  a->onIdle = "idle.vsb";
  a->paused = true;
  TestBox* b = test::AddBox(list, "b", 20, 21, 22, 23, -1, a);
  test::AddBox(list, "c", 24, 25, 26, 27, 0, b)->SetVisible(false);
  list.Create<test::TestPicture>()->SetParent(b);  // default name object..
  TVornCabinet* cabinet = list.Create<TVornCabinet>();
  cabinet->SetName("cab");
  // The cabinet is parented to base 0 and holds kept, while e goes on base 1, so two bases are
  // used.
  cabinet->SetParent(&list.Base(0));
  test::AddBox(list, "kept", 0, 0, 5, 5, 0, cabinet);
  test::AddBox(list, "e", 30, 31, 32, 33, 0, &list.Base(1));
  // Not saved: engine names, marked components, kinds without a type code.
  test::AddBox(list, "\001sys", 0, 0, 1, 1, 0, a);
  test::AddBox(list, "gone", 0, 0, 1, 1, 0)->MarkForDeletion();
  list.Create<TVornControl>()->SetParent(a);
  TestTimer* t = list.Create<TestTimer>();
  t->SetName("t");
  t->delay = 5;
  t->onNotify = "n.vsb";
  list.Create<TestTimer>()->ClearName();
  // Events from a control, a base, no one, and a sender that is gone.
  TArrayString args;
  args.Add("1");
  args.Add("\x82\xa0");
  list.Events().Enqueue(SenderRef(a), "ev1.vsb", args, PR_ONLBTNDOWN);
  list.Events().Enqueue(SenderRef(&list.Base(1)), "ev2.vsb:label", {}, PR_ONWHEELUP).Level = 3;
  list.Events().Enqueue(SenderRef(), "ev3.vsb", {}, 0);
  TestBox* temp = test::AddBox(list, "temp", 0, 0, 1, 1, 0);
  list.Events().Enqueue(SenderRef(temp), "ev4.vsb", {}, PR_ONMOUSEIN).Level = 2;
  list.FreeObject(temp);  // waiting events go with it; the handled one stays, sender gone
  list.Flip(1, 0, {}, true);
  list.SetFocus(a);
}

TestBox* AddBox(TVornBaseList& list, const std::string& name, int32_t left, int32_t top, int32_t width,
                int32_t height, int32_t colour, TVornControl* parent) {
  // An empty name keeps the name the list gave on creation, and a null parent means the list's
  // current base.
  TestBox* box = list.Create<TestBox>();
  if (!name.empty()) box->SetName(name);
  box->SetParent(parent ? parent : &list.CurrentBase());
  box->SetBounds(left, top, width, height);
  box->SetColor(colour);
  return box;
}

std::vector<uint8_t> SavedScene(int version) {
  // A fresh state and list per call, so the bytes depend only on the version.
  EngineState state;
  TVornBaseList list(state);
  UseTestKinds(list);
  BuildSaveScene(list);
  MemoryStream s;
  BinaryWriter w(s);
  list.SaveToStream(w, version);
  return s.Take();
}

void LoadSavedSceneAndRunAFrame(std::span<const uint8_t> bytes, int version) {
  EngineState state;
  TVornBaseList list(state);
  UseTestKinds(list);
  MemoryView v(bytes);
  BinaryReader r(v, "saved game");
  // Loads at the given version, then feeds a mouse press at 100,100 and a key, runs one input and
  // component update and a compose, and saves again; the second save's bytes are discarded.
  list.LoadFromStream(r, version);
  list.SetMousePosition(100, 100);
  list.MouseButtonDown(true);
  list.SetKey(13, true);
  list.UpdateInput();
  list.UpdateComponents();
  list.Compose();
  MemoryStream out;
  BinaryWriter w(out);
  list.SaveToStream(w);
}

}  // namespace vorn::test
