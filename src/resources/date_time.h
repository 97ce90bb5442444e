// The date-time encoding scripts use: a real counting whole days since 30 December 1899 plus
// the elapsed fraction of the day. Before that day the whole part counts back while the
// fraction still runs forward from midnight (-1.25 is 29 December 1899, 06:00). Calendar
// arithmetic is proleptic Gregorian for the years 1..9999.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

// Days between 0001-01-01 and 1899-12-30, and the last day of 9999 after 1899-12-30.
inline constexpr int64_t kFirstDateDay = -693593;
inline constexpr int64_t kLastDateDay = 2958465;
inline constexpr int64_t kMsPerDay = 86400000;

struct DateParts {
  int32_t year = 1899, month = 12, day = 30;  // month 1..12
  int32_t hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Day number (days since 1899-12-30) of a valid date; false outside 1..9999 or a day the month
// lacks.
bool TryEncodeDate(int32_t year, int32_t month, int32_t day, int64_t& dayNumber);
// Fraction of the day: hour < 24, minute < 60, second < 60, millisecond < 1000, none negative.
bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond, long double& fraction);
// The calendar date of a day number (which must lie in kFirstDateDay..kLastDateDay).
void DayToDate(int64_t dayNumber, int32_t& year, int32_t& month, int32_t& day);

// Splits a date-time value into its parts. The day is the whole part (toward zero), the time
// the fraction's magnitude rounded to the millisecond; a time that rounds up to 24:00 is
// midnight of the next calendar day. False for a value that is not finite or lies outside
// the years 1..9999.
bool TryDecodeDateTime(long double value, DateParts& parts);

// Day of the week of a value's calendar day: 1 Sunday .. 7 Saturday (30 December 1899 was a
// Saturday). Counted with floor division, so days before 1899 are right too.
int32_t DayOfWeek(int64_t dayNumber);
// The calendar day number of a date-time value (after the rounding of TryDecodeDateTime);
// false when that fails.
bool TryDayNumber(long double value, int64_t& dayNumber);

// Milliseconds since 1899-12-30 00:00 of a date and time (which must be valid) and back to a
// date-time value. Wall clocks count in these units, so stepping them never drifts.
int64_t DateTimeToMs(const DateParts& parts);
long double MsToDateTime(int64_t ms);

// "YYYY-MM-DDTHH:MM:SS" (the separator 'T' or a space); false for anything else or an invalid
// date or time.
bool ParseIsoDateTime(std::string_view text, DateParts& parts);

}  // namespace vorn
