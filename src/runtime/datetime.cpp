/*
 * Converts between calendar fields and date-time values counted in days from 30 December 1899,
 * either as a double or as whole milliseconds. Split checks the fields and turns them into a day
 * number plus milliseconds of the day, and each encoder joins the two. The double decoder rounds
 * to whole milliseconds and hands on to the millisecond decoder. Before day zero the time of day
 * is stored with the sign of the date, so the encoders subtract it there.
 */
#include "runtime/datetime.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "runtime/errors.h"

namespace runtime {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;
// 30 December 1899 lies this many days before 1 January 1970.
constexpr std::int64_t kUnixEpochDay = 25569;
// 1 January 0001 and 31 December 9999 as day numbers.
constexpr std::int64_t kFirstDay = -693593;
constexpr std::int64_t kLastDay = 2958465;

// Days from 1 January 1970 in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at the end of a year; 1 January 1970 goes
  // in as year 1969, day 306, and yields 719468 - 719468 = 0.
  y -= m <= 2;
  // Rounds down, not towards zero, so that negative years fall in the right 400-year era of 146097
  // days.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

namespace {

// The date's day number and the time of day's milliseconds.
struct DayAndTime {
  std::int64_t date;
  std::int64_t ms_of_day;
};

DayAndTime Split(const DateTimeParts& p) {
  // The month is tested before DaysInMonth is reached, so its table is only ever indexed with
  // months 1 to 12.
  const bool valid = p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
                     p.day <= DaysInMonth(p.year, p.month) && p.hour >= 0 && p.hour < 24 && p.minute >= 0 &&
                     p.minute < 60 && p.second >= 0 && p.second < 60 && p.millisecond >= 0 &&
                     p.millisecond < 1000;
  if (!valid) Raise<EConvertError>("Invalid argument to date encode");
  // Adding kUnixEpochDay moves the count to start at 30 December 1899, so 1 January 1970 becomes
  // day 25569.
  return {DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) + kUnixEpochDay,
          ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond};
}

}  // namespace

TDateTime EncodeDateTime(const DateTimeParts& p) {
  const DayAndTime value = Split(p);
  // For example, 29 December 1899 12:00 is date -1 with fraction 0.5, and the result is -1.5.
  const double time = static_cast<double>(value.ms_of_day) / kMillisecondsPerDay;
  // Before the epoch the fraction still counts forward from midnight.
  return value.date >= 0 ? static_cast<double>(value.date) + time : static_cast<double>(value.date) - time;
}

std::int64_t EncodeDateTimeMilliseconds(const DateTimeParts& p) {
  const DayAndTime value = Split(p);
  // The same case in milliseconds gives -86400000 - 43200000 = -129600000.
  return value.date * kMillisecondsPerDay + (value.date >= 0 ? value.ms_of_day : -value.ms_of_day);
}

DateTimeParts DecodeDateTime(TDateTime value) {
  const double scaled = value * static_cast<double>(kMillisecondsPerDay);
  // Checked before rounding, so that the rounded value always fits.
  const double limit = static_cast<double>(kLastDay + 1) * kMillisecondsPerDay;
  // A value just under 2958466 days can still round up to that day, and the millisecond decoder
  // then rejects it.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= limit) {
    Raise<EConvertError>("Invalid date-time value");
  }
  // Half away from zero, as llround would, without needing the maths library.
  return DecodeDateTimeMilliseconds(static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5));
}

DateTimeParts DecodeDateTimeMilliseconds(std::int64_t milliseconds) {
  // For -129600000 this gives date -1, and the absolute remainder 43200000 reads as 12:00. A value
  // of -43200000 gives date 0 at 12:00, the same as +43200000.
  const std::int64_t date = milliseconds / kMillisecondsPerDay;  // truncates towards zero
  if (date < kFirstDay || date > kLastDay) Raise<EConvertError>("Invalid date-time value");
  std::int64_t ms_of_day = std::llabs(milliseconds) % kMillisecondsPerDay;

  DateTimeParts parts;
  CivilFromDays(date - kUnixEpochDay, parts.year, parts.month, parts.day);
  parts.millisecond = static_cast<int>(ms_of_day % 1000);
  ms_of_day /= 1000;
  parts.second = static_cast<int>(ms_of_day % 60);
  ms_of_day /= 60;
  parts.minute = static_cast<int>(ms_of_day % 60);
  parts.hour = static_cast<int>(ms_of_day / 60);
  return parts;
}

}  // namespace runtime
