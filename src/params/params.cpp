// The value family: the conversion table, the array shape and its saved form, element
// references and system variables.
#include "params/params.h"

#include <cmath>
#include <cstdio>

#include "params/number_format.h"
#include "params/param_collection.h"
#include "params/param_messages.h"
#include "resources/error.h"
#include "resources/numeric.h"
#include "resources/sjis_case.h"

namespace vorn {

namespace {

// Replaces every "%s" in the pattern with arg and copies every other byte as it is, so a "%d"
// would stay in the text. Example: a pattern ending in "[%s]" with arg "3,0" ends in "[3,0]".
std::string Format1(const char* pattern, const std::string& arg) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += arg;
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

// Joins the sizes with commas and no spaces for error texts: {3,0} gives "3,0", and an empty shape
// gives "".
std::string JoinSizes(const std::vector<int32_t>& sizes) {
  std::string s;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (i) s.push_back(',');
    s += FormatInt(sizes[i]);
  }
  return s;
}

}  // namespace

// ---- conversions ----------------------------------------------------------------------------

int32_t FloatToInt(long double v) {
  // The range check comes before the truncation, so an out-of-range real raises instead of
  // wrapping. Inside the range the value truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (!FitsInt32(v)) throw EVornError("real value " + FormatFloat(v) + " does not fit an integer");
  return static_cast<int32_t>(std::trunc(v));
}
std::string IntToText(int32_t v) { return FormatInt(v); }
std::string FloatToText(long double v) { return FormatFloat(v); }
// Text that does not parse gives 0 without an error. Example: "abc" gives 0.
int32_t TextToInt(const std::string& s) {
  int32_t v = 0;
  return TryParseInt(s, v) ? v : 0;
}
long double TextToFloat(const std::string& s) {
  long double v = 0;
  return TryParseFloat(s, v) ? v : 0.0L;
}

// ---- shape helpers --------------------------------------------------------------------------

int64_t CheckedElementCount(const std::vector<int32_t>& sizes) {
  // Multiplies the sizes in order and stops at the first size <= 0 or the first product above
  // kMaxParamElements. It then raises kMsgBadDims with the joined sizes. {3,4} gives 12, {3,0}
  // raises with "3,0", and an empty shape gives 1.
  int64_t n = 1;
  bool ok = true;
  for (int32_t d : sizes) {
    if (d <= 0) {
      ok = false;
      break;
    }
    n *= d;
    if (n > kMaxParamElements) {
      ok = false;
      break;
    }
  }
  if (!ok) throw EVornError(Format1(params_text::kMsgBadDims, JoinSizes(sizes)));
  return n;
}

// Row-major: the last index varies fastest. A negative result gives -1 and a result above
// INT64_MAX gives INT64_MAX. The result is never compared with the element count, so it can lie
// past the last element.
int64_t LinearIndex(std::span<const int32_t> sizes, std::span<const int64_t> indices) {
  // 128-bit sums: every term of a real shape (stride <= 2^24) is below 2^88, so thousands of
  // indices cannot overflow. Strides of impossible shapes stop growing at 2^62 and the sum is
  // held within +-2^126, which keeps every step in range and such results far outside.
  if (indices.size() <= 2) {
    // The common case in 64 bits: |i0 * d1 + i1| < 2^63 for indices and sizes within int32.
    bool small = true;
    // The fast path needs every index within int32. Then |i0 * d1| stays below 2^62, and adding an
    // int32 index cannot overflow 64 bits.
    for (int64_t i : indices) small = small && i >= INT32_MIN && i <= INT32_MAX;
    if (small) {
      const int64_t i0 = indices.empty() ? 0 : indices[0];
      // One index is returned as it is, whatever the shape. Two indices use sizes[1] as the row
      // length, or 1 for a shape with fewer than two sizes. Example: sizes {3,4} and indices {2,1}
      // give 2*4+1 = 9.
      const int64_t r = indices.size() == 2 ? i0 * (sizes.size() > 1 ? sizes[1] : 1) + indices[1] : i0;
      return r < 0 ? -1 : r;
    }
  }
  constexpr __int128 kStrideCap = static_cast<__int128>(1) << 62;
  constexpr __int128 kSumCap = static_cast<__int128>(1) << 126;
  __int128 index = 0;
  __int128 stride = 1;
  // Walks from the last index to the first, so stride is always the product of the sizes after k.
  // Example: sizes {2,3,4} and indices {1,2,3} give 3, then 3+2*4 = 11, then 11+1*12 = 23.
  for (size_t k = indices.size(); k-- > 0;) {
    index += static_cast<__int128>(indices[k]) * stride;
    if (index > kSumCap) index = kSumCap;
    if (index < -kSumCap) index = -kSumCap;
    // Indices beyond the shape's dimension count each act as a size of 1.
    const int64_t d = k < sizes.size() ? sizes[k] : 1;
    stride *= d;
    if (stride > kStrideCap) stride = kStrideCap;
    if (stride < -kStrideCap) stride = -kStrideCap;
  }
  if (index < 0) return -1;
  if (index > INT64_MAX) return INT64_MAX;
  return static_cast<int64_t>(index);
}

