// TVornObject: naming with the clash rules, priority and order, the property rows the object serves itself and
// the object part of the saved form.
#include "components/vorn_object.h"

#include <charconv>

#include "components/save_record.h"
#include "components/vorn_base.h"
#include "components/vorn_base_list.h"
#include "resources/sjis_case.h"

namespace vorn {

namespace {

// Byte position of the character boundary at or before `pos` scanning from the start: true
// when `pos` starts a character (not a trail byte of a two-byte character).
bool StartsCharacter(const std::string& s, size_t pos) {
  size_t i = 0;
  while (i < pos) i += IsLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
  return i == pos;
}

// The new name of a control that loses its name to another: stem_n, where the stem drops a
// trailing "_" + number above 1, and n counts up from that number (or 2) to the first name no
// object of the list uses.
std::string ClashName(const TVornBaseList& list, const std::string& name) {
  std::string stem = name;
  int64_t first = 2;
  const size_t us = name.rfind('_');
  if (us != std::string::npos && us + 1 < name.size() && StartsCharacter(name, us)) {
    int64_t number = 0;
    const char* begin = name.data() + us + 1;
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(begin, end, number);
    // Digits only (no sign), and a value that leaves room to count up.
    if (ec == std::errc() && ptr == end && *begin >= '0' && *begin <= '9' && number > 1 &&
        number < (int64_t{1} << 62)) {
      stem = name.substr(0, us);
      first = number;
    }
  }
  for (int64_t n = first;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n);
    if (!list.FindAnyNamed(candidate)) return candidate;
  }
}

}  // namespace

void TVornObject::AssignName(const std::string& name, bool notify) {
  if (name == name_) return;
  if (list_) list_->NameIndexRemove(this);
  name_ = name;
  if (list_) list_->NameIndexAdd(this);
  if (notify) NameChanged();
}

void TVornObject::SetName(const std::string& name) {
  if (name == name_) return;
  if (list_ && !name.empty()) {
    if (TVornObject* other = list_->FindAnyNamed(name)) {
      if (AsControl())
        other->AssignName(ClashName(*list_, other->Name()));
      else
        other->ClearName();
    }
  }
  AssignName(name);
}

void TVornObject::ClearName() {
  MarkForDeletion();
  AssignName(std::string());
}

void TVornObject::MarkForDeletion() {
  if (marked_) return;
  marked_ = true;
  if (list_) list_->deletion_.emplace_back(this);
}

void TVornObject::SetPriority(int32_t value) {
  if (value == priority_ && order_ == 0) return;
  priority_ = value;
  order_ = 0;
  OrderChanged();
}

void TVornObject::SetOrder(int32_t value) {
  if (value == order_) return;
  order_ = value;
  OrderChanged();
}

void TVornObject::GetProperty(int /*id*/, PropValue& /*out*/) const {}
void TVornObject::SetProperty(int /*id*/, const PropValue& /*v*/) {}

PropValue TVornObject::ReadProp(int id) const {
  const PropertyInfo* info = FindPropertyInfo(id);
  PropValue v = PropValue::Of(info ? info->type : PropType::Int);
  if (!info) return v;
  switch (id) {
    case PR_NAME: v.s = name_; break;
    case PR_PARENT: {
      const TVornControl* parent = Parent();
      if (!parent) break;
      if (list_ && parent == &list_->CurrentBase()) break;  // ""
      if (list_ && parent == &list_->OtherBase())
        v.s = "\001";
      else
        v.s = parent->Name();
      break;
    }
    case PR_PRIORITY: v.i = priority_; break;
    case PR_TAG: v.s = tag_; break;
    case PR_COMPOTYPE: v.i = ComponentType(); break;
    case PR_APPEARX:
    case PR_APPEARY: break;  // always 0
    default: GetProperty(id, v); break;
  }
  return v;
}

void TVornObject::WriteProp(int id, const PropValue& value) {
  const PropertyInfo* info = FindPropertyInfo(id);
  if (!info || info->readOnly) return;
  const PropValue v = value.type == info->type ? value : value.As(info->type);
  switch (id) {
    case PR_NAME: SetName(v.s); break;
    case PR_PARENT:
      if (IsBase() || !list_) break;
      if (TVornControl* parent = list_->FindParent(v.s)) SetParent(parent);
      break;
    case PR_PRIORITY: SetPriority(v.i); break;
    case PR_TAG: tag_ = v.s; break;
    default: SetProperty(id, v); break;
  }
}

void TVornObject::SetPropInt(int id, int32_t v) {
  PropValue p = PropValue::Of(PropType::Int);
  p.i = v;
  WriteProp(id, p);
}

void TVornObject::SetPropReal(int id, long double v) {
  PropValue p = PropValue::Of(PropType::Real);
  p.r = v;
  WriteProp(id, p);
}

void TVornObject::SetPropBool(int id, bool v) {
  PropValue p = PropValue::Of(PropType::Bool);
  p.b = v;
  WriteProp(id, p);
}

void TVornObject::SetPropStr(int id, const std::string& v) {
  PropValue p = PropValue::Of(PropType::Str);
  p.s = v;
  WriteProp(id, p);
}

void TVornObject::Transfer(SaveRecord& io) {
  std::string name = name_;
  io.Str(name, "name");
  if (io.Loading()) AssignName(name, false);
  io.Int(priority_, "priority");
  if (io.Version() > 103) io.Int(order_, "order");
  if (io.Version() >= 120) io.Str(tag_, "tag");
}

}  // namespace vorn
