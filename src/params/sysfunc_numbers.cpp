// The number functions: integer helpers with 32-bit wrap-around, and real functions on
// extended precision whose results must be finite (a NaN or infinity fails the call, as the
// platform's floating-point error did).
#include <algorithm>
#include <cmath>

#include "params/sysfunc_support.h"
#include "params/system_functions.h"
#include "params/system_services.h"
#include "resources/error.h"
#include "resources/numeric.h"

namespace vorn {

namespace {

using namespace sysfunc;

// Truncated toward zero, the low 32 bits of the 64-bit result; a value beyond 64 bits has no
// truncation and fails.
int32_t TruncLow32(long double v) {
  if (!(std::fabs(v) < 9223372036854775808.0L)) throw EVornError("Invalid floating point operation");
  return Wrap32(static_cast<int64_t>(std::trunc(v)));
}

void Real1(TSysFuncMan& man, const char* name, long double (*f)(long double)) {
  man.Register(name, [f](TFuncCall& c) { c.R.SetFloat(f(Real(c, 0))); });
}

}  // namespace

void RegisterNumberFunctions(TSysFuncMan& man) {
  // Random of 0 or less is 0: there is no value below it to draw.
  man.Register("Random", [](TFuncCall& c) {
    const int32_t n = Int(c, 0);
    c.R.SetInt(n > 0 && c.Services ? static_cast<int32_t>(c.Services->RandomBelow(static_cast<uint32_t>(n))) : 0);
  });
  man.Register("Int", [](TFuncCall& c) { c.R.SetInt(TruncLow32(Real(c, 0))); });
  man.Register("Float", [](TFuncCall& c) { c.R.SetFloat(Real(c, 0)); });
  Real1(man, "Sin", [](long double x) { return std::sin(x); });
  Real1(man, "Cos", [](long double x) { return std::cos(x); });
  Real1(man, "Tan", [](long double x) { return std::tan(x); });
  Real1(man, "ArcSin", [](long double x) { return std::asin(x); });
  Real1(man, "ArcCos", [](long double x) { return std::acos(x); });
  Real1(man, "ArcTan", [](long double x) { return std::atan(x); });
  Real1(man, "Fabs", [](long double x) { return std::fabs(x); });
  man.Register("ArcTan2", [](TFuncCall& c) { c.R.SetFloat(std::atan2(Real(c, 0), Real(c, 1))); });
  man.Register("Hypot", [](TFuncCall& c) { c.R.SetFloat(std::hypot(Real(c, 0), Real(c, 1))); });
  man.Register("Abs", [](TFuncCall& c) {
    const int32_t v = Int(c, 0);
    c.R.SetInt(v < 0 ? SubWrap(0, v) : v);
  });
  man.Register("Min", [](TFuncCall& c) { c.R.SetInt(std::min(Int(c, 0), Int(c, 1))); });
  man.Register("Max", [](TFuncCall& c) { c.R.SetInt(std::max(Int(c, 0), Int(c, 1))); });
  man.Register("Fmin", [](TFuncCall& c) { c.R.SetFloat(std::min(Real(c, 0), Real(c, 1))); });
  man.Register("Fmax", [](TFuncCall& c) { c.R.SetFloat(std::max(Real(c, 0), Real(c, 1))); });
}

}  // namespace vorn