// A string of exactly kMaxStringBytes is accepted; only longer ones raise.
void CheckStringSize(size_t bytes) {
  if (bytes > kMaxStringBytes) {
    throw EVornError("a string of " + std::to_string(bytes) + " bytes exceeds the limit of " +
                     std::to_string(kMaxStringBytes) + " bytes");
  }
}

// Type code PT_NONE gives an unbound TParamVar. Any code outside the five cases raises instead of
// returning null.
std::unique_ptr<TCustomParam> CreateParam(uint8_t type) {
  switch (type) {
    case PT_NONE: return std::make_unique<TParamVar>();
    case PT_INT: return std::make_unique<TParamInt>();
    case PT_FLOAT: return std::make_unique<TParamFloat>();
    case PT_BOOL: return std::make_unique<TParamFlag>();
    case PT_STR: return std::make_unique<TParamStr>();
  }
  throw EVornError("unknown value type " + std::to_string(type));
}

// ---- TCustomParam ---------------------------------------------------------------------------

void TCustomParam::SetCount(int) {}

// The valid range is 0..GetCount()-1. The message is built by replacing the first "%d" in
// kMsgBadIndex with the index, so i = 5 yields a text containing "[5]".
void TCustomParam::CheckIndex(int i) const {
  if (i < 0 || i >= GetCount()) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", i);
    std::string msg = params_text::kMsgBadIndex;
    msg.replace(msg.find("%d"), 2, buf);
    throw EVornError(msg);
  }
}

// The base accessors only validate the index. Getters return 0, 0.0, false or "", and setters drop
// the value.
int32_t TCustomParam::GetIntAt(int i) const { CheckIndex(i); return 0; }
void TCustomParam::SetIntAt(int i, int32_t) { CheckIndex(i); }
long double TCustomParam::GetFloatAt(int i) const { CheckIndex(i); return 0.0L; }
void TCustomParam::SetFloatAt(int i, long double) { CheckIndex(i); }
bool TCustomParam::GetBoolAt(int i) const { CheckIndex(i); return false; }
void TCustomParam::SetBoolAt(int i, bool) { CheckIndex(i); }
std::string TCustomParam::GetStrAt(int i) const { CheckIndex(i); return std::string(); }
void TCustomParam::SetStrAt(int i, const std::string&) { CheckIndex(i); }

// A value with no shape counts as one dimension, and GetDim gives 1 for any k outside the shape. A
// scalar therefore reads as the shape {1}.
int TCustomParam::GetDimCount() const { return dims_.empty() ? 1 : static_cast<int>(dims_.size()); }
int TCustomParam::GetDim(int k) const {
  if (k < 0 || k >= static_cast<int>(dims_.size())) return 1;
  return dims_[static_cast<size_t>(k)];
}

// The base class holds only a shape, so that is all it copies.
void TCustomParam::AssignRaw(const TCustomParam& other) { dims_ = other.dims_; }

// The shape is checked before anything changes. A rejected shape raises and leaves dims_ and the
// elements as they were.
void TCustomParam::SetDims(const std::vector<int32_t>& sizes) {
  int64_t n = CheckedElementCount(sizes);
  dims_ = sizes;
  SetCount(static_cast<int>(n));
}

void TCustomParam::FillInt(int32_t) {}
void TCustomParam::FillFloat(long double) {}
void TCustomParam::FillBool(bool) {}
void TCustomParam::FillStr(const std::string&) {}

// The two values must be of exactly the same dynamic class. Because of that, AssignRaw never sees
// a foreign type through this path.
void TCustomParam::CopyMem(const TCustomParam& other) {
  if (typeid(other) != typeid(*this)) throw EVornError(params_text::kMsgCopyMemType);
  AssignRaw(other);
}

// The shape is saved as a count followed by each size; a scalar writes a count of 0.
void TCustomParam::SaveDims(BinaryWriter& w) const {
  w.I32(static_cast<int32_t>(dims_.size()));
  for (int32_t d : dims_) w.I32(d);
}

