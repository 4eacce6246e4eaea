/*
 * Tests the date-time conversions, which count days from 30 December 1899 as 0. They check the
 * decoding of fixed values to their parts, the round trip through EncodeDateTime and
 * DecodeDateTime, and the whole-millisecond form against the double form. They also check refusal
 * with runtime::EConvertError outside years 1 to 9999 or for impossible fields, month lengths and
 * the leap-year rule. Parts are compared with ExpectSameParts.
 */
#include "runtime/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/errors.h"
#include "support/date_time_parts.h"

namespace {

using runtime::DateTimeParts;
using runtime::DecodeDateTime;
using runtime::EncodeDateTime;

struct DecodeCase {
  double value;
  DateTimeParts expected;
};

TEST(DateTime, DecodesDaysSinceTheEpochWithTheTimeOfDay) {
  // Worked rounding: 0.999 of a day is 86313600 ms, which is 23 h, 58 min, 33 s and 600 ms. A
  // value 0.4 ms short of day 1 rounds up to midnight, while 0.6 ms and 1.6 ms short round to 999
  // and 998 ms.
  const DecodeCase cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0, 0}},
      {1.0, {1899, 12, 31, 0, 0, 0, 0}},
      {0.5, {1899, 12, 30, 12, 0, 0, 0}},
      {0.75, {1899, 12, 30, 18, 0, 0, 0}},
      {2.0, {1900, 1, 1, 0, 0, 0, 0}},
      {61.0, {1900, 3, 1, 0, 0, 0, 0}},  // 1900 has no 29 February
      {25569.0, {1970, 1, 1, 0, 0, 0, 0}},
      {36950.0, {2001, 2, 28, 0, 0, 0, 0}},
      {36585.0, {2000, 2, 29, 0, 0, 0, 0}},
      {2958465.0, {9999, 12, 31, 0, 0, 0, 0}},
      {-693593.0, {1, 1, 1, 0, 0, 0, 0}},
      // Before the epoch the time of day is the fraction's absolute value.
      {-0.25, {1899, 12, 30, 6, 0, 0, 0}},
      {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
      // Rounded to the millisecond, carrying into the next day.
      {0.999, {1899, 12, 30, 23, 58, 33, 600}},
      {1.0 - 0.4 / 86400000, {1899, 12, 31, 0, 0, 0, 0}},
      {1.0 - 0.6 / 86400000, {1899, 12, 30, 23, 59, 59, 999}},
      {1.0 - 1.6 / 86400000, {1899, 12, 30, 23, 59, 59, 998}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.value);
    const DateTimeParts got = DecodeDateTime(c.value);
    ExpectSameParts(got, c.expected);
  }
}

TEST(DateTime, EncodeAndDecodeAgreeToTheMillisecond) {
  const DateTimeParts samples[] = {
      {2012, 6, 19, 14, 3, 5, 123}, {2012, 3, 5, 7, 8, 9, 7},        {1899, 12, 29, 6, 0, 0, 0},
      {1, 1, 1, 0, 0, 0, 1},        {9999, 12, 31, 23, 59, 59, 999}, {2024, 2, 29, 12, 30, 0, 500},
  };
  for (const DateTimeParts& p : samples) {
    SCOPED_TRACE(p.year);
    const DateTimeParts got = DecodeDateTime(EncodeDateTime(p));
    ExpectSameParts(got, p);
  }
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 31, 0, 0, 0, 0}), 1.0);
  // The day part and the fraction share the sign, so 29 December at 06:00 is day -1 less a
  // quarter, -1.25, not -0.75.
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
}

// Counted in whole milliseconds, the same values exactly, both ways, and
// before the epoch too, where the time of day counts forward.
TEST(DateTime, CountsTheSameValuesInWholeMilliseconds) {
  const DateTimeParts samples[] = {
      {2012, 6, 19, 14, 3, 5, 123},    {1899, 12, 30, 0, 0, 0, 0},      {1899, 12, 29, 6, 0, 0, 0},
      {1899, 12, 30, 23, 59, 59, 999}, {1, 1, 1, 0, 0, 0, 1},           {9999, 12, 31, 23, 59, 59, 999},
      {2024, 2, 29, 12, 30, 0, 500},   {2099, 12, 31, 23, 59, 59, 999},
  };
  for (const DateTimeParts& p : samples) {
    SCOPED_TRACE(p.year);
    const std::int64_t milliseconds = runtime::EncodeDateTimeMilliseconds(p);
    // The integer form must equal the double form times 86400000, rounded to the nearest
    // millisecond.
    EXPECT_EQ(milliseconds, std::llround(EncodeDateTime(p) * 86400000.0));
    ExpectSameParts(runtime::DecodeDateTimeMilliseconds(milliseconds), p);
  }
  // One day back is -86400000 and six more hours back is -21600000, matching -1.25 days.
  EXPECT_EQ(runtime::EncodeDateTimeMilliseconds({1899, 12, 29, 6, 0, 0, 0}), -86400000 - 21600000);
  EXPECT_THROW(runtime::EncodeDateTimeMilliseconds({2023, 2, 29, 0, 0, 0, 0}), runtime::EConvertError);
  // Day 2958466 is the first day after 31 December 9999, and day -693594 is the last day before 1
  // January of year 1.
  EXPECT_THROW(runtime::DecodeDateTimeMilliseconds(std::int64_t{2958466} * 86400000), runtime::EConvertError);
  EXPECT_THROW(runtime::DecodeDateTimeMilliseconds(std::int64_t{-693594} * 86400000), runtime::EConvertError);
}

