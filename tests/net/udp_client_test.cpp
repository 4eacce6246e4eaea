// The endpoint against a real receiver on a port of the test's choosing.
#include "net/udp_client.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "support/network_namespace.h"
#include "support/udp_receiver.h"

namespace {

using testsupport::UdpReceiver;

// The client sits in an inner block, so it is gone before the receiver is read. Each text must
// arrive as its own datagram, in order and unchanged: embedded NUL, 0xFF and CR LF included, and
// the empty one as an empty datagram. After them, nothing else may come within 100 ms.
TEST(UdpClientOnLoopback, SendsEachTextAsOneDatagramByteForByte) {
  REQUIRE_PRIVATE_NETWORK();
  UdpReceiver receiver;
  const std::string texts[] = {"first", std::string("\0\xFF\r\n", 4), ""};
  {
    net::TIdUDPClient client;
    client.SetHost("localhost");
    client.SetPort(receiver.port());
    for (const std::string& text : texts) client.Send(text);
  }
  for (const std::string& text : texts) EXPECT_EQ(receiver.Receive(), text);
  EXPECT_FALSE(receiver.Receive(100));
}

TEST(UdpClientOnLoopback, ReportsAnUnreachableNetwork) {
  REQUIRE_PRIVATE_NETWORK();
  testsupport::SetLoopback(false);
  net::TIdUDPClient client;
  client.SetHost("127.0.0.1");
  client.SetPort(9);
  try {
    client.Send("x");
    ADD_FAILURE() << "sent with the loopback interface down";
  } catch (const runtime::EIdSocketError& error) {
    EXPECT_EQ(error.Message(), "Socket Error # 10051\r\nNetwork is unreachable.");
  }
  testsupport::SetLoopback(true);
}

}  // namespace