// Sizes are checked only when at least one was read. A bad shape is reported through r.Fail with
// the sizes, and dims_ is replaced only after the check.
void TCustomParam::LoadDims(BinaryReader& r) {
  int32_t n = r.Count("dimension count", 4);
  std::vector<int32_t> dims(static_cast<size_t>(n));
  for (auto& d : dims) d = r.I32("dimension size");
  if (n > 0) {
    try {
      CheckedElementCount(dims);
    } catch (const EVornError&) {
      r.Fail("dimension size", "sizes [" + JoinSizes(dims) + "] are not a valid array");
    }
  }
  dims_ = std::move(dims);
}

// The base form is the shape followed by an element count of 0; LoadFromStream reads that count
// and discards it.
void TCustomParam::SaveToStream(BinaryWriter& w) const {
  SaveDims(w);
  w.I32(0);
}

void TCustomParam::LoadFromStream(BinaryReader& r) {
  LoadDims(r);
  r.I32("element count");
}

void TCustomParam::MakeScalar() { dims_.clear(); }

// There are three modes. With partial and not exact, it finds a case-folded substring; with
// partial and exact, a case-sensitive substring; without partial, whole equality, which is exact
// or through SameText. It returns the first matching index or -1. With partial, an empty text
// matches index 0 of any non-empty value.
int TCustomParam::IndexOfStr(const std::string& text, bool exact, bool partial) const {
  int n = GetCount();
  // The needle is folded once here rather than once per element.
  std::string needle = (partial && !exact) ? FoldCase(text) : text;
  for (int i = 0; i < n; ++i) {
    std::string e = GetStrAt(i);
    if (partial) {
      if (!exact) e = FoldCase(e);
      if (e.find(needle) != std::string::npos) return i;
    } else if (exact ? e == text : SameText(e, text)) {
      return i;
    }
  }
  return -1;
}

// Rebuilds the source's shape from GetDim. When the product of the sizes differs from the count,
// the shape becomes the single dimension {count}. Example: a source reporting count 4 with one
// dimension of size 1 gives {4}. A source of count 1 with no stored dims becomes a scalar.
// Elements are then converted to this value's own type, and a PT_NONE target copies none.
void TCustomParam::CopyFrom(const TCustomParam& source) {
  int n = source.GetCount();
  std::vector<int32_t> dims;
  int64_t product = 1;
  for (int k = 0; k < source.GetDimCount(); ++k) {
    dims.push_back(source.GetDim(k));
    product *= dims.back();
    // Stopping here leaves the product unequal to n, so an overlarge shape also falls back to {n}.
    if (product > kMaxParamElements) break;
  }
  if (product != n) dims.assign(1, n);  // a source whose shape is only its count
  if (n == 1 && dims.size() == 1 && source.Dims().empty()) {
    MakeScalar();
  } else {
    SetDims(dims);
  }
  switch (GetType()) {
    case PT_INT: for (int i = 0; i < n; ++i) SetIntAt(i, source.GetIntAt(i)); break;
    case PT_FLOAT: for (int i = 0; i < n; ++i) SetFloatAt(i, source.GetFloatAt(i)); break;
    case PT_BOOL: for (int i = 0; i < n; ++i) SetBoolAt(i, source.GetBoolAt(i)); break;
    case PT_STR: for (int i = 0; i < n; ++i) SetStrAt(i, source.GetStrAt(i)); break;
    default: break;
  }
}

std::unique_ptr<TCustomParam> TCustomParam::Clone() const {
  auto p = CreateParam(GetType());
  p->CopyFrom(*this);
  return p;
}

// ---- element conversions --------------------------------------------------------------------

template <> int32_t TParamInt::ToInt(const int32_t& e) { return e; }
template <> long double TParamInt::ToFloat(const int32_t& e) { return e; }
template <> bool TParamInt::ToBool(const int32_t& e) { return e != 0; }
template <> std::string TParamInt::ToStr(const int32_t& e) { return FormatInt(e); }
template <> int32_t TParamInt::FromInt(int32_t v) { return v; }
// Converting a real to an integer element raises when FloatToInt rejects the value, rather than
// wrapping.
template <> int32_t TParamInt::FromFloat(long double v) { return FloatToInt(v); }
template <> int32_t TParamInt::FromBool(bool v) { return v ? 1 : 0; }
template <> int32_t TParamInt::FromStr(const std::string& v) { return TextToInt(v); }

template <> int32_t TParamFloat::ToInt(const long double& e) { return FloatToInt(e); }
template <> long double TParamFloat::ToFloat(const long double& e) { return e; }
template <> bool TParamFloat::ToBool(const long double& e) { return e != 0.0L; }
template <> std::string TParamFloat::ToStr(const long double& e) { return FormatFloat(e); }
template <> long double TParamFloat::FromInt(int32_t v) { return v; }
template <> long double TParamFloat::FromFloat(long double v) {
  // Infinities and NaN are refused at every store of a real into a real element.
  if (!std::isfinite(v)) throw EVornError("real value is not finite");
  return v;
}
template <> long double TParamFloat::FromBool(bool v) { return v ? 1.0L : 0.0L; }
template <> long double TParamFloat::FromStr(const std::string& v) { return TextToFloat(v); }

