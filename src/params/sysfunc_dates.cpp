// The date and time functions over the date-time encoding of date_time.h. Invalid parts and
// values that are no date (beyond the years 1..9999) fail the call as a conversion error.
#include "params/sysfunc_support.h"
#include "params/system_functions.h"
#include "resources/date_time.h"
#include "resources/error.h"

namespace vorn {

namespace {

using namespace sysfunc;

// Splits a date-time value into its parts through TryDecodeDateTime; a value it rejects fails the
// call with the decode error instead of yielding parts.
DateParts Decode(long double value) {
  DateParts p;
  if (!TryDecodeDateTime(value, p)) throw EVornError("Invalid argument to date decode");
  return p;
}

// Weekday of the day number TryDayNumber derives from the value; GetWeekStr and GetWeekJStr index
// their tables with this result minus one, so it must lie in 1..7.
int32_t WeekDay(long double value) {
  int64_t day = 0;
  if (!TryDayNumber(value, day)) throw EVornError("Invalid argument to date decode");
  return DayOfWeek(day);
}

// Index 0 is Sunday, so a weekday of 1 names Sunday and 7 names Saturday.
const char* const kWeekNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// 日 月 火 水 木 金 土
const char* const kWeekJNames[7] = {"\x93\xfa", "\x8c\x8e", "\x89\xce", "\x90\x85", "\x96\xd8", "\x8b\xe0", "\x93\x79"};

// Builds a one-argument function: argument 0 is read as a real and decoded, and the part chosen by
// `part` is returned as an integer.
template <class F>
void DatePart(TSysFuncMan& man, const char* name, F part) {
  man.Register(name, [part](TFuncCall& c) { c.R.SetInt(part(Decode(Real(c, 0)))); });
}

}  // namespace

void RegisterDateFunctions(TSysFuncMan& man) {
  man.Register("EncodeDate", [](TFuncCall& c) {
    int64_t day = 0;
    if (!TryEncodeDate(Int(c, 0), Int(c, 1), Int(c, 2), day)) throw EVornError("Invalid argument to date encode");
    // The result is the whole day number as a real, with no time fraction.
    c.R.SetFloat(static_cast<long double>(day));
  });
  man.Register("EncodeTime", [](TFuncCall& c) {
    long double fraction = 0;
    // The fourth part is fixed at 0; the result is the fraction alone, with no day number.
    if (!TryEncodeTime(Int(c, 0), Int(c, 1), Int(c, 2), 0, fraction)) throw EVornError("Invalid argument to time encode");
    c.R.SetFloat(fraction);
  });
  man.Register("DecodeDate", [](TFuncCall& c) {
    const DateParts p = Decode(Real(c, 0));
    // Parts go only into arguments that name live variables; the call's own result stays
    // untouched.
    WriteInt(c, 1, p.year);
    WriteInt(c, 2, p.month);
    WriteInt(c, 3, p.day);
  });
  man.Register("DecodeTime", [](TFuncCall& c) {
    const DateParts p = Decode(Real(c, 0));
    WriteInt(c, 1, p.hour);
    WriteInt(c, 2, p.minute);
    WriteInt(c, 3, p.second);
  });
  DatePart(man, "GetYear", [](const DateParts& p) { return p.year; });
  DatePart(man, "GetMonth", [](const DateParts& p) { return p.month; });
  DatePart(man, "GetDay", [](const DateParts& p) { return p.day; });
  DatePart(man, "GetHour", [](const DateParts& p) { return p.hour; });
  DatePart(man, "GetMin", [](const DateParts& p) { return p.minute; });
  DatePart(man, "GetSec", [](const DateParts& p) { return p.second; });
  man.Register("GetWeek", [](TFuncCall& c) { c.R.SetInt(WeekDay(Real(c, 0))); });
  man.Register("GetWeekStr", [](TFuncCall& c) { c.R.SetStr(kWeekNames[WeekDay(Real(c, 0)) - 1]); });
  man.Register("GetWeekJStr", [](TFuncCall& c) { c.R.SetStr(kWeekJNames[WeekDay(Real(c, 0)) - 1]); });
}

}  // namespace vorn
