// TVornBaseList: the single owner of every script object. It holds the two screen bases (one
// shown, the other prepared off screen for a transition), the objects in creation order with a
// name index, the event queue the interpreter serves, the keyboard state and focus, the
// running transition, and drives the three steps of a frame that belong to components: input
// (UpdateInput), the update pass (UpdateComponents) and composition (Compose). Saving writes
// the bases with their trees, the non-visual components, the event queue and the focus.
// TVornBaseListCinema is the variant a cinema component owns for its own layers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "components/component_host.h"
#include "components/key_state.h"
#include "components/object_ref.h"
#include "components/save_record.h"
#include "components/timer_list.h"
#include "components/vorn_base.h"
#include "graphics/dibx.h"
#include "graphics/wipe.h"
#include "resources/engine_state.h"

namespace vorn {

class BinaryReader;
class BinaryWriter;

// What a screen flip with a transition needs besides its kind: duration, reverse flag and
// the script's parameters and rule name (unset ones keep the kind's defaults).
using FlipArgs = WipeArguments;

class TVornBaseList : public TVornComponent {
 public:
  // Names of the two bases.
  static const char* const kBaseName0;  // "\001BASE0"
  static const char* const kBaseName1;  // "\001BASE1"
  // The size before one is set.
  static constexpr int32_t kInitialSize = 8;

  explicit TVornBaseList(EngineState& state, ComponentHost* host = nullptr);
  ~TVornBaseList() override;

  EngineState& State() const { return state_; }
  ComponentHost& Host() const { return *host_; }

