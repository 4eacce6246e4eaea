#include "stamp/stamp.h"

#include <gtest/gtest.h>

#include <string>

#include "collector/record.h"

namespace {

std::string Text(const stamp::Destination& d) { return stamp::DestinationText(d); }

std::string Repeated(char c, std::size_t n) { return std::string(n, c); }

// A dotted quad by the build's rule (four numbers of one to three digits,
// each at most 255), written back without leading zeros; a host name as
// given; then a port from 1 to 65535, or 514. The reason of a refusal is
// part of what is checked.
TEST(ParseDestination, TakesADottedQuadOrAHostNameAndAPort) {
  const std::string label63 = Repeated('a', 63);
  // 253 characters: three labels of 63 and one of 61, dots between.
  const std::string name253 = label63 + "." + label63 + "." + label63 + "." + Repeated('b', 61);
  ASSERT_EQ(name253.size(), 253u);
  const struct {
    std::string text;
    std::string expected;  // the destination, or the refusal's reason
  } cases[] = {
      {"127.3.2.1:40961", "127.3.2.1:40961"},
      {"10.1.2.3", "10.1.2.3:514"},
      {"0.0.0.0:1", "0.0.0.0:1"},
      {"255.255.255.255:65535", "255.255.255.255:65535"},
      {"010.0.0.1", "10.0.0.1:514"},  // decimal, as the build reads it
      {"localhost", "localhost:514"},
      {"LOCALHOST:1514", "LOCALHOST:1514"},
      {"a.test:1", "a.test:1"},
      {"a.test:65535", "a.test:65535"},
      {"Collector-2.Example.test:40961", "Collector-2.Example.test:40961"},
      {"collector.example.test.", "collector.example.test.:514"},
      {"a", "a:514"},
      {"1a.2", "1a.2:514"},
      {name253, name253 + ":514"},
      {name253 + ".", name253 + ".:514"},
      {label63 + ".test", label63 + ".test:514"},
      {"0010.0.0.1", "'0010.0.0.1' is not an IPv4 address in dotted-quad form such as 192.0.2.10"},
      {"4294967423.0.0.1",
       "'4294967423.0.0.1' is not an IPv4 address in dotted-quad form such as 192.0.2.10"},
      {"256.1.1.1", "'256.1.1.1' is not an IPv4 address in dotted-quad form such as 192.0.2.10"},
      {"1.2.3", "'1.2.3' is not an IPv4 address in dotted-quad form such as 192.0.2.10"},
      {"1.2.3.4.5", "'1.2.3.4.5' is not an IPv4 address in dotted-quad form such as 192.0.2.10"},
      {"1..2.3", "'1..2.3' is not an IPv4 address in dotted-quad form such as 192.0.2.10"},
      {name253 + "b", "'" + name253 + "b' is not a host name: it is longer than 253 characters"},
      {label63 + "a.test",
       "'" + label63 + "a.test' is not a host name: a label is longer than 63 characters"},
      {"a..b", "'a..b' is not a host name: it has an empty label"},
      {".a", "'.a' is not a host name: it has an empty label"},
      {"a.b..", "'a.b..' is not a host name: it has an empty label"},
      {".", "'.' is not a host name: it has an empty label"},
      {"-a.b", "'-a.b' is not a host name: a label begins or ends with a hyphen"},
      {"a-.b", "'a-.b' is not a host name: a label begins or ends with a hyphen"},
      {" 1.2.3.4",
       "' 1.2.3.4' is not a host name: it holds ' ', which is no letter, digit, hyphen or full stop"},
      {"-1.2.3.4", "'-1.2.3.4' is not a host name: a label begins or ends with a hyphen"},
      {"a_b.test",
       "'a_b.test' is not a host name: it holds '_', which is no letter, digit, hyphen or full stop"},
      {std::string("a\x1b[2Jb", 6),
       "'a\\x1b[2Jb' is not a host name: it holds '\\x1b', which is no letter, digit, hyphen or full stop"},
      {std::string("a\0b", 3),
       "'a\\x00b' is not a host name: it holds '\\x00', which is no letter, digit, hyphen or "
       "full stop"},
      {"::1", "'::1' is an IPv6 address: the program sends over IPv4 only"},
      {"fe80::1:514", "'fe80::1:514' is an IPv6 address: the program sends over IPv4 only"},
      {"[::1]", "'[::1]' is an IPv6 address: the program sends over IPv4 only"},
      {"[::1]:514", "'[::1]:514' is an IPv6 address: the program sends over IPv4 only"},
      {"", "no collector given: name an IPv4 address such as 192.0.2.10 or a host name"},
      {":514", "no collector given: name an IPv4 address such as 192.0.2.10 or a host name"},
      {"1.2.3.4:0", "the port '0' is not a number from 1 to 65535"},
      {"collector.test:0", "the port '0' is not a number from 1 to 65535"},
      {"1.2.3.4:65536", "the port '65536' is not a number from 1 to 65535"},
      {"1.2.3.4:", "the port '' is not a number from 1 to 65535"},
      {"1.2.3.4:+5", "the port '+5' is not a number from 1 to 65535"},
      {"1.2.3.4:0000514", "the port '0000514' is not a number from 1 to 65535"},
      {"host:5:6",
       "'host:5:6' is not a host name: it holds ':', which is no letter, digit, hyphen or full stop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      EXPECT_EQ(Text(stamp::ParseDestination(c.text)), c.expected);
    } catch (const stamp::StampError& refusal) {
      EXPECT_EQ(refusal.what(), c.expected);
    }
  }
}

// The record's bytes are the same on every machine, whatever its byte
// order: the text's length, the text padded with zeros, the port high
// byte first. 40961 is 0xA001, two bytes that differ.
TEST(Record, HoldsTheHostTextAndThePortHighByteFirstOnEveryMachine) {
  const collector::Record record = collector::MakeRecord("collector.test", 40961);
  EXPECT_EQ(record[collector::kValuesAt], 14);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[collector::kHostAt]), 14), "collector.test");
  EXPECT_EQ(record[collector::kHostAt + 14], 0);
  EXPECT_EQ(record[collector::kPortAt], 0xA0);
  EXPECT_EQ(record[collector::kPortAt + 1], 0x01);
  EXPECT_TRUE(collector::ValuesIntact(record.data()));
  EXPECT_EQ(collector::HostLengthOf(record.data()), 14u);
  EXPECT_EQ(collector::PortOf(record.data()), 40961);
}

// A record whose check bytes agree but whose text runs past its length,
// or whose length runs past its room, is not one the tool wrote.
TEST(Record, RefusesATextPastItsLengthOrItsRoom) {
  collector::Record past_length = collector::MakeRecord("a.test", 514);
  past_length[collector::kHostAt + 6] = 'x';
  past_length[collector::kCheckAt + 1 + 6] = static_cast<unsigned char>(~'x');
  EXPECT_FALSE(collector::ValuesIntact(past_length.data()));
  collector::Record past_room = collector::MakeRecord("a.test", 514);
  past_room[collector::kValuesAt] = 255;
  past_room[collector::kCheckAt] = 0;
  EXPECT_FALSE(collector::ValuesIntact(past_room.data()));
  EXPECT_EQ(collector::HostLengthOf(past_room.data()), collector::kHostRoom);
}

}  // namespace