TEST(DateTime, RefusesValuesOutsideTheCalendar) {
  // NaN, both infinities, the first whole days beyond either end and a far larger value must all
  // be refused.
  const double bad_values[] = {std::nan(""),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               2958466.0,
                               -693594.0,
                               1e300};
  for (double value : bad_values) {
    SCOPED_TRACE(value);
    EXPECT_THROW(DecodeDateTime(value), runtime::EConvertError);
  }
  EXPECT_THROW(EncodeDateTime({2023, 2, 29, 0, 0, 0, 0}), runtime::EConvertError);
  // Hour 24 is refused rather than carried into the next day, and year 0 lies before the range.
  EXPECT_THROW(EncodeDateTime({2023, 1, 1, 24, 0, 0, 0}), runtime::EConvertError);
  EXPECT_THROW(EncodeDateTime({0, 1, 1, 0, 0, 0, 0}), runtime::EConvertError);
}

TEST(DateTime, KnowsTheLengthOfEveryMonthAndTheLeapYearRule) {
  // Month lengths for 2001, a common year.
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) {
    SCOPED_TRACE(month);
    const int last = lengths[month - 1];
    EXPECT_EQ(DecodeDateTime(EncodeDateTime({2001, month, last, 0, 0, 0, 0})).day, last);
    EXPECT_THROW(EncodeDateTime({2001, month, last + 1, 0, 0, 0, 0}), runtime::EConvertError);
    // The day after the last is the first of the next month.
    const DateTimeParts next = DecodeDateTime(EncodeDateTime({2001, month, last, 0, 0, 0, 0}) + 1);
    EXPECT_EQ(next.day, 1);
    // The modulo wraps December to January: 12 % 12 + 1 is 1.
    EXPECT_EQ(next.month, month % 12 + 1);
  }
  // Every fourth year, but not every hundredth, unless every four hundredth.
  const struct {
    int year;
    bool leap;
  } years[] = {{2000, true}, {1900, false}, {2004, true}, {2100, false},
               {2400, true}, {2001, false}, {4, true}};
  for (const auto& y : years) {
    SCOPED_TRACE(y.year);
    if (y.leap) {
      EXPECT_EQ(DecodeDateTime(EncodeDateTime({y.year, 2, 29, 0, 0, 0, 0})).day, 29);
      // In a leap year the day after 28 February is the 29th; in a common year it falls in March.
      EXPECT_EQ(DecodeDateTime(EncodeDateTime({y.year, 2, 28, 0, 0, 0, 0}) + 1).day, 29);
    } else {
      EXPECT_THROW(EncodeDateTime({y.year, 2, 29, 0, 0, 0, 0}), runtime::EConvertError);
      EXPECT_EQ(DecodeDateTime(EncodeDateTime({y.year, 2, 28, 0, 0, 0, 0}) + 1).month, 3);
    }
  }
}

// The range is years 1 to 9999, to the last millisecond and not one more.
TEST(DateTime, EndsExactlyAtTheEndsOfTheRange) {
  const double first = EncodeDateTime({1, 1, 1, 0, 0, 0, 0});
  const double last = EncodeDateTime({9999, 12, 31, 23, 59, 59, 999});
  EXPECT_DOUBLE_EQ(first, -693593.0);
  // The last value is day 2958465 plus 86399999 of the day's 86400000 milliseconds.
  EXPECT_DOUBLE_EQ(last, 2958465.0 + 86399999.0 / 86400000);
  const DateTimeParts end = DecodeDateTime(last);
  EXPECT_EQ(end.year, 9999);
  EXPECT_EQ(end.millisecond, 999);
  EXPECT_EQ(DecodeDateTime(first).year, 1);
  // The day part is -693593, the first day, and the absolute fraction 0.5 gives 12:00.
  EXPECT_EQ(DecodeDateTime(-693593.5).hour, 12);  // a time of day on the first day
  // Half a millisecond later rounds into year 10000; a day earlier is year 0.
  EXPECT_THROW(DecodeDateTime(2958466.0 - 0.4 / 86400000), runtime::EConvertError);
  EXPECT_THROW(DecodeDateTime(-693594.0), runtime::EConvertError);
  // Year 10000 and day 0 fall outside the range in the same way as their decoded counterparts.
  EXPECT_THROW(EncodeDateTime({10000, 1, 1, 0, 0, 0, 0}), runtime::EConvertError);
  EXPECT_THROW(EncodeDateTime({1, 1, 0, 0, 0, 0, 0}), runtime::EConvertError);
  // Each field refuses the first value past its range.
  const DateTimeParts past[] = {
      {2012, 13, 1, 0, 0, 0, 0}, {2012, 0, 1, 0, 0, 0, 0},    {2012, 1, 1, 0, 60, 0, 0},
      {2012, 1, 1, 0, 0, 60, 0}, {2012, 1, 1, 0, 0, 0, 1000}, {2012, 1, 1, -1, 0, 0, 0},
      {2012, 1, 1, 0, -1, 0, 0}, {2012, 1, 1, 0, 0, -1, 0},   {2012, 1, 1, 0, 0, 0, -1}};
  for (const DateTimeParts& p : past) EXPECT_THROW(EncodeDateTime(p), runtime::EConvertError);
}

}  // namespace
