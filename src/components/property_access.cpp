// GetProp and SetProp: the script's way to every numbered property. Range, access and type
// conversion are decided here, once, from the property table.
#include "components/vorn_object.h"

#include "params/params.h"
#include "resources/error.h"

namespace vorn {

// As returns this value converted to kind t. Event counts as Str when the kinds are compared, so
// converting between Event and Str, or to the same kind, copies the value and changes only the
// type tag. Any other pair starts from Of(t) and fills fields from the source kind through the
// TParam* helpers.
PropValue PropValue::As(PropType t) const {
  const auto norm = [](PropType x) { return x == PropType::Event ? PropType::Str : x; };
  if (norm(t) == norm(type)) {
    PropValue same = *this;
    same.type = t;
    return same;
  }
  // The conversions of script values: read the value in its own kind, convert to the other.
  PropValue out = Of(t);
  // Int and Bool sources fill all three other fields. Real and Str sources fill the bool and only
  // the field of the target kind, so the remaining field keeps what Of(t) gave it. For example,
  // Real 2.5 as Int sets out.i to TParamFloat::ToInt(2.5) and sets out.b, while out.s stays as Of
  // left it.
  switch (norm(type)) {
    case PropType::Int:
      out.r = TParamInt::ToFloat(i);
      out.b = TParamInt::ToBool(i);
      out.s = TParamInt::ToStr(i);
      break;
    case PropType::Real:
      if (norm(t) == PropType::Int) out.i = TParamFloat::ToInt(r);
      out.b = TParamFloat::ToBool(r);
      if (norm(t) == PropType::Str) out.s = TParamFloat::ToStr(r);
      break;
    case PropType::Bool:
      out.i = TParamFlag::ToInt(b ? 1 : 0);
      out.r = TParamFlag::ToFloat(b ? 1 : 0);
      out.s = TParamFlag::ToStr(b ? 1 : 0);
      break;
    default:
      if (norm(t) == PropType::Int) out.i = TParamStr::ToInt(s);
      if (norm(t) == PropType::Real) out.r = TParamStr::ToFloat(s);
      out.b = TParamStr::ToBool(s);
      break;
  }
  return out;
}

// An id outside the table throws kMsgGetPropError. The variable's kind follows the table's
// declared type, not the kind ReadProp tags its result with, and Event handlers reach the script
// as strings.
void GetProp(TCustomParam& variable, const TVornObject& object, int id) {
  const PropertyInfo* info = FindPropertyInfo(id);
  if (!info) throw EVornError(kMsgGetPropError);
  const PropValue v = object.ReadProp(id);
  switch (info->type) {
    case PropType::Int: variable.SetInt(v.i); break;
    case PropType::Real: variable.SetFloat(v.r); break;
    case PropType::Bool: variable.SetBool(v.b); break;
    case PropType::Str:
    case PropType::Event: variable.SetStr(v.s); break;
  }
}

// PR_APPEARX and PR_APPEARY throw, like an unknown id, even though the table already marks them
// read-only.
void SetProp(TVornObject& object, int id, const TCustomParam& value) {
  const PropertyInfo* info = FindPropertyInfo(id);
  if (!info || id == PR_APPEARX || id == PR_APPEARY) throw EVornError(kMsgSetPropError);
  // Writes to the other read-only properties, such as PR_CARETX or PR_COMPOTYPE, are dropped
  // without an error.
  if (info->readOnly) return;
  // The script value is converted to the table's type by the parameter's own getter before the
  // object sees it.
  PropValue v = PropValue::Of(info->type);
  switch (info->type) {
    case PropType::Int: v.i = value.GetInt(); break;
    case PropType::Real: v.r = value.GetFloat(); break;
    case PropType::Bool: v.b = value.GetBool(); break;
    case PropType::Str:
    case PropType::Event: v.s = value.GetStr(); break;
  }
  object.WriteProp(id, v);
}

}  // namespace vorn