template <> int32_t TParamFlag::ToInt(const uint8_t& e) { return e ? 1 : 0; }
template <> long double TParamFlag::ToFloat(const uint8_t& e) { return e ? 1.0L : 0.0L; }
template <> bool TParamFlag::ToBool(const uint8_t& e) { return e != 0; }
template <> std::string TParamFlag::ToStr(const uint8_t& e) { return BoolToText(e != 0); }
// Any nonzero integer becomes the stored flag 1.
template <> uint8_t TParamFlag::FromInt(int32_t v) { return v != 0; }
template <> uint8_t TParamFlag::FromFloat(long double v) { return v != 0.0L; }
template <> uint8_t TParamFlag::FromBool(bool v) { return v; }
template <> uint8_t TParamFlag::FromStr(const std::string& v) { return TextToBool(v); }

template <> int32_t TParamStr::ToInt(const std::string& e) { return TextToInt(e); }
template <> long double TParamStr::ToFloat(const std::string& e) { return TextToFloat(e); }
template <> bool TParamStr::ToBool(const std::string& e) { return TextToBool(e); }
template <> std::string TParamStr::ToStr(const std::string& e) { return e; }
template <> std::string TParamStr::FromInt(int32_t v) { return FormatInt(v); }
template <> std::string TParamStr::FromFloat(long double v) { return FormatFloat(v); }
template <> std::string TParamStr::FromBool(bool v) { return BoolToText(v); }
// Only text that enters as a string is checked against kMaxStringBytes here.
template <> std::string TParamStr::FromStr(const std::string& v) {
  CheckStringSize(v.size());
  return v;
}

template <> void TParamInt::WriteElem(BinaryWriter& w, const int32_t& e) { w.I32(e); }
template <> int32_t TParamInt::ReadElem(BinaryReader& r) { return r.I32("integer element"); }
// Reals use BinaryWriter's Extended form; LoadFromStream's minimum of 10 bytes per real element is
// tied to that form.
template <> void TParamFloat::WriteElem(BinaryWriter& w, const long double& e) { w.Extended(e); }
template <> long double TParamFloat::ReadElem(BinaryReader& r) { return r.Extended("real element"); }
// Flags are saved as 1 or 0, and reading turns any nonzero byte into 1.
template <> void TParamFlag::WriteElem(BinaryWriter& w, const uint8_t& e) { w.U8(e ? 1 : 0); }
template <> uint8_t TParamFlag::ReadElem(BinaryReader& r) { return r.U8("flag element") != 0; }
template <> void TParamStr::WriteElem(BinaryWriter& w, const std::string& e) { w.CountedString(e); }
template <> std::string TParamStr::ReadElem(BinaryReader& r) { return r.CountedString("string element"); }

// ---- TParamTyped ----------------------------------------------------------------------------

template <class E, uint8_t Code>
void TParamTyped<E, Code>::SetCount(int n) {
  // The count must be 1..kMaxParamElements. Growing keeps the existing elements and adds E{} (0,
  // 0.0, 0 or ""); shrinking drops the tail.
  if (n < 1 || n > kMaxParamElements) throw EVornError(Format1(params_text::kMsgBadDims, FormatInt(n)));
  elems_.resize(static_cast<size_t>(n), E{});
}

template <class E, uint8_t Code>
void TParamTyped<E, Code>::AssignRaw(const TCustomParam& other) {
  // The reference cast throws std::bad_cast when other is of another class.
  const auto& o = dynamic_cast<const TParamTyped&>(other);
  dims_ = o.dims_;
  elems_ = o.elems_;
}

template <class E, uint8_t Code>
void TParamTyped<E, Code>::CopyMem(const TCustomParam& other) {
  // References and forwarded system variables are followed first, so copying from a reference
  // copies its target. Elements are copied as stored with no conversion, and copying a value onto
  // itself does nothing.
  const auto* o = dynamic_cast<const TParamTyped*>(&Unwrapped(other));
  if (!o) throw EVornError(params_text::kMsgCopyMemType);
  if (o == this) return;
  dims_ = o->dims_;
  elems_ = o->elems_;
}

template <class E, uint8_t Code>
void TParamTyped<E, Code>::SaveToStream(BinaryWriter& w) const {
  SaveDims(w);
  w.I32(static_cast<int32_t>(elems_.size()));
  for (const E& e : elems_) WriteElem(w, e);
}

