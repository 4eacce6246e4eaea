// SendSyslog against a receiver on the real port 514 of 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "net/socket_calls.h"
#include "runtime/errors.h"
#include "runtime/format_datetime.h"
#include "runtime/local_time.h"
#include "support/network_namespace.h"
#include "support/scripted_socket_calls.h"
#include "support/udp_receiver.h"
#include "syslogutil/syslog_format.h"
#include "syslogutil/syslogutil.h"

namespace {

using testsupport::UdpReceiver;

class SendSyslogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PRIVATE_NETWORK();
    receiver_.emplace(514);
  }

  // The socket error SendSyslog raises, failing the test when it raises none.
  static runtime::EIdSocketError SocketErrorFor(const std::string& host) {
    try {
      SendSyslog("hello", host, 3, 0);
    } catch (const runtime::EIdSocketError& error) {
      return error;
    }
    ADD_FAILURE() << "no socket error for host '" << host << "'";
    return runtime::EIdSocketError(0);
  }

  UdpReceiver& receiver() { return *receiver_; }

 private:
  std::optional<UdpReceiver> receiver_;
};

// What a header time may read between two readings of the clock.
bool HeaderTimeBetween(const std::string& header, double before, double after) {
  const auto& settings = runtime::LocaleFormatSettings();
  for (double t : {before, after}) {
    if (header == runtime::FormatDateTime("MMM DD YYYY HH:MM:SS", t, settings)) return true;
  }
  return false;
}

TEST_F(SendSyslogTest, SendsPriHeaderTimeAndMessage) {
  const struct {
    int severity;
    int facility;
    const char* prefix;
  } cases[] = {{0, 0, "<0>"}, {7, 0, "<7>"},  {3, 1, "<11>"}, {5, 23, "<189>"},
               {9, 0, "<9>"}, {9, 1, "<17>"}, {-1, 0, "<-1>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    const double before = runtime::CurrentLocalTime();
    SendSyslog("hello", "127.0.0.1", c.severity, c.facility);
    const double after = runtime::CurrentLocalTime();
    const auto datagram = receiver().Receive();
    ASSERT_TRUE(datagram);
    const std::string prefix = c.prefix;
    ASSERT_EQ(datagram->compare(0, prefix.size(), prefix), 0) << *datagram;
    const std::string rest = datagram->substr(prefix.size());
    const std::size_t colon = rest.rfind(": hello");
    ASSERT_NE(colon, std::string::npos) << *datagram;
    EXPECT_EQ(colon + 7, rest.size());
    EXPECT_TRUE(HeaderTimeBetween(rest.substr(0, colon), before, after)) << *datagram;
  }
}

TEST_F(SendSyslogTest, SendsAnEmptyMessageAndResolvesLocalhost) {
  SendSyslog("", "localhost", 0, 0);
  const auto datagram = receiver().Receive();
  ASSERT_TRUE(datagram);
  EXPECT_EQ(datagram->substr(datagram->size() - 2), ": ");
}

TEST_F(SendSyslogTest, DoesNothingAtAllForAnEmptyHost) {
  ScriptedSocketCalls calls(&net::SystemSocketCalls());
  {
    net::ScopedSocketCalls use(calls);
    SendSyslog("hello", "", 3, 0);
  }
  EXPECT_TRUE(calls.log.empty());
  EXPECT_FALSE(receiver().Receive(200));
}

// Host texts as they come, and what each leads to. Lookups read only the
// hosts file here, so no name ever reaches a DNS server.
TEST_F(SendSyslogTest, ReadsEachHostTextByTheResolutionRules) {
  const struct {
    std::string host;
    bool sent;       // to 127.0.0.1, else the lookup fails with 11001
    bool looked_up;  // by the system's resolver
  } cases[] = {
      {"LOCALHOST", true, false},
      {"127.0.0.1", true, false},
      {"127.000.000.001", true, false},
      // The resolver reads the classic forms of inet_aton itself.
      {"0x7f.0.0.1", true, true},
      {"localhost", true, false},
      {" 127.0.0.1", false, true},
      {"127.0.0.1.", false, true},
      {"1.2.3.4.5", false, true},
      {"256.1.1.1", false, true},
      {"no-such-host.invalid", false, true},
      {std::string(300, 'a'), false, true},
      // Never cut at the NUL and sent to what stands before it.
      {std::string("127.0.0.1\0evil", 14), false, false},
      {std::string("localhost\0", 10), false, false},
  };
  ScriptedSocketCalls calls(&net::SystemSocketCalls());
  net::ScopedSocketCalls use(calls);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host.substr(0, 40));
    calls.log.clear();
    if (c.sent) {
      SendSyslog("hello", c.host, 3, 0);
      EXPECT_TRUE(receiver().Receive());
    } else {
      EXPECT_EQ(SocketErrorFor(c.host).Message(), "Socket Error # 11001\r\nHost not found.");
      EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "open"), 0) << "a socket was opened";
    }
    EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "resolve " + c.host), c.looked_up ? 1 : 0);
  }
  EXPECT_FALSE(receiver().Receive(200));
}