  // Objects. Create registers a new object of a kind: it gets the first free name
  // "object" + n when the kind wants one, joins the list at the end and, when it is a control,
  // makes the list look for a keyboard focus when none is set.
  template <class T, class... Args>
  T* Create(Args&&... args) {
    return static_cast<T*>(Adopt(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  TVornObject* Adopt(std::unique_ptr<TVornObject> object);
  // Frees an object of this list now (null or a base does nothing), with its children
  // (deepest first): it leaves its parent, its
  // waiting events are removed, focus, hover and capture let go of it, and what it showed is
  // repainted.
  void FreeObject(TVornObject* object);
  int ObjectCount() const { return static_cast<int>(objects_.size()); }
  TVornObject* Object(int i) const { return objects_[static_cast<size_t>(i)].get(); }
  // True when the object is one of this list's, compared by address without reading the
  // object (whether a component still exists is an ObjectRef's question).
  bool Owns(const TVornObject* object) const;

  // Kinds the built-in factory does not make (tests use kinds of their own).
  using KindFactory = std::function<TVornObject*(TVornBaseList&, int code)>;
  void SetKindFactory(KindFactory factory) { kindFactory_ = std::move(factory); }
  const KindFactory& ExtraKinds() const { return kindFactory_; }

  // Bases. (The component's own Base(), the base it sits on, stays visible beside these.)
  using TVornComponent::Base;
  TVornBase& Base(int index) const { return *bases_[index & 1]; }
  TVornBase& CurrentBase() const { return *bases_[current_]; }
  TVornBase& OtherBase() const { return *bases_[current_ ^ 1]; }
  int CurrentIndex() const { return current_; }

  // Lookups. FindObject: "" and "\001BASE0" are the current base, "\001" and "\001BASE1" the
  // other (relative names); else the first object in list order with exactly that name that
  // is not marked for deletion. FindParent: "" current, "\001" other, "\001BASE0" and
  // "\001BASE1" that base (absolute); else the first unmarked control of that name.
  TVornObject* FindObject(const std::string& name) const;
  TVornControl* FindParent(const std::string& name) const;
  // prefix + n for the first n >= 0 that no object uses.
  std::string UniqueName(const std::string& prefix) const;
  // Index in the object list (marked objects included), or -1.
  int IndexOfName(const std::string& name) const;
  // Appends the names of the live script objects of a type code (0: any) whose parent is
  // `parent` (the list itself: any parent); returns how many were appended.
  int ListNames(std::vector<std::string>& names, int type, const TVornObject* parent) const;
  // Any object with exactly that name (marked ones included), the first in list order.
  TVornObject* FindAnyNamed(const std::string& name) const;

  TTimerList& Events() { return events_; }
  const TTimerList& Events() const { return events_; }

  // Keyboard (virtual-key codes 0..255; other codes are ignored and read false).
  bool KeyHeld(int code) const { return keys_.Held(code); }
  bool KeyPressed(int code) const { return keys_.Pressed(code); }
  bool KeyEdge(int code) const { return keys_.Edge(code); }
  void SetKey(int code, bool down) { keys_.SetKey(code, down); }
  void MarkPressed(int code) { keys_.MarkPressed(code); }
  void ClearKeys() { keys_.Clear(); }

  // Focus.
  void SetFocus(TVornControl* control);
  TVornControl* Focus() const { return focus_.Get(); }
  // The focus is looked for again at the next input step.
  void RequestRefocus() { refocus_ = true; }
  bool RefocusPending() const { return refocus_; }

  // Mouse input from the window, for both bases (held flags, position) or the current one
  // (presses, wheel).
  void SetMousePosition(int32_t x, int32_t y);
  void MouseButtonDown(bool left);
  void MouseButtonUp();
  void MouseWheel(bool down);

  // Screen flip: `index` becomes current. When forced, or with a kind while no transition
  // runs, a running transition ends, both bases become dirty, and with a kind the transition
  // from the shown picture to the other base starts: the host makes it, and it gets the
  // duration, reverse flag, parameters and rule name of `args` and is prepared, so the screen
  // flip and the film's wipe track only fill in `args`. A focus not on the new current base is
  // dropped and looked for again.
  void Flip(int index, int kind, const FlipArgs& args, bool forced);
  TCustomWipe* Transition() const { return wipe_.get(); }
  int TransitionKind() const { return transitionKind_; }
  // What the last Compose step of the transition redrew.
  const TRect& TransitionRect() const { return transitionRect_; }
  // Frees every object and recreates both bases; the size and the mouse position stay.
  void Reset();

  // Size of the screen and of both bases (8 x 8 until set); everything becomes dirty.
  void SetSize(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Pixel depth of the composed surface and the bases (32 until set).
  void SetBitCount(int bits);
  int BitCount() const { return bits_; }
  // The surface both bases compose into: the list's own, or one lent by the screen manager
  // while it has the list's size (a saved game may bring another size; transitions and
  // painting need the bases' size).
  TCustomDIBX& Composed() const {
    return composedTarget_ && composedTarget_->Width() == width_ && composedTarget_->Height() == height_
               ? *composedTarget_
               : *composed_;
  }
  void UseComposedSurface(TCustomDIBX* surface);

  // The frame steps.
  void UpdateInput();
  void UpdateComponents();
  void Compose();
  // After presenting: both bases start the next frame clean. True when anything was dirty.
  bool ClearDirty();
  bool AnyDirty() const;

  void ReleaseSurfaces() override;
  void RestoreSurfaces() override;

  // Controls a right click may close (menus, preview menus, map images).
  void AddRightClick(TVornControl* control);
  void RemoveRightClick(TVornControl* control);

  bool SoundEnabled() const { return soundEnabled_; }
  void SetSoundEnabled(bool on);

  // The 2 x 2 selection pattern for highlighted controls.
  const TCustomDIBX& SelectionPattern();

  // Saved games: width, height, current index, base 0 and base 1 with their trees, the
  // non-visual components, the event queue, the focus name. Loading resets first; damaged
  // data raises EFormatError (the load fails; what was read stays, as the loader expects).
  void SaveToStream(BinaryWriter& w, int version = kGameSaveVersion);
  void LoadFromStream(BinaryReader& r, int version);

 protected:
  // Makes base `index` (the cinema variant makes its own kind).
  virtual std::unique_ptr<TVornBase> CreateBase(int index);
  void BuildBases();

 private:
  friend class TVornObject;
  friend class TVornControl;
  void TransferList(SaveRecord& io);
  void ProcessMouse(TVornBase& base);
  void ApplyCursor(TVornBase& base, TVornControl* target);
  // Name index upkeep (called when a registered object's name changes).
  void NameIndexRemove(TVornObject* object);
  void NameIndexAdd(TVornObject* object);
  // Position in objects_ of a registered object (binary search by serial).
  size_t IndexOf(const TVornObject* object) const;
  void ResizeSurfaces();
  // The surface the current base paints into.
  friend class TVornBase;
  TCustomDIBX* BaseTarget(const TVornBase& base) const;

  EngineState& state_;
  ComponentHost defaultHost_;
  ComponentHost* host_;
  std::vector<std::unique_ptr<TVornObject>> objects_;  // creation order
  std::unordered_multimap<std::string, TVornObject*> names_;
  uint64_t nextSerial_ = 1;
  std::unique_ptr<TVornBase> bases_[2];
  int current_ = 0;
  int32_t width_ = kInitialSize, height_ = kInitialSize;
  int bits_ = 32;
  std::unique_ptr<TDIBX> composed_;
  TCustomDIBX* composedTarget_ = nullptr;
  std::unique_ptr<TCustomWipe> wipe_;
  int transitionKind_ = 0;
  TRect transitionRect_;
  TTimerList events_;
  std::vector<ObjectRef<TVornObject>> deletion_;
  std::vector<ObjectRef<TVornControl>> rightClick_;
  bool soundEnabled_ = true;
  KeyState keys_;
  ObjectRef<TVornControl> focus_;
  bool refocus_ = false;
  KindFactory kindFactory_;
  std::unique_ptr<TDIBX> selectionPattern_;
};

// The list a cinema component owns for its own layers: its bases stand where the cinema
// stands and report their dirty rectangles to the cinema's base.
class TVornBaseListCinema : public TVornBaseList {
 public:
  TVornBaseListCinema(EngineState& state, TVornControl& owner, ComponentHost* host = nullptr);
  TVornControl* Owner() const { return owner_.Get(); }

 protected:
  std::unique_ptr<TVornBase> CreateBase(int index) override;

 private:
  ObjectRef<TVornControl> owner_;
};

}  // namespace vorn
