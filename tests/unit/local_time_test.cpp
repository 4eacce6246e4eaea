/*
 * Checks DateTimeFromClock, which turns a clock reading with nanoseconds into the runtime's
 * date-time value. Each result is read back with DecodeDateTime so its parts can be compared.
 */
#include "runtime/local_time.h"

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "support/date_time_parts.h"

namespace {

using runtime::ClockReading;
using runtime::DateTimeParts;

// Second 60 of a leap second is given as 59 with its fraction kept. Nanoseconds become
// milliseconds by cutting, not rounding: 999900000 ns gives 999 ms and 999999 ns gives 0. 29
// February 1900 does not exist, so it raises EConvertError.
TEST(DateTimeFromClock, ReadsLeapSecondsAndCutsMilliseconds) {
  const struct {
    const char* name;
    ClockReading reading;
    DateTimeParts expected;
  } cases[] = {
      {"plain", {2012, 6, 19, 14, 3, 5, 123000000}, {2012, 6, 19, 14, 3, 5, 123}},
      {"leap second", {2016, 12, 31, 23, 59, 60, 500000000}, {2016, 12, 31, 23, 59, 59, 500}},
      {"part of a millisecond cut", {2012, 6, 19, 14, 3, 5, 999900000}, {2012, 6, 19, 14, 3, 5, 999}},
      {"just below a millisecond", {2012, 6, 19, 14, 3, 5, 999999}, {2012, 6, 19, 14, 3, 5, 0}},
      {"first instant of a year", {2013, 1, 1, 0, 0, 0, 0}, {2013, 1, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DateTimeParts got = runtime::DecodeDateTime(runtime::DateTimeFromClock(c.reading));
    ExpectSameParts(got, c.expected);
  }
  // A reading outside the calendar is an error, not a date.
  EXPECT_THROW(runtime::DateTimeFromClock({1900, 2, 29, 0, 0, 0, 0}), runtime::EConvertError);
}

TEST(DateTimeFromClock, TheSystemClockGivesACalendarTime) {
  // The live reading changes every run, so only bounds are checked: a recent year, nanoseconds
  // from 0 to below one billion, and a conversion that does not throw.
  const runtime::ClockReading reading = runtime::SystemClock().Read();
  EXPECT_GE(reading.year, 2020);
  EXPECT_GE(reading.nanosecond, 0);
  EXPECT_LT(reading.nanosecond, 1000000000L);
  EXPECT_NO_THROW(runtime::DateTimeFromClock(reading));
}

}  // namespace