TEST_F(SendSyslogTest, SendsEveryByteOfTheLargestDatagramAndRefusesOneByteMore) {
  const double now = runtime::CurrentLocalTime();
  const std::size_t header = BuildSyslogPayload(3, now, runtime::LocaleFormatSettings(), "").size();
  const std::size_t largest = 65507;  // 65535 less the IPv4 and UDP headers
  std::string message;
  const std::string awkward("\0\xFF\r\n<>:", 7);
  while (message.size() < largest - header) message += awkward[message.size() % awkward.size()];

  SendSyslog(message, "127.0.0.1", 3, 0);
  const auto datagram = receiver().Receive();
  ASSERT_TRUE(datagram);
  EXPECT_EQ(datagram->size(), largest);
  EXPECT_EQ(datagram->substr(datagram->size() - message.size()), message);

  try {
    SendSyslog(message + "y", "127.0.0.1", 3, 0);
    ADD_FAILURE() << "an oversize datagram was sent";
  } catch (const runtime::EIdPackageSizeTooBig& error) {
    EXPECT_EQ(error.Message(), "Package Size Too Big.");
  }
  EXPECT_FALSE(receiver().Receive(200)) << "part of an oversize datagram was sent";
}

// The failures that the system here cannot be made to produce, through the
// net layer's seam: each leaves SendSyslog as it was raised.
TEST_F(SendSyslogTest, PassesEachFailureOfTheEndpointOnUnchanged) {
  const struct {
    const char* name;
    void (*arrange)(ScriptedSocketCalls&);
    const char* kind;
    const char* message;
  } cases[] = {
      {"stack", [](ScriptedSocketCalls& c) { c.fail_start = true; }, "EIdStackInitializationFailed",
       "Winsock Initialization Error."},
      {"socket", [](ScriptedSocketCalls& c) { c.fail_open = true; }, "EIdInvalidSocket",
       "Cannot allocate socket."},
      {"broadcast option", [](ScriptedSocketCalls& c) { c.broadcast_error = 10055; }, "EIdSocketError",
       "Socket Error # 10055\r\nNo buffer space available."},
      {"lookup", [](ScriptedSocketCalls& c) { c.resolve_error = 11002; }, "EIdSocketError",
       "Socket Error # 11002\r\n"},  // looked up, as the host is a name
      {"send", [](ScriptedSocketCalls& c) { c.send_error = 10065; }, "EIdSocketError",
       "Socket Error # 10065\r\nNo route to host."},
      {"short send", [](ScriptedSocketCalls& c) { c.sent_bytes = 10; }, "EIdNotAllBytesSent",
       "Not all bytes sent."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSocketCalls calls(&net::SystemSocketCalls());
    c.arrange(calls);
    net::ScopedSocketCalls use(calls);
    try {
      SendSyslog("hello", calls.resolve_error != 0 ? "collector.invalid" : "127.0.0.1", 3, 0);
      ADD_FAILURE() << "no error";
    } catch (const runtime::Exception& error) {
      EXPECT_EQ(error.Kind(), c.kind);
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

// As the test run does it: a failing fourth pass keeps the first three
// datagrams sent and stops there.
TEST_F(SendSyslogTest, AFailureInALaterPassKeepsWhatWasSent) {
  ScriptedSocketCalls calls(&net::SystemSocketCalls());
  calls.send_error = 10065;
  calls.failing_send = 4;
  net::ScopedSocketCalls use(calls);
  int passes = 0;
  try {
    for (; passes < 8; ++passes) SendSyslog("pass", "127.0.0.1", passes, 0);
  } catch (const runtime::EIdSocketError& error) {
    EXPECT_EQ(error.Code(), 10065);
  }
  EXPECT_EQ(passes, 3);
  const auto arrived = receiver().ReceiveAll();
  ASSERT_EQ(arrived.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(arrived[i].substr(0, 3), "<" + std::to_string(i) + ">");
}

TEST_F(SendSyslogTest, RefusesABroadcastAddress) {
  const auto error = SocketErrorFor("127.255.255.255");
  EXPECT_EQ(error.Message(), "Socket Error # 10013\r\nAccess denied.");
}

TEST_F(SendSyslogTest, FailsWithNoRouteAndSendsNothing) {
  testsupport::SetLoopback(false);
  const auto error = SocketErrorFor("127.0.0.1");
  testsupport::SetLoopback(true);
  EXPECT_EQ(error.Message(), "Socket Error # 10051\r\nNetwork is unreachable.");
  EXPECT_FALSE(receiver().Receive(200));
}

TEST_F(SendSyslogTest, ReportsThatNoSocketCanBeMade) {
  // Everything once with descriptors to spare: the sanitizers' runtime
  // needs some when it first checks a call or an error's type.
  SendSyslog("hello", "127.0.0.1", 3, 0);
  ASSERT_TRUE(receiver().Receive());
  try {
    runtime::Raise<runtime::EIdInvalidSocket>();
  } catch (const runtime::Exception& error) {
    EXPECT_EQ(error.Kind(), "EIdInvalidSocket");
  }

  testsupport::DescriptorsExhausted no_descriptors_left;
  try {
    SendSyslog("hello", "127.0.0.1", 3, 0);
    ADD_FAILURE() << "sent without a free descriptor";
  } catch (const runtime::EIdInvalidSocket& error) {
    EXPECT_EQ(error.Message(), "Cannot allocate socket.");
  }
}

TEST_F(SendSyslogTest, LeavesNoDescriptorOpenWhetherItSucceedsOrFails) {
  const int before = testsupport::OpenDescriptorCount();
  for (int i = 0; i < 50; ++i) {
    SendSyslog("hello", "127.0.0.1", 6, 0);
    EXPECT_THROW(SendSyslog("hello", "127.255.255.255", 6, 0), runtime::EIdSocketError);
    EXPECT_THROW(SendSyslog(std::string(70000, 'x'), "127.0.0.1", 6, 0), runtime::EIdPackageSizeTooBig);
    EXPECT_THROW(SendSyslog("hello", "no-such-host.invalid", 6, 0), runtime::EIdSocketError);
  }
  EXPECT_EQ(testsupport::OpenDescriptorCount(), before);
  EXPECT_EQ(receiver().ReceiveAll().size(), 50u);
}

// A name server that never answers: the system's resolver gives up, and
// that reads as a failure to try again later, not as an unknown host.
TEST_F(SendSyslogTest, ReportsANameServerThatDoesNotAnswer) {
  UdpReceiver silent_server(53);
  testsupport::ScopedNameServer name_server("127.0.0.1");
  ScriptedSocketCalls calls(&net::SystemSocketCalls());
  net::ScopedSocketCalls use(calls);
  EXPECT_EQ(SocketErrorFor("collector.example").Message(), "Socket Error # 11002\r\n");
  EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "open"), 0) << "a socket was opened";
  // The question did reach the server.
  EXPECT_TRUE(silent_server.Receive(0));
}

// A name with several addresses: the datagram goes to the first one the
// system gives, which for a hosts file is the first line that names it.
TEST_F(SendSyslogTest, SendsToTheFirstAddressOfAName) {
  UdpReceiver second(514, "127.0.0.2");
  testsupport::ScopedHostsFile hosts("127.0.0.1 collector.test\n127.0.0.2 collector.test\n");
  SendSyslog("hello", "collector.test", 3, 0);
  EXPECT_EQ(receiver().ReceiveAll().size(), 1u);
  EXPECT_FALSE(second.Receive(200)) << "sent to the second address";
}

// A route that refuses the collector's address, as a router's would.
TEST_F(SendSyslogTest, ReportsNoRouteToTheCollector) {
  testsupport::ScopedUnreachableRoute unreachable;
  const auto error = SocketErrorFor("127.0.0.1");
  EXPECT_EQ(error.Message(), "Socket Error # 10065\r\nNo route to host.");
  EXPECT_FALSE(receiver().Receive(200));
}

}  // namespace