template <class E, uint8_t Code>
void TParamTyped<E, Code>::LoadFromStream(BinaryReader& r) {
  // LoadDims replaces dims_, so the old shape is kept here to put back when the count read does
  // not match.
  std::vector<int32_t> oldDims = dims_;
  LoadDims(r);
  // The count must equal the product of the shape: {2,3} expects 6 and a scalar expects 1.
  int64_t expected = dims_.empty() ? 1 : CheckedElementCount(dims_);
  // Smallest saved size of one element: 10 for a real, 4 for an integer, 1 for a flag and 4 for a
  // string.
  size_t minSize = Code == PT_FLOAT ? 10 : Code == PT_INT ? 4 : Code == PT_BOOL ? 1 : 4;
  int32_t n = r.Count("element count", minSize);
  if (n != expected) {
    dims_ = oldDims;
    r.Fail("element count", std::to_string(n) + " does not match the dimensions (" + std::to_string(expected) + ")");
  }
  // Elements are read into a local vector, so elems_ changes only after every element has been
  // read.
  std::vector<E> elems;
  elems.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) elems.push_back(ReadElem(r));
  elems_ = std::move(elems);
}

template <class E, uint8_t Code>
void TParamTyped<E, Code>::MakeScalar() {
  // Keeps the first element and drops the shape; a value that is already a one-element scalar is
  // left alone.
  if (dims_.empty() && elems_.size() == 1) return;
  dims_.clear();
  elems_.resize(1);
}

template <class E, uint8_t Code>
std::unique_ptr<TCustomParam> TParamTyped<E, Code>::Clone() const {
  // A direct copy of shape and elements with no conversion and no size checks.
  auto p = std::make_unique<TParamTyped>();
  p->dims_ = dims_;
  p->elems_ = elems_;
  return p;
}

// These explicit instantiations let other translation units use the four element types, whose
// member definitions exist only in this file.
template class TParamTyped<int32_t, PT_INT>;
template class TParamTyped<long double, PT_FLOAT>;
template class TParamTyped<uint8_t, PT_BOOL>;
template class TParamTyped<std::string, PT_STR>;

// ---- TParamVar ------------------------------------------------------------------------------

bool TParamVar::Bound() const { return handle_ && *handle_; }

// A null item clears the handle but still sets the element fields. A non-negative element binds
// that one element, and a negative one binds the whole variable with index 0. The handle is
// replaced only when it differs.
void TParamVar::Bind(TParamCollectionItem* item, int32_t element) {
  if (!item) handle_.reset();
  else if (handle_ != item->Handle()) handle_ = item->Handle();
  elementMode_ = element >= 0 ? 1 : 0;
  index_ = element >= 0 ? element : 0;
}

// After this, Target is null and the reference again covers a whole variable.
void TParamVar::Unbind() {
  handle_.reset();
  elementMode_ = 0;
  index_ = 0;
}

// Gives null when the reference is unbound or when the cell of the bound item no longer holds it.
TParamCollectionItem* TParamVar::Target() const { return handle_ ? *handle_ : nullptr; }

// Every value operation of a reference goes through here, so an unbound or dead reference raises
// kMsgNoVariable with refName_.
TCustomParam& TParamVar::Value() const {
  TParamCollectionItem* item = Target();
  if (!item) throw EVornError(Format1(params_text::kMsgNoVariable, refName_));
  return item->Value();
}

