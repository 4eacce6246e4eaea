#include "stamp/stamp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const collector::Destination& d) {
  return std::to_string(d.address[0]) + "." + std::to_string(d.address[1]) + "." +
         std::to_string(d.address[2]) + "." + std::to_string(d.address[3]) + ":" + std::to_string(d.port);
}

// The build's rule for the address: four numbers of one to three digits,
// each at most 255; then a port from 1 to 65535, or 514.
TEST(ParseDestination, TakesTheBuildsAddressRuleAndAPort) {
  const struct {
    const char* text;
    const char* expected;  // null: refused
  } cases[] = {
      {"127.3.2.1:40961", "127.3.2.1:40961"},
      {"10.1.2.3", "10.1.2.3:514"},
      {"0.0.0.0:1", "0.0.0.0:1"},
      {"255.255.255.255:65535", "255.255.255.255:65535"},
      {"010.0.0.1", "10.0.0.1:514"},  // decimal, as the build reads it
      {"0010.0.0.1", nullptr},
      {"4294967423.0.0.1", nullptr},
      {"256.1.1.1", nullptr},
      {"1.2.3", nullptr},
      {"1.2.3.4.5", nullptr},
      {"1..2.3", nullptr},
      {" 1.2.3.4", nullptr},
      {"-1.2.3.4", nullptr},
      {"localhost", nullptr},
      {"", nullptr},
      {"1.2.3.4:0", nullptr},
      {"1.2.3.4:65536", nullptr},
      {"1.2.3.4:", nullptr},
      {"1.2.3.4:+5", nullptr},
      {"1.2.3.4:5:6", nullptr},
      {"1.2.3.4:0000514", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.expected != nullptr) {
      EXPECT_EQ(Text(stamp::ParseDestination(c.text)), c.expected);
    } else {
      EXPECT_THROW(stamp::ParseDestination(c.text), stamp::StampError);
    }
  }
}

// The record's bytes are the same on every machine, whatever its byte
// order: the port high byte first. 40961 is 0xA001, two bytes that differ.
TEST(Record, HoldsThePortHighByteFirstOnEveryMachine) {
  const collector::Record record = collector::MakeRecord({{127, 3, 2, 1}, 40961});
  EXPECT_EQ(record[collector::kValuesAt + 4], 0xA0);
  EXPECT_EQ(record[collector::kValuesAt + 5], 0x01);
  EXPECT_TRUE(collector::ValuesIntact(record.data()));
  const collector::Destination read_back = collector::DestinationOf(record.data());
  EXPECT_EQ(Text(read_back), "127.3.2.1:40961");
}

}  // namespace
