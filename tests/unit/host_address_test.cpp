/*
 * Checks how a host name becomes an IPv4 address. ParseDottedQuad accepts only four decimal
 * pieces, each up to 255. ResolveHost answers "localhost" in any letter case and dotted quads
 * itself, and passes any other name to the scripted socket calls, whose log shows whether a lookup
 * was made. Lookup failures come back as EIdSocketError with the lookup code, and a name holding a
 * NUL byte is refused without a lookup.
 */
#include "net/host_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "support/scripted_socket_calls.h"

namespace {

using net::IPv4Address;

// Prints the four bytes in order as decimal numbers joined by dots, without relying on any
// formatting in the code under test.
std::string Dotted(const IPv4Address& a) {
  return std::to_string(a.bytes[0]) + "." + std::to_string(a.bytes[1]) + "." + std::to_string(a.bytes[2]) +
         "." + std::to_string(a.bytes[3]);
}

TEST(ParseDottedQuad, AcceptsOnlyFourDecimalPiecesUpTo255) {
  const struct {
    const char* text;
    const char* expected;  // null: not a dotted quad
  } cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"0.0.0.0", "0.0.0.0"},
      {"255.255.255.255", "255.255.255.255"},
      {"010.0.0.1", "10.0.0.1"},  // leading zeros are not octal
      {"001.002.003.0255", "1.2.3.255"},
      {"256.1.1.1", nullptr},
      {"1.2.3.4.5", nullptr},
      {"127.0.0.1.", nullptr},
      {" 127.0.0.1", nullptr},
      {"127.0.0.1 ", nullptr},
      {"0x7f.0.0.1", nullptr},
      {"127.1", nullptr},
      {"1..2.3", nullptr},
      {"+1.2.3.4", nullptr},
      {"-1.2.3.4", nullptr},
      {"", nullptr},
      {"99999999999999999999.1.1.1", nullptr},
      {"4294967423.0.0.1", nullptr},  // 2^32 + 127: no wrapping round to 127
      {"1.2.3.4294967298", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    IPv4Address address{{9, 9, 9, 9}};
    const bool parsed = net::ParseDottedQuad(c.text, address);
    if (c.expected != nullptr) {
      EXPECT_TRUE(parsed);
      EXPECT_EQ(Dotted(address), c.expected);
    } else {
      EXPECT_FALSE(parsed);
      EXPECT_EQ(Dotted(address), "9.9.9.9");
    }
  }
}

TEST(ResolveHost, LooksUpOnlyWhatIsNeitherLocalhostNorADottedQuad) {
  const struct {
    std::string host;
    const char* expected;
    bool looked_up;
  } cases[] = {
      {"localhost", "127.0.0.1", false}, {"LOCALHOST", "127.0.0.1", false},
      {"LocalHost", "127.0.0.1", false}, {"010.0.0.1", "10.0.0.1", false},
      {"192.0.2.7", "192.0.2.7", false}, {"256.1.1.1", "127.0.0.9", true},
      {"localhost.", "127.0.0.9", true}, {"collector.example", "127.0.0.9", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    ScriptedSocketCalls calls;
    EXPECT_EQ(Dotted(net::ResolveHost(c.host, calls)), c.expected);
    EXPECT_EQ(calls.log,
              c.looked_up ? std::vector<std::string>{"resolve " + c.host} : std::vector<std::string>{});
  }
}

TEST(ResolveHost, RaisesTheLookupCodeAsASocketError) {
  for (int code : {11001, 11002, 11003}) {
    ScriptedSocketCalls calls;
    // resolve_error makes the scripted lookup fail, and each of the three lookup codes comes back
    // unchanged as the code of the raised error.
    calls.resolve_error = code;
    try {
      net::ResolveHost("nowhere.invalid", calls);
      ADD_FAILURE() << "no error for " << code;
    } catch (const runtime::EIdSocketError& error) {
      EXPECT_EQ(error.Code(), code);
      EXPECT_EQ(error.Message(), runtime::SocketErrorMessage(code));
    }
  }
}

TEST(ResolveHost, NeverLooksUpANameCutShortAtANulByte) {
  ScriptedSocketCalls calls;
  try {
    // The length 15 keeps the NUL byte and what follows it. Cut at the NUL, the name would read as
    // "localhost" and be answered as local. Instead the whole name is not found, code 11001, and
    // the empty log shows no lookup was tried.
    net::ResolveHost(std::string("localhost\0.evil", 15), calls);
    FAIL() << "a name with a NUL byte was resolved";
  } catch (const runtime::EIdSocketError& error) {
    EXPECT_EQ(error.Message(), "Socket Error # 11001\r\nHost not found.");
  }
  EXPECT_TRUE(calls.log.empty());
}

}  // namespace