int TParamVar::GetCount() const { return Value().GetCount(); }
void TParamVar::SetCount(int n) { Value().SetCount(n); }
// Unlike Value, the type query does not raise; an unbound reference reports PT_NONE.
uint8_t TParamVar::GetType() const {
  TParamCollectionItem* item = Target();
  return item ? item->Value().GetType() : PT_NONE;
}
// In element mode, the scalar accessors read or write element index_ of the target; otherwise they
// use the target's own scalar accessors.
bool TParamVar::GetBool() const { return ElementMode() ? Value().GetBoolAt(index_) : Value().GetBool(); }
long double TParamVar::GetFloat() const { return ElementMode() ? Value().GetFloatAt(index_) : Value().GetFloat(); }
int32_t TParamVar::GetInt() const { return ElementMode() ? Value().GetIntAt(index_) : Value().GetInt(); }
std::string TParamVar::GetStr() const { return ElementMode() ? Value().GetStrAt(index_) : Value().GetStr(); }
void TParamVar::SetBool(bool v) { ElementMode() ? Value().SetBoolAt(index_, v) : Value().SetBool(v); }
void TParamVar::SetFloat(long double v) { ElementMode() ? Value().SetFloatAt(index_, v) : Value().SetFloat(v); }
void TParamVar::SetInt(int32_t v) { ElementMode() ? Value().SetIntAt(index_, v) : Value().SetInt(v); }
void TParamVar::SetStr(const std::string& v) { ElementMode() ? Value().SetStrAt(index_, v) : Value().SetStr(v); }
// The indexed accessors ignore index_ and pass i straight to the target.
int32_t TParamVar::GetIntAt(int i) const { return Value().GetIntAt(i); }
void TParamVar::SetIntAt(int i, int32_t v) { Value().SetIntAt(i, v); }
long double TParamVar::GetFloatAt(int i) const { return Value().GetFloatAt(i); }
void TParamVar::SetFloatAt(int i, long double v) { Value().SetFloatAt(i, v); }
bool TParamVar::GetBoolAt(int i) const { return Value().GetBoolAt(i); }
void TParamVar::SetBoolAt(int i, bool v) { Value().SetBoolAt(i, v); }
std::string TParamVar::GetStrAt(int i) const { return Value().GetStrAt(i); }
void TParamVar::SetStrAt(int i, const std::string& v) { Value().SetStrAt(i, v); }
int TParamVar::GetDimCount() const { return Value().GetDimCount(); }
int TParamVar::GetDim(int k) const { return Value().GetDim(k); }
void TParamVar::SetDims(const std::vector<int32_t>& sizes) { Value().SetDims(sizes); }
void TParamVar::FillInt(int32_t v) { Value().FillInt(v); }
void TParamVar::FillFloat(long double v) { Value().FillFloat(v); }
void TParamVar::FillBool(bool v) { Value().FillBool(v); }
void TParamVar::FillStr(const std::string& v) { Value().FillStr(v); }
// When other is itself a reference, its target is the source rather than the reference object.
void TParamVar::CopyMem(const TCustomParam& other) {
  const auto* ref = dynamic_cast<const TParamVar*>(&other);
  Value().CopyMem(ref ? ref->Value() : other);
}
int TParamVar::IndexOfStr(const std::string& text, bool exact, bool partial) const {
  return Value().IndexOfStr(text, exact, partial);
}

// Writes the shape, the reference name, the bound item's name (empty when unbound), the element
// mode and the index.
void TParamVar::SaveToStream(BinaryWriter& w) const {
  SaveDims(w);
  w.CountedString(refName_);
  TParamCollectionItem* item = Target();
  w.CountedString(item ? item->Name() : std::string());
  w.U8(elementMode_);
  w.I32(index_);
}

void TParamVar::LoadFromStream(BinaryReader& r) {
  LoadDims(r);
  refName_ = r.CountedString("reference name");
  // The bound name is read only to move past it; handle_ is cleared below.
  r.CountedString("bound name");  // a reference read back is unbound until the next bind
  elementMode_ = r.U8("reference flag");
  index_ = r.I32("element index");
  handle_.reset();
}

// The clone shares the same handle, so it follows the same item and sees it freed too.
std::unique_ptr<TCustomParam> TParamVar::Clone() const {
  auto p = std::make_unique<TParamVar>(refName_);
  p->dims_ = dims_;
  p->handle_ = handle_;
  p->elementMode_ = elementMode_;
  p->index_ = index_;
  return p;
}

// ---- TParamSystem ---------------------------------------------------------------------------

TCustomParam* TParamSystem::Fwd() const { return hook_ ? hook_->Forward(index_) : nullptr; }

// A forwarded value answers everything itself. Otherwise the hook answers, and without a hook the
// defaults are PT_NONE, count 1 and size 1 per dimension.
uint8_t TParamSystem::GetType() const {
  if (TCustomParam* f = Fwd()) return f->GetType();
  return hook_ ? hook_->Type(index_) : PT_NONE;
}

int TParamSystem::GetCount() const {
  if (TCustomParam* f = Fwd()) return f->GetCount();
  return hook_ ? hook_->Count(index_) : 1;
}

int TParamSystem::GetDimCount() const {
  if (TCustomParam* f = Fwd()) return f->GetDimCount();
  return hook_ ? hook_->DimCount(index_) : 1;
}

int TParamSystem::GetDim(int k) const {
  if (TCustomParam* f = Fwd()) return f->GetDim(k);
  return hook_ ? hook_->Dim(index_, k) : 1;
}

// Without a hook, reads give a default TSysValue, which the SysTo helpers turn into 0, 0.0, false
// or "" unless its default type names a value type.
TSysValue TParamSystem::Read(int element) const {
  if (!hook_) return TSysValue{};
  return hook_->Get(index_, element);
}

TSysValue TParamSystem::ReadScalar() const {
  if (!hook_) return TSysValue{};
  return hook_->Scalar(index_);
}

