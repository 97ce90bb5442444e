// TVornObject and TVornComponent: the root of everything a script creates and addresses by
// name. An object has a name (unique among the live objects of its list, by the naming rules),
// a tag, a priority and a second sort key (order), and is read and written through the
// numbered property table: GetProp/SetProp for scripts (range, access and type conversion done
// once, here) and typed accessors for the engine's own code. Kinds override GetProperty and
// SetProperty for the properties they have; everything else reads neutral and ignores writes.
#pragma once

#include <cstdint>
#include <string>

#include "components/component_types.h"
#include "components/event_sender.h"
#include "components/property_ids.h"

namespace vorn {

class SaveRecord;
class TCustomParam;
class TVornBase;
class TVornBaseList;
class TVornControl;

// One property value, already of the property's type (the table's): kinds read and write the
// field of that type only.
struct PropValue {
  PropType type = PropType::Int;
  int32_t i = 0;
  long double r = 0.0L;
  bool b = false;
  std::string s;  // strings and event handlers

  static PropValue Of(PropType t) {
    PropValue v;
    v.type = t;
    return v;
  }
  // Converts to another type with the script value conversions (integer, real, flag, string).
  // A real outside the integer range raises EVornError, as it does for a variable.
  PropValue As(PropType t) const;
};

// "GetPropエラー" and "SetPropエラー".
inline constexpr const char kMsgGetPropError[] = "GetProp\x83\x47\x83\x89\x81\x5b";
inline constexpr const char kMsgSetPropError[] = "SetProp\x83\x47\x83\x89\x81\x5b";

class TVornObject : public TEventSender {
 public:
  TVornObject() = default;
  ~TVornObject() override = default;

  std::string SenderName() const override { return name_; }

  // The owning list; null until the object is registered.
  TVornBaseList* List() const { return list_; }
  const std::string& Name() const { return name_; }
  // Naming with the clash rules: another object of the list with that name is marked for
  // deletion (when this is a non-visual component) or renamed to stem_n (when this is a
  // control).
  virtual void SetName(const std::string& name);
  // Marks the object for deletion and empties its name (a deleted object is no longer found).
  void ClearName();
  bool IsMarkedForDeletion() const { return marked_; }
  void MarkForDeletion();
  // Names beginning with "\001" are the engine's own; scripts' lookups and saves skip them.
  bool IsSystemName() const { return !name_.empty() && name_[0] == '\001'; }

  int32_t Priority() const { return priority_; }
  int32_t Order() const { return order_; }
  // Setting the priority also resets the order; both re-sort the parent's children.
  void SetPriority(int32_t value);
  void SetOrder(int32_t value);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  // Creation serial: increases along the list's creation order.
  uint64_t Serial() const { return serial_; }

  virtual int ComponentType() const { return LT_NONE; }
  virtual TVornControl* AsControl() { return nullptr; }
  virtual const TVornControl* AsControl() const { return nullptr; }
  virtual bool Visible() const { return false; }
  virtual void SetVisible(bool) {}
  virtual TVornControl* Parent() const { return nullptr; }
  virtual void SetParent(TVornControl*) {}
  virtual int ChildCount() const { return 0; }
  virtual TVornControl* Child(int) const { return nullptr; }
  virtual TVornBase* Base() const { return nullptr; }
  virtual bool IsBase() const { return false; }
  virtual bool EventsSuppressed() const { return false; }
  virtual bool InCabinet() const { return false; }
  // Visible, on the current base, every ancestor visible.
  virtual bool IsShowing() const { return false; }
  // True for any descendant.
  virtual bool Contains(const TVornObject*) const { return false; }
  virtual void Invalidate() {}
  // One update step; true when the object wants to be destroyed.
  virtual bool Tick() { return false; }
  virtual bool WantsDefaultName() const { return true; }
  virtual void LoadMotion(const std::string&) {}
  virtual void ReleaseSurfaces() {}
  virtual void RestoreSurfaces() {}

  // The property accessors of the kind. `out` arrives with the table's type and neutral
  // values; `v` is of the table's type. Identifiers are valid and not among the rows that
  // ReadProp and WriteProp serve themselves.
  virtual void GetProperty(int id, PropValue& out) const;
  virtual void SetProperty(int id, const PropValue& v);

  // Reads and writes; the rows of name, parent, priority, tag, type code and appear position
  // are served here. No range or access checks: an identifier outside the table reads
  // neutral and is ignored on write, read-only identifiers are ignored on write.
  PropValue ReadProp(int id) const;
  void WriteProp(int id, const PropValue& v);
  // Typed accessors for the engine's own code (converted when the property has another type).
  // An identifier outside the table reads as 0, 0.0, false or "".
  int32_t PropInt(int id) const { return ReadAs(id, PropType::Int).i; }
  long double PropReal(int id) const { return ReadAs(id, PropType::Real).r; }
  bool PropBool(int id) const { return ReadAs(id, PropType::Bool).b; }
  std::string PropStr(int id) const { return ReadAs(id, PropType::Str).s; }
  void SetPropInt(int id, int32_t v);
  void SetPropReal(int id, long double v);
  void SetPropBool(int id, bool v);
  void SetPropStr(int id, const std::string& v);

  // The saved form (object part: name, priority, order, tag); kinds add their fields.
  virtual void Transfer(SaveRecord& io);

 protected:
  // Called by the list: after the object joined it, and before it is freed (its children are
  // freed by then). Overrides call the base version.
  virtual void Registered() {}
  virtual void BeforeFree() {}
  // The name changed (drawing order depends on it).
  virtual void NameChanged() {}
  virtual void OrderChanged() {}

 private:
  friend class TVornBaseList;
  PropValue ReadAs(int id, PropType type) const {
    return ValidPropertyId(id) ? ReadProp(id).As(type) : PropValue::Of(type);
  }
  // Sets the name without the clash rules (loading, renaming the other of a clash); `notify`
  // re-sorts and repaints (loading sorts and repaints everything once at its end).
  void AssignName(const std::string& name, bool notify = true);

  TVornBaseList* list_ = nullptr;
  std::string name_;
  std::string tag_;
  int32_t priority_ = 0;
  int32_t order_ = 0;
  uint64_t serial_ = 0;
  bool marked_ = false;
};

// A non-visual component (sound, timer, property motion, HTTP) derives from this; destroying
// a component removes its waiting events from the queue.
class TVornComponent : public TVornObject {};

// GetProp (variable, object, identifier): stores the property into the variable with the
// property's type. An identifier outside 0..164 raises "GetPropエラー".
void GetProp(TCustomParam& variable, const TVornObject& object, int id);
// SetProp (object, identifier, value): converts the value to the property's type and writes
// it. Identifiers outside 0..164 and the appear position (92, 93) raise "SetPropエラー"; the
// other read-only identifiers are ignored.
void SetProp(TVornObject& object, int id, const TCustomParam& value);

}  // namespace vorn
