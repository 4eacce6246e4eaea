/*
 * Checks runtime::QueryComputerName with a 254-byte buffer: the size it reports excludes the
 * terminator and matches LocalComputerName, and a buffer one byte too small fails and is left
 * untouched.
 */
#include "runtime/computer_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "syslogutil/syslogutil.h"

namespace {

TEST(ComputerName, ReportsTheLengthWithoutTheTerminator) {
  char buffer[254];
  std::uint32_t size = 253;
  ASSERT_TRUE(runtime::QueryComputerName(buffer, &size));
  EXPECT_EQ(std::string(buffer).size(), size);
  EXPECT_EQ(LocalComputerName(), std::string(buffer, size));
}

TEST(ComputerName, AsksForMoreRoomWithoutTouchingTooSmallABuffer) {
  char probe[254];
  std::uint32_t length = 253;
  ASSERT_TRUE(runtime::QueryComputerName(probe, &length));
  ASSERT_GT(length, 0u);

  char buffer[254];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  std::uint32_t size = length;  // no room for the terminator
  EXPECT_FALSE(runtime::QueryComputerName(buffer, &size));
  // The size asked for counts the terminator, so it is the name's length plus one.
  EXPECT_EQ(size, length + 1);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
}

}  // namespace