namespace {

// Converts a tagged system value the same way the element conversions do; any other type tag gives
// 0. A real can raise through FloatToInt.
int32_t SysToInt(const TSysValue& v) {
  switch (v.type) {
    case PT_INT: return v.i;
    case PT_FLOAT: return FloatToInt(v.f);
    case PT_BOOL: return v.b ? 1 : 0;
    case PT_STR: return TextToInt(v.s);
  }
  return 0;
}
long double SysToFloat(const TSysValue& v) {
  switch (v.type) {
    case PT_INT: return v.i;
    case PT_FLOAT: return v.f;
    case PT_BOOL: return v.b ? 1.0L : 0.0L;
    case PT_STR: return TextToFloat(v.s);
  }
  return 0.0L;
}
bool SysToBool(const TSysValue& v) {
  switch (v.type) {
    case PT_INT: return v.i != 0;
    case PT_FLOAT: return v.f != 0.0L;
    case PT_BOOL: return v.b;
    case PT_STR: return TextToBool(v.s);
  }
  return false;
}
std::string SysToStr(const TSysValue& v) {
  switch (v.type) {
    case PT_INT: return FormatInt(v.i);
    case PT_FLOAT: return FormatFloat(v.f);
    case PT_BOOL: return BoolToText(v.b);
    case PT_STR: return v.s;
  }
  return std::string();
}

}  // namespace

bool TParamSystem::GetBool() const {
  if (TCustomParam* f = Fwd()) return f->GetBool();
  return SysToBool(ReadScalar());
}
long double TParamSystem::GetFloat() const {
  if (TCustomParam* f = Fwd()) return f->GetFloat();
  return SysToFloat(ReadScalar());
}
int32_t TParamSystem::GetInt() const {
  if (TCustomParam* f = Fwd()) return f->GetInt();
  return SysToInt(ReadScalar());
}
std::string TParamSystem::GetStr() const {
  if (TCustomParam* f = Fwd()) return f->GetStr();
  return SysToStr(ReadScalar());
}

int32_t TParamSystem::GetIntAt(int i) const {
  // Element 0 of a forwarded value with at least one element is read through its scalar accessor
  // rather than GetIntAt(0). The three accessors below do the same.
  if (TCustomParam* f = Fwd()) return i == 0 && f->GetCount() >= 1 ? f->GetInt() : f->GetIntAt(i);
  return SysToInt(Read(i));
}
long double TParamSystem::GetFloatAt(int i) const {
  if (TCustomParam* f = Fwd()) return i == 0 && f->GetCount() >= 1 ? f->GetFloat() : f->GetFloatAt(i);
  return SysToFloat(Read(i));
}
bool TParamSystem::GetBoolAt(int i) const {
  if (TCustomParam* f = Fwd()) return i == 0 && f->GetCount() >= 1 ? f->GetBool() : f->GetBoolAt(i);
  return SysToBool(Read(i));
}
std::string TParamSystem::GetStrAt(int i) const {
  if (TCustomParam* f = Fwd()) return i == 0 && f->GetCount() >= 1 ? f->GetStr() : f->GetStrAt(i);
  return SysToStr(Read(i));
}

// Converts the incoming value to the hook's own type for this variable and then calls Set once. An
// unknown native type writes nothing.
void TParamSystem::Write(const TSysValue& v) {
  if (!hook_) return;
  TSysValue native;
  native.type = hook_->Type(index_);
  switch (native.type) {
    case PT_INT:
      if (v.type == PT_STR) {
        // An unparsable text leaves an integer system variable unchanged.
        if (!TryParseInt(v.s, native.i)) return;
      } else {
        native.i = SysToInt(v);
      }
      break;
    case PT_FLOAT:
      // As for integers, text that does not parse leaves the variable unchanged, whereas
      // TextToFloat would give 0.
      if (v.type == PT_STR) {
        if (!TryParseFloat(v.s, native.f)) return;
      } else {
        native.f = SysToFloat(v);
      }
      break;
    case PT_BOOL: native.b = SysToBool(v); break;
    case PT_STR:
      native.s = SysToStr(v);
      // The size check comes after the conversion, so an oversized string raises before the hook
      // is called.
      CheckStringSize(native.s.size());
      break;
    default: return;
  }
  hook_->Set(index_, native);
}

