// The array functions. They act on whole variables: an argument naming a variable is the
// variable itself (its shape and every element), a constant is a one-element value whose
// changes are not kept. Where a function reads one array while it changes another, it reads
// a snapshot, so the same array given twice behaves like two arrays of equal content.
#include <algorithm>

#include "params/param_collection.h"
#include "params/param_messages.h"
#include "params/sysfunc_support.h"
#include "params/system_functions.h"
#include "params/system_services.h"
#include "params/text_collation.h"
#include "resources/error.h"
#include "resources/sjis_string.h"

namespace vorn {

namespace {

using namespace sysfunc;

TParamVar& NamedVariable(const TFuncCall& c, size_t k, const char* message) {
  TParamVar* ref = VariableArg(c, k);
  if (!ref) throw EVornError(message);
  return *ref;
}

// Without a second argument this is the total element count. Otherwise k is turned into a
// dimension index counted from the other end, in 64 bits so any script integer fits. With 3
// dimensions, k = 0 reads GetDim(2) and k = 2 reads GetDim(0); k = 5 gives -3, which is out of
// range and yields 1.
int32_t ArraySize(const TFuncCall& c) {
  TParamVar& a = NamedVariable(c, 0, params_text::kMsgGetArraySizeNoVar);
  if (!Has(c, 1)) return a.GetCount();
  // k = 0 is the last (fastest-varying) dimension.
  const int64_t dim = int64_t{a.GetDimCount()} - 1 - Int(c, 1);
  return dim >= 0 && dim < a.GetDimCount() ? a.GetDim(static_cast<int>(dim)) : 1;
}

// The argument is read as the variable's own kind. Any other type code, including 0, goes to the
// text fill.
void Fill(TCustomParam& a, const TFuncCall& c) {
  switch (a.GetType()) {
    case PT_INT: a.FillInt(Int(c, 1)); break;
    case PT_FLOAT: a.FillFloat(Real(c, 1)); break;
    case PT_BOOL: a.FillBool(Flag(c, 1)); break;
    default: a.FillStr(Text(c, 1)); break;
  }
}

// The size the result would reach is checked before anything is appended, in 64 bits so the sum
// cannot wrap. The delimiter goes only between elements: "a", "b" with "," gives "a,b", and an
// empty array gives "".
std::string Join(const TCustomParam& a, const std::string& delimiter) {
  std::string out;
  const int n = a.GetCount();
  for (int i = 0; i < n; ++i) {
    std::string e = a.GetStrAt(i);
    CheckTextSize(uint64_t{out.size()} + e.size() + (i ? delimiter.size() : 0));
    if (i) out += delimiter;
    out += e;
  }
  return out;
}

// With no delimiter, or one that is exactly "\r\n", the text is split into lines. Otherwise
// CutToken consumes the by-value copy one piece at a time, so an empty text gives no pieces.
std::vector<std::string> Split(std::string text, const std::optional<std::string>& delimiters) {
  if (!delimiters || *delimiters == "\r\n") return SplitLines(text);
  std::vector<std::string> pieces;
  while (!text.empty()) pieces.push_back(CutToken(text, *delimiters));
  return pieces;
}

// Elements are copied out, sorted, and written back through the same indexes, so the shape and
// element type stay as they were. Descending order flips the comparison instead of reversing the
// result, so equal elements keep their original order in both directions.
void Sort(TCustomParam& a, bool descending, bool numeric) {
  const int n = a.GetCount();
  if (numeric) {
    std::vector<long double> v;
    for (int i = 0; i < n; ++i) v.push_back(a.GetFloatAt(i));
    std::stable_sort(v.begin(), v.end(), [descending](long double x, long double y) { return descending ? y < x : x < y; });
    for (int i = 0; i < n; ++i) a.SetFloatAt(i, v[static_cast<size_t>(i)]);
    return;
  }
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(a.GetStrAt(i));
  std::stable_sort(v.begin(), v.end(), [descending](const std::string& x, const std::string& y) {
    const int order = LocaleCompare(x, y, false);
    return descending ? order > 0 : order < 0;
  });
  for (int i = 0; i < n; ++i) a.SetStrAt(i, v[static_cast<size_t>(i)]);
}

bool OneDimension(const TCustomParam& v) { return v.GetDimCount() <= 1; }

// Either value having more than one dimension leaves a unchanged and returns its count. The
// snapshot is taken before SetDims, so AddArray(x, x) appends x's old content. For example, 3
// elements plus 2 gives size 5, elements 3 and 4 come from b, and the return is 5.
int32_t Append(TCustomParam& a, const TCustomParam& b) {
  const int n = a.GetCount();
  if (!OneDimension(a) || !OneDimension(b)) return n;
  const auto snap = Snapshot(b);
  const int m = b.GetCount() > 0 ? snap->GetCount() : 0;
  a.SetDims({static_cast<int32_t>(std::min<int64_t>(int64_t{n} + m, INT32_MAX))});
  for (int j = 0; j < m; ++j) CopyElement(a, n + j, *snap, j);
  return n + m;
}

int32_t InsertAt(TCustomParam& a, int32_t index, const TCustomParam& b) {
  const int n = a.GetCount();
  if (!OneDimension(a) || !OneDimension(b)) return n;
  const auto snap = Snapshot(b);
  const int m = b.GetCount() > 0 ? snap->GetCount() : 0;
  // The index is clamped to 0..n: with n = 3, an index of 7 appends and -2 inserts at the front.
  const int at = std::clamp(index, 0, n);
  a.SetDims({static_cast<int32_t>(std::min<int64_t>(int64_t{n} + m, INT32_MAX))});
  // Elements are shifted back to front so each one is copied before its slot is overwritten. With
  // n = 3, m = 2 and at = 1, element 2 moves to 4 and element 1 to 3, then slots 1 and 2 are
  // filled from the snapshot.
  for (int i = n - 1; i >= at; --i) CopyElement(a, i + m, a, i);
  for (int j = 0; j < m; ++j) CopyElement(a, at + j, *snap, j);
  return n + m;
}

int32_t DeleteRun(TCustomParam& a, int32_t index, int32_t count) {
  const int n = a.GetCount();
  if (!OneDimension(a) || n < 1) return n;
  // The index is clamped to 0..n-1 and the count to what remains: n = 5, index 3, count 10 gives
  // at = 3, cut = 2, and the result is 3.
  const int at = std::clamp(index, 0, n - 1);
  const int cut = std::clamp(count, 0, n - at);
  if (cut == 0) return n;
  // An array keeps at least one element: deleting them all is the size error, before any
  // element has moved.
  CheckedElementCount({n - cut});
  for (int i = at; i + cut < n; ++i) CopyElement(a, i, a, i + cut);
  a.SetDims({n - cut});
  return n - cut;
}

// The snapshot lets a and b be the same variable; a first takes b's shape, then every element is
// copied.
void CopyWhole(TCustomParam& a, const TCustomParam& b) {
  const auto snap = Snapshot(b);
  a.SetDims(DimsOf(*snap));
  const int n = snap->GetCount();
  for (int i = 0; i < n; ++i) CopyElement(a, i, *snap, i);
}

}  // namespace

void RegisterArrayFunctions(TSysFuncMan& man) {
  man.Register("GetArraySize", [](TFuncCall& c) { c.R.SetInt(ArraySize(c)); });
  man.Register("SetArray", [](TFuncCall& c) {
    TParamVar& a = NamedVariable(c, 0, params_text::kMsgSetArrayNoVar);
    std::vector<int32_t> sizes;
    // Every argument after the variable is one dimension size; SetDims rejects a size <= 0 or too
    // many elements.
    for (size_t k = 1; k < c.Args.size(); ++k) sizes.push_back(Int(c, k));
    a.SetDims(sizes);
  });
  man.Register("FillMem", [](TFuncCall& c) { Fill(NamedVariable(c, 0, params_text::kMsgFillMemNoVar), c); });
  man.Register("CopyMem", [](TFuncCall& c) {
    TParamVar& a = NamedVariable(c, 0, params_text::kMsgCopyMemNoVar);
    TParamVar& b = NamedVariable(c, 1, params_text::kMsgCopyMemNoVar);
    a.CopyMem(b);
  });
  man.Register("ArrayToString", [](TFuncCall& c) {
    ArrayArg a(c, 0);
    if (!a) return;
    c.R.SetStr(Join(*a, Has(c, 1) ? Text(c, 1) : std::string("\r\n")));
  });
  man.Register("StringToArray", [](TFuncCall& c) {
    std::vector<std::string> pieces = Split(Text(c, 0), Has(c, 2) ? std::optional(Text(c, 2)) : std::nullopt);
    ArrayArg a(c, 1);
    if (a) AssignLines(*a, pieces);
  });
  man.Register("IndexOfStr", [](TFuncCall& c) {
    ArrayArg a(c, 0);
    // Without arguments 2 and 3, the search is exact and not partial.
    const bool exact = Has(c, 2) ? Flag(c, 2) : true;
    const bool partial = Has(c, 3) && Flag(c, 3);
    c.R.SetInt(a ? a->IndexOfStr(Text(c, 1), exact, partial) : -1);
  });
  man.Register("SortStr", [](TFuncCall& c) {
    ArrayArg a(c, 0);
    if (a) Sort(*a, Has(c, 1) && Flag(c, 1), Has(c, 2) && Flag(c, 2));
  });
  man.Register("AddArray", [](TFuncCall& c) {
    ArrayArg a(c, 0), b(c, 1);
    // When either argument gives no array, c.R is left untouched.
    if (a && b) c.R.SetInt(Append(*a, *b));
  });
  man.Register("InsertArray", [](TFuncCall& c) {
    ArrayArg a(c, 0), b(c, 2);
    if (a && b) c.R.SetInt(InsertAt(*a, Int(c, 1), *b));
  });
  man.Register("DeleteArray", [](TFuncCall& c) {
    ArrayArg a(c, 0);
    if (a) c.R.SetInt(DeleteRun(*a, Int(c, 1), Int(c, 2)));
  });
  man.Register("CopyArray", [](TFuncCall& c) {
    ArrayArg a(c, 0), b(c, 1);
    if (!a || !b) return;
    CopyWhole(*a, *b);
    c.R.SetBool(true);
  });
  man.Register("LoadTextFile", [](TFuncCall& c) {
    std::string bytes;
    // A missing service, an unreadable file or a file with no lines returns without touching the
    // array or c.R.
    if (!c.Services || !c.Services->LoadGameFile(Text(c, 1), bytes)) return;
    const std::vector<std::string> lines = SplitLines(bytes);
    if (lines.empty()) return;
    ArrayArg a(c, 0);
    if (a) AssignLines(*a, lines);
    // c.R becomes true once the file has lines, even when argument 0 gave no array.
    c.R.SetBool(true);
  });
}

}  // namespace vorn
