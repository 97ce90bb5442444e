// Calendar arithmetic of the date-time encoding (days since 1899-12-30 plus the fraction).
#include "resources/date_time.h"

#include <cmath>

namespace vorn {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counting each year from March puts the leap day at the year's end, so January and February
  // belong to the previous year; for 1970-01-01, y becomes 1969.
  y -= m <= 2 ? 1 : 0;
  // era rounds toward negative infinity, so years before 0 fall into the correct 400-year era of
  // 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // doy is the day of the year counted from 1 March. (153 * mp + 2) / 5 gives the days in the
  // months before month mp; January is mp 10, which gives 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. Tracing 1970-01-01: era 4, yoe
  // 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochShift = 25569;

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t y, int32_t m) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // C++ division truncates toward zero. Decrementing when there is a remainder and the signs
  // differ makes FloorDiv(-1, 7) equal -1 rather than 0.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

bool TryEncodeDate(int32_t year, int32_t month, int32_t day, int64_t& dayNumber) {
  // The month is checked before DaysInMonth is called in this chain, so kDays is only ever indexed
  // with 1..12.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  // Adding 25569 moves the origin from 1970-01-01 to 1899-12-30, so 1970-01-01 encodes as 25569
  // and 1899-12-30 as 0.
  dayNumber = DaysFromCivil(year, month, day) + kEpochShift;
  return true;
}

bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond, long double& fraction) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || millisecond < 0 ||
      millisecond >= 1000)
    return false;
  // For example, 06:00:00.000 is 21600000 ms, which is 0.25 of a day.
  const int64_t ms = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
  fraction = static_cast<long double>(ms) / static_cast<long double>(kMsPerDay);
  return true;
}

void DayToDate(int64_t dayNumber, int32_t& year, int32_t& month, int32_t& day) {
  // z counts days since 0000-03-01, reversing DaysFromCivil; day number 0 gives z = 693899.
  const int64_t z = dayNumber - kEpochShift + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Subtracting the leap days counted by doe / 1460, doe / 36524 and doe / 146096 turns the day of
  // the era into a year of the era from 0 to 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so mp 10 and 11 are January and February; the year gets +1 for
  // them below.
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  month = static_cast<int32_t>(m);
  day = static_cast<int32_t>(d);
}

namespace {

// Calendar day and milliseconds into the day of a value; false when out of range.
bool Split(long double value, int64_t& dayNumber, int64_t& ms) {
  if (!std::isfinite(value)) return false;
  // Values this far out are no date at all (and would not fit the truncation below).
  if (value < static_cast<long double>(kFirstDateDay - 1) || value > static_cast<long double>(kLastDateDay + 1))
    return false;
  const long double whole = std::trunc(value);
  dayNumber = static_cast<int64_t>(whole);
  // The fraction's magnitude is the time of day even for negative values: -1.25 gives whole -1 and
  // 21600000 ms (06:00).
  ms = static_cast<int64_t>(std::llround(std::fabs(value - whole) * static_cast<long double>(kMsPerDay)));
  // Rounding can reach a full day: 0.9999999999 rounds to 86400000 ms, which becomes 0 ms of day
  // 1.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++dayNumber;
  }
  // The range is checked after the carry, so a value that rounds past the last day fails.
  return dayNumber >= kFirstDateDay && dayNumber <= kLastDateDay;
}

}  // namespace

bool TryDecodeDateTime(long double value, DateParts& parts) {
  int64_t dayNumber = 0, ms = 0;
  if (!Split(value, dayNumber, ms)) return false;
  DayToDate(dayNumber, parts.year, parts.month, parts.day);
  // For example, 45296789 ms splits into 12:34:56.789.
  parts.millisecond = static_cast<int32_t>(ms % 1000);
  parts.second = static_cast<int32_t>(ms / 1000 % 60);
  parts.minute = static_cast<int32_t>(ms / 60000 % 60);
  parts.hour = static_cast<int32_t>(ms / 3600000);
  return true;
}

bool TryDayNumber(long double value, int64_t& dayNumber) {
  int64_t ms = 0;
  return Split(value, dayNumber, ms);
}

int32_t DayOfWeek(int64_t dayNumber) {
  // Adding 6 maps day 0 (a Saturday) to remainder 6 and result 7; day -1 gives 6, a Friday.
  return static_cast<int32_t>(dayNumber + 6 - FloorDiv(dayNumber + 6, 7) * 7) + 1;
}

int64_t DateTimeToMs(const DateParts& p) {
  int64_t day = 0;
  TryEncodeDate(p.year, p.month, p.day, day);
  return day * kMsPerDay + ((int64_t{p.hour} * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond;
}

long double MsToDateTime(int64_t ms) {
  // FloorDiv keeps the millisecond of the day in 0..kMsPerDay-1 even before the origin. For
  // example, ms -1 gives day -1 plus 86399999 ms, returned as about -1.99999999, which is
  // 23:59:59.999 on 29 December 1899.
  const int64_t day = FloorDiv(ms, kMsPerDay);
  const long double fraction =
      static_cast<long double>(ms - day * kMsPerDay) / static_cast<long double>(kMsPerDay);
  // Before 1899-12-30 the whole part counts back while the time of day still runs forward.
  return day >= 0 ? static_cast<long double>(day) + fraction : static_cast<long double>(day) - fraction;
}

bool ParseIsoDateTime(std::string_view text, DateParts& parts) {
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 19) return false;
  // Accepts exactly n decimal digits; a sign or a space fails.
  auto digits = [&](size_t at, size_t n, int32_t& out) {
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  DateParts p;
  if (!digits(0, 4, p.year) || text[4] != '-' || !digits(5, 2, p.month) || text[7] != '-' || !digits(8, 2, p.day) ||
      (text[10] != 'T' && text[10] != ' ') || !digits(11, 2, p.hour) || text[13] != ':' ||
      !digits(14, 2, p.minute) || text[16] != ':' || !digits(17, 2, p.second))
    return false;
  int64_t day = 0;
  long double fraction = 0;
  // Checking through the encoders rejects a 30 February or an hour of 24. Milliseconds are always
  // 0 here.
  if (!TryEncodeDate(p.year, p.month, p.day, day) || !TryEncodeTime(p.hour, p.minute, p.second, 0, fraction))
    return false;
  // parts is written only on success, so a failed parse leaves the caller's value unchanged.
  parts = p;
  return true;
}

}  // namespace vorn