void TParamSystem::SetBool(bool v) {
  if (TCustomParam* f = Fwd()) return f->SetBool(v);
  TSysValue s; s.type = PT_BOOL; s.b = v; Write(s);
}
void TParamSystem::SetFloat(long double v) {
  if (TCustomParam* f = Fwd()) return f->SetFloat(v);
  TSysValue s; s.type = PT_FLOAT; s.f = v; Write(s);
}
void TParamSystem::SetInt(int32_t v) {
  if (TCustomParam* f = Fwd()) return f->SetInt(v);
  TSysValue s; s.type = PT_INT; s.i = v; Write(s);
}
void TParamSystem::SetStr(const std::string& v) {
  if (TCustomParam* f = Fwd()) return f->SetStr(v);
  TSysValue s; s.type = PT_STR; s.s = v; Write(s);
}
// Without forwarding, only element 0 can be written, through the scalar setter; other indices are
// ignored. The three setters below work the same way.
void TParamSystem::SetIntAt(int i, int32_t v) {
  if (TCustomParam* f = Fwd()) return f->SetIntAt(i, v);
  if (i == 0) SetInt(v);
}
void TParamSystem::SetFloatAt(int i, long double v) {
  if (TCustomParam* f = Fwd()) return f->SetFloatAt(i, v);
  if (i == 0) SetFloat(v);
}
void TParamSystem::SetBoolAt(int i, bool v) {
  if (TCustomParam* f = Fwd()) return f->SetBoolAt(i, v);
  if (i == 0) SetBool(v);
}
void TParamSystem::SetStrAt(int i, const std::string& v) {
  if (TCustomParam* f = Fwd()) return f->SetStrAt(i, v);
  if (i == 0) SetStr(v);
}

// Without forwarding, shape and fill operations do nothing, because the hook offers no way to
// change a count or shape.
void TParamSystem::SetCount(int n) {
  if (TCustomParam* f = Fwd()) f->SetCount(n);
}
void TParamSystem::SetDims(const std::vector<int32_t>& sizes) {
  if (TCustomParam* f = Fwd()) f->SetDims(sizes);
}
void TParamSystem::FillInt(int32_t v) {
  if (TCustomParam* f = Fwd()) f->FillInt(v);
}
void TParamSystem::FillFloat(long double v) {
  if (TCustomParam* f = Fwd()) f->FillFloat(v);
}
void TParamSystem::FillBool(bool v) {
  if (TCustomParam* f = Fwd()) f->FillBool(v);
}
void TParamSystem::FillStr(const std::string& v) {
  if (TCustomParam* f = Fwd()) f->FillStr(v);
}
void TParamSystem::CopyMem(const TCustomParam& other) {
  if (TCustomParam* f = Fwd()) f->CopyMem(other);
}
void TParamSystem::MakeScalar() {
  if (TCustomParam* f = Fwd()) f->MakeScalar();
}

// Follows references in whole-variable mode and forwarded system variables for at most 8 steps and
// returns the last value reached. An unbound reference in the chain raises through Value.
const TCustomParam& Unwrapped(const TCustomParam& v) {
  const TCustomParam* p = &v;
  // Bounded: a chain longer than a few links is a loop, which the forwarding rules prevent.
  for (int depth = 0; depth < 8; ++depth) {
    // An element-mode reference stands for one element, not a value, so the walk stops at it.
    if (const auto* ref = dynamic_cast<const TParamVar*>(p); ref && !ref->ElementMode()) {
      p = &ref->Value();
    } else if (const auto* sys = dynamic_cast<const TParamSystem*>(p); sys && sys->Forwarded()) {
      p = sys->Forwarded();
    } else {
      break;
    }
  }
  return *p;
}

// A system variable with type PT_NONE writes the base form, the shape with a count of 0. Any other
// type writes a snapshot in its current type and shape, built through CopyFrom.
void TParamSystem::SaveToStream(BinaryWriter& w) const {
  // A system variable stores nothing of its own; its saved form is a snapshot of its value.
  uint8_t type = GetType();
  if (type == PT_NONE) {
    TCustomParam::SaveToStream(w);
    return;
  }
  auto snap = CreateParam(type);
  snap->CopyFrom(*this);
  snap->SaveToStream(w);
}

// No type byte is read here, so the bytes are read as the variable's current type. The result is
// then written back through CopyFrom, whose setters reach the hook or the forwarded value.
void TParamSystem::LoadFromStream(BinaryReader& r) {
  uint8_t type = GetType();
  auto tmp = CreateParam(type == PT_NONE ? PT_STR : type);
  if (type == PT_NONE) {
    // A PT_NONE variable reads the base form only to move the reader past it, matching what
    // SaveToStream writes for that type.
    TCustomParam dummy;
    dummy.LoadFromStream(r);
    return;
  }
  tmp->LoadFromStream(r);
  CopyFrom(*tmp);
}

// The clone is a plain value holding a snapshot of the current value. A PT_NONE variable clones to
// an unbound TParamVar.
std::unique_ptr<TCustomParam> TParamSystem::Clone() const {
  uint8_t type = GetType();
  auto p = CreateParam(type);
  if (type != PT_NONE) p->CopyFrom(*this);
  return p;
}

}  // namespace vorn
