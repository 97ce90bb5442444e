// Small component kinds for the tests and benchmarks of the component model, which must run
// before the real kinds exist: a filled box, a picture drawn from a generated surface (with
// zoom, flips and scroll), an afterimage, and a non-visual counter. UseTestKinds lets a list
// create them by type code (box 2, picture 8, timer 15), so saved games can hold them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "components/vorn_base_list.h"
#include "components/vorn_control.h"
#include "graphics/dibx.h"

namespace vorn::test {

// A rectangle filled with its colour (PR_COLOR, none when negative) at its opacity (PR_ALPHA);
// it also has the pause, auto-scrap, idle and play-end properties, and a tick hook.
class TestBox : public TVornControl {
 public:
  int ComponentType() const override { return LT_BOX; }
  void Paint(TCustomDIBX& dst) override;
  bool CoversBounds() const override { return Color() >= 0 && alpha >= 255; }
  bool Tick() override;
  void GetProperty(int id, PropValue& out) const override;
  void SetProperty(int id, const PropValue& v) override;
  void Transfer(SaveRecord& io) override;

  int32_t alpha = 255;
  bool paused = false;
  bool autoScrap = false;
  std::string onIdle, onPlayEnd;
  int ticks = 0;
  // Runs at every Tick; its result asks to be destroyed.
  std::function<bool(TestBox&)> onTick;
};

// An afterimage: a box that sorts among afterimages by its alpha.
class TestTrail final : public TestBox {
 public:
  bool IsBlurTrail() const override { return true; }
};

// A picture: a generated surface (a pattern from a seed, with a transparent colour key)
// drawn at the control's position, zoomed positions, flips and the scroll of its children.
class TestPicture final : public TVornControl {
 public:
  TestPicture();
  int ComponentType() const override { return LT_IMAGES; }
  // Makes a w x h picture with a pattern of `seed` and takes its size; a keyed picture has
  // see-through pixels (those equal to its colour key), an opaque one has none.
  void SetPicture(int32_t w, int32_t h, uint32_t seed, bool keyed = true);
  void Paint(TCustomDIBX& dst) override;
  bool CoversBounds() const override;
  int32_t ZoomX() const override { return zoomX_; }
  int32_t ZoomY() const override { return zoomY_; }
  bool FlipH() const override { return flipH_; }
  bool FlipV() const override { return flipV_; }
  int32_t ScrollX() const override { return scrollX_; }
  int32_t ScrollY() const override { return scrollY_; }
  const TCustomDIBX* OwnSurface() const override { return ownSurface_ ? &picture_ : nullptr; }
  void GetProperty(int id, PropValue& out) const override;
  void SetProperty(int id, const PropValue& v) override;

  // Positions of children map through the picture (see the zoomed-position rule).
  bool ownSurface_ = false;

 private:
  TDIBX picture_;
  bool keyed_ = true;
  int32_t zoomX_ = 256, zoomY_ = 256;
  bool flipH_ = false, flipV_ = false;
  int32_t scrollX_ = 0, scrollY_ = 0;
};

// A non-visual component: counts its ticks; raises its notify handler every `delay` ticks.
class TestTimer : public TVornComponent {
 public:
  int ComponentType() const override { return LT_TIMER; }
  bool Tick() override;
  void GetProperty(int id, PropValue& out) const override;
  void SetProperty(int id, const PropValue& v) override;
  void Transfer(SaveRecord& io) override;

  int32_t delay = 0;
  std::string onNotify;
  int ticks = 0;
};

// Lets the list make the test kinds by code: box 2, picture 8, timer 15.
void UseTestKinds(TVornBaseList& list);

// A box of the given geometry and colour on a parent (the current base when null).
TestBox* AddBox(TVornBaseList& list, const std::string& name, int32_t left, int32_t top, int32_t width,
                int32_t height, int32_t colour, TVornControl* parent = nullptr);

// A scene that uses every field of the object and control records and of the list's saved
// form: nested boxes and pictures on both bases, a cabinet, timers, components that are not
// saved, events from controls, a base, no one and a freed sender, base 1 shown, a focus.
void BuildSaveScene(TVornBaseList& list);

// That scene saved at a version, as a saved game holds it.
std::vector<uint8_t> SavedScene(int version);

// Loads saved bytes read at a version into a fresh list of the test kinds, runs the frame
// steps on what loaded (input with a click and a key, the update pass, composition) and saves
// it again: what a damaged save loads must survive all of it. Load errors propagate.
void LoadSavedSceneAndRunAFrame(std::span<const uint8_t> bytes, int version);

}  // namespace vorn::test
