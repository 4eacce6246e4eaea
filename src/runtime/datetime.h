// Date-time values: days since 30 December 1899, 00:00, as a double. The
// integral part is the date, the fraction the time of day; below zero the
// time of day is read from the absolute value of the fraction.
#pragma once

#include <cstdint>

namespace runtime {

using TDateTime = double;

struct DateTimeParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Fields outside their calendar ranges, or a date outside years 1 to 9999,
// raise EConvertError.
TDateTime EncodeDateTime(const DateTimeParts& parts);

// Rounds to the nearest millisecond first, so 23:59:59.9996 becomes midnight
// of the next day. Non-finite values and dates outside years 1 to 9999
// raise EConvertError.
DateTimeParts DecodeDateTime(TDateTime value);

// The same values counted in whole milliseconds, exactly, without
// floating point: what EncodeDateTime gives times the milliseconds of a
// day, rounded, and back. They raise as those do.
std::int64_t EncodeDateTimeMilliseconds(const DateTimeParts& parts);
DateTimeParts DecodeDateTimeMilliseconds(std::int64_t milliseconds);

}  // namespace runtime
