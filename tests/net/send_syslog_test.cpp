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
  } cases[] = {{0, 0, "<0>"}, {7, 0, "<7>"}, {3, 1, "<11>"}, {5, 23, "<189>"}, {9, 0, "<9>"}, {-1, 0, "<-1>"}};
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

TEST_F(SendSyslogTest, FailsForAnUnknownNameWithoutOpeningASocket) {
  ScriptedSocketCalls calls(&net::SystemSocketCalls());
  net::ScopedSocketCalls use(calls);
  const std::string hosts[] = {"no-such-host.invalid", "256.1.1.1", std::string(300, 'a')};
  for (const std::string& host : hosts) {
    SCOPED_TRACE(host);
    calls.log.clear();
    const auto error = SocketErrorFor(host);
    EXPECT_EQ(error.Message(), "Socket Error # 11001\r\nHost not found.");
    EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "open"), 0);
  }
  EXPECT_FALSE(receiver().Receive(200));
}

TEST_F(SendSyslogTest, SendsTheLargestDatagramWholeAndRefusesOneByteMore) {
  const double now = runtime::CurrentLocalTime();
  const std::size_t header = BuildSyslogPayload(3, now, runtime::LocaleFormatSettings(), "").size();
  const std::size_t largest = 65507;  // 65535 less the IPv4 and UDP headers
  const std::string message(largest - header, 'x');

  SendSyslog(message, "127.0.0.1", 3, 0);
  const auto datagram = receiver().Receive();
  ASSERT_TRUE(datagram);
  EXPECT_EQ(datagram->size(), largest);

  try {
    SendSyslog(message + "y", "127.0.0.1", 3, 0);
    ADD_FAILURE() << "an oversize datagram was sent";
  } catch (const runtime::EIdPackageSizeTooBig& error) {
    EXPECT_EQ(error.Message(), "Package Size Too Big.");
  }
  EXPECT_FALSE(receiver().Receive(200));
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

}  // namespace
