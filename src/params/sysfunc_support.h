// What the system-function families share: reading arguments by kind, telling a variable
// argument from a constant, writing results back only into variables, whole-array helpers and
// the size limit of the texts functions build.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "params/params.h"
#include "params/system_function_table.h"

namespace vorn::sysfunc {

// Upper bound of a text a function builds (digits, repeats, replacements, joins). A count
// asking for more fails the call as an evaluation error before anything is allocated.
inline constexpr uint64_t kMaxTextBytes = uint64_t{1} << 24;
void CheckTextSize(uint64_t bytes);

inline bool Has(const TFuncCall& c, size_t k) { return k < c.Args.size(); }
inline int32_t Int(const TFuncCall& c, size_t k) { return c.Args[k]->GetInt(); }
inline long double Real(const TFuncCall& c, size_t k) { return c.Args[k]->GetFloat(); }
inline bool Flag(const TFuncCall& c, size_t k) { return c.Args[k]->GetBool(); }
inline std::string Text(const TFuncCall& c, size_t k) { return c.Args[k]->GetStr(); }

// The reference an argument holds when it names a variable that still exists, else null (a
// constant, or a reference whose variable is gone).
TParamVar* VariableArg(const TFuncCall& c, size_t k);

// Writes into the variable an argument names; a constant argument takes nothing (the change
// would not be visible anywhere, and the constant belongs to the compiled expression).
void WriteText(const TFuncCall& c, size_t k, const std::string& v);
void WriteInt(const TFuncCall& c, size_t k, int32_t v);

// The value an array function works on: the named variable, or a scratch copy of a constant
// (which the function may change without effect). Null when the argument is a reference to a
// variable that no longer exists.
class ArrayArg {
 public:
  ArrayArg(const TFuncCall& c, size_t k);
  TCustomParam& operator*() const { return *value_; }
  TCustomParam* operator->() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  std::unique_ptr<TCustomParam> scratch_;
  TCustomParam* value_ = nullptr;
};

// Sizes of every dimension (one entry for a scalar).
std::vector<int32_t> DimsOf(const TCustomParam& v);
// A stand-alone plain copy of a value's shape and elements (a string array for a value of no
// type), so that a function given the same array twice reads what it was before it changed.
std::unique_ptr<TCustomParam> Snapshot(const TCustomParam& v);
// dst[di] := src[si] read as dst's type.
void CopyElement(TCustomParam& dst, int di, const TCustomParam& src, int si);
// Makes v a one-dimensional array of the texts converted to its type; no texts make it the
// scalar empty text.
void AssignLines(TCustomParam& v, const std::vector<std::string>& pieces);
// Splits a text into lines: CR, LF or CR LF ends a line; a final line break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace vorn::sysfunc
