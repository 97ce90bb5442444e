// Argument access and whole-array helpers of the system functions.
#include "params/sysfunc_support.h"

#include "params/param_collection.h"
#include "resources/error.h"

namespace vorn::sysfunc {

// Every builder calls this with the size it would produce, before allocating; the message states
// both that size and the limit.
void CheckTextSize(uint64_t bytes) {
  if (bytes > kMaxTextBytes) {
    throw EVornError("a string of " + std::to_string(bytes) + " bytes exceeds the limit of " +
                     std::to_string(kMaxTextBytes) + " bytes");
  }
}

TParamVar* VariableArg(const TFuncCall& c, size_t k) {
  if (!Has(c, k)) return nullptr;
  // A constant argument fails the cast and yields null, as does a reference whose Target is gone.
  auto* ref = dynamic_cast<TParamVar*>(c.Args[k]);
  return ref && ref->Target() ? ref : nullptr;
}

void WriteText(const TFuncCall& c, size_t k, const std::string& v) {
  if (TParamVar* ref = VariableArg(c, k)) ref->SetStr(v);
}

void WriteInt(const TFuncCall& c, size_t k, int32_t v) {
  if (TParamVar* ref = VariableArg(c, k)) ref->SetInt(v);
}

ArrayArg::ArrayArg(const TFuncCall& c, size_t k) {
  TCustomParam* arg = c.Args[k];
  // A reference to a vanished variable leaves value_ null, which operator bool reports.
  if (auto* ref = dynamic_cast<TParamVar*>(arg)) {
    if (ref->Target()) value_ = ref;
    return;
  }
  // Any other argument is copied, so the function may change the value without touching the
  // constant.
  scratch_ = Snapshot(*arg);
  value_ = scratch_.get();
}

std::vector<int32_t> DimsOf(const TCustomParam& v) {
  std::vector<int32_t> dims;
  const int n = v.GetDimCount();
  for (int k = 0; k < n; ++k) dims.push_back(v.GetDim(k));
  return dims;
}

std::unique_ptr<TCustomParam> Snapshot(const TCustomParam& v) {
  const uint8_t type = v.GetType();
  auto copy = CreateParam(type == PT_NONE ? PT_STR : type);
  const int n = v.GetCount();
  std::vector<int32_t> dims = DimsOf(v);
  int64_t product = 1;
  // Dimensions of 0 or below count as 1; e.g. dims {2,3} with a count of 6 keep their shape, while
  // a count of 5 makes the copy a flat array of 5.
  for (int32_t d : dims) product *= d > 0 ? d : 1;
  if (product != n) dims.assign(1, n);  // a value whose shape is only its count
  // With no elements, the copy stays a bare value of the chosen type, without dimensions.
  if (n < 1) return copy;
  if (dims.size() == 1 && n == 1 && v.GetDimCount() == 1 && v.GetDim(0) == 1) {
    copy->SetDims({1});
  } else {
    copy->SetDims(dims);
  }
  for (int i = 0; i < n; ++i) CopyElement(*copy, i, v, i);
  return copy;
}

void CopyElement(TCustomParam& dst, int di, const TCustomParam& src, int si) {
  switch (dst.GetType()) {
    case PT_INT: dst.SetIntAt(di, src.GetIntAt(si)); break;
    case PT_FLOAT: dst.SetFloatAt(di, src.GetFloatAt(si)); break;
    case PT_BOOL: dst.SetBoolAt(di, src.GetBoolAt(si)); break;
    // Strings and every other type are carried as text.
    default: dst.SetStrAt(di, src.GetStrAt(si)); break;
  }
}

void AssignLines(TCustomParam& v, const std::vector<std::string>& pieces) {
  if (pieces.empty()) {
    v.SetStr(std::string());
    return;
  }
  // More pieces than an array may hold raise the size error of SetDims.
  v.SetDims({pieces.size() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pieces.size())});
  for (size_t i = 0; i < pieces.size(); ++i) v.SetStrAt(static_cast<int>(i), pieces[i]);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  const size_t n = text.size();
  while (start < n) {
    size_t end = start;
    while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(start, end - start));
    // A CR followed by LF is one break: a CR LF LF b gives "a", "" and "b", while "a" followed by
    // LF gives only "a".
    if (end < n && text[end] == '\r') ++end;
    if (end < n && text[end] == '\n') ++end;
    start = end;
  }
  return lines;
}

}  // namespace vorn::sysfunc
