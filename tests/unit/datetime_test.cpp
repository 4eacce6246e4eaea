#include "runtime/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/errors.h"

namespace {

using runtime::DateTimeParts;
using runtime::DecodeDateTime;
using runtime::EncodeDateTime;

struct DecodeCase {
  double value;
  DateTimeParts expected;
};

TEST(DateTime, DecodesDaysSinceTheEpochWithTheTimeOfDay) {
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
    EXPECT_EQ(got.year, c.expected.year);
    EXPECT_EQ(got.month, c.expected.month);
    EXPECT_EQ(got.day, c.expected.day);
    EXPECT_EQ(got.hour, c.expected.hour);
    EXPECT_EQ(got.minute, c.expected.minute);
    EXPECT_EQ(got.second, c.expected.second);
    EXPECT_EQ(got.millisecond, c.expected.millisecond);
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
    EXPECT_EQ(got.year, p.year);
    EXPECT_EQ(got.month, p.month);
    EXPECT_EQ(got.day, p.day);
    EXPECT_EQ(got.hour, p.hour);
    EXPECT_EQ(got.minute, p.minute);
    EXPECT_EQ(got.second, p.second);
    EXPECT_EQ(got.millisecond, p.millisecond);
  }
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 31, 0, 0, 0, 0}), 1.0);
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
}

TEST(DateTime, RefusesValuesOutsideTheCalendar) {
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
  EXPECT_THROW(EncodeDateTime({2023, 1, 1, 24, 0, 0, 0}), runtime::EConvertError);
  EXPECT_THROW(EncodeDateTime({0, 1, 1, 0, 0, 0, 0}), runtime::EConvertError);
}

}  // namespace
