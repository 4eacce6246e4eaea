// Compares date-time fields one by one, so that a failure names the field.
#pragma once

#include <gtest/gtest.h>

#include "runtime/datetime.h"

inline void ExpectSameParts(const runtime::DateTimeParts& got, const runtime::DateTimeParts& expected) {
  EXPECT_EQ(got.year, expected.year);
  EXPECT_EQ(got.month, expected.month);
  EXPECT_EQ(got.day, expected.day);
  EXPECT_EQ(got.hour, expected.hour);
  EXPECT_EQ(got.minute, expected.minute);
  EXPECT_EQ(got.second, expected.second);
  EXPECT_EQ(got.millisecond, expected.millisecond);
}
