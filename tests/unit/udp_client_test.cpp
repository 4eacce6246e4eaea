/*
 * Drives net::TIdUDPClient against ScriptedSocketCalls, which records each socket call as a line
 * in its log and can be told to fail any of them. The tests check the order of calls: the host is
 * resolved on every Send, but the socket is opened and broadcast turned off only on the first. The
 * socket is released when the client is destroyed. They also check the exception kind and message
 * each failure raises, and that an opened socket is released once whatever failed.
 */
#include "net/udp_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "support/scripted_socket_calls.h"

namespace {

using Log = std::vector<std::string>;

TEST(UdpClient, ResolvesOpensAndSendsInThatOrderThenReleases) {
  ScriptedSocketCalls calls;
  {
    net::TIdUDPClient client(calls);
    client.SetHost("collector.example");
    client.SetPort(514);
    client.Send("hello");
    client.Send("again!");
  }
  EXPECT_EQ(calls.log,
            (Log{"start", "resolve collector.example", "open", "broadcast off", "send 5 to 127.0.0.9:514",
                 "resolve collector.example", "send 6 to 127.0.0.9:514", "release"}));
}

TEST(UdpClient, OpensNoSocketForAHostThatCannotBeResolved) {
  ScriptedSocketCalls calls;
  // A resolver failure on the first Send must stop before any socket is opened, so the log ends at
  // the resolve and holds no release.
  calls.resolve_error = 11001;
  {
    net::TIdUDPClient client(calls);
    client.SetHost("nowhere.invalid");
    EXPECT_THROW(client.Send("x"), runtime::EIdSocketError);
  }
  EXPECT_EQ(calls.log, (Log{"start", "resolve nowhere.invalid"}));
}

// Each failing call of the endpoint, and the kind and text it raises.
TEST(UdpClient, RaisesTheKindThatFitsEachFailure) {
  const struct {
    const char* name;
    void (*arrange)(ScriptedSocketCalls&);
    const char* kind;
    const char* message;
  } cases[] = {
      {"socket", [](ScriptedSocketCalls& c) { c.fail_open = true; }, "EIdInvalidSocket",
       "Cannot allocate socket."},
      {"broadcast option", [](ScriptedSocketCalls& c) { c.broadcast_error = 10042; }, "EIdSocketError",
       "Socket Error # 10042\r\nBad protocol option."},
      {"send too big", [](ScriptedSocketCalls& c) { c.send_error = 10040; }, "EIdPackageSizeTooBig",
       "Package Size Too Big."},
      {"send unreachable", [](ScriptedSocketCalls& c) { c.send_error = 10051; }, "EIdSocketError",
       "Socket Error # 10051\r\nNetwork is unreachable."},
      {"short send", [](ScriptedSocketCalls& c) { c.sent_bytes = 2; }, "EIdNotAllBytesSent",
       "Not all bytes sent."},
      {"nothing sent", [](ScriptedSocketCalls& c) { c.sent_bytes = 0; }, "EIdNotAllBytesSent",
       "Not all bytes sent."},
  };
  // Each case builds its own calls and client, so one case cannot leave an open socket or log
  // lines for the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSocketCalls calls;
    c.arrange(calls);
    {
      net::TIdUDPClient client(calls);
      client.SetHost("127.0.0.1");
      client.SetPort(514);
      try {
        client.Send("hello");
        ADD_FAILURE() << "no error";
      } catch (const runtime::Exception& error) {
        EXPECT_EQ(error.Kind(), c.kind);
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_NE(error.RaisedAt(), nullptr);
      }
    }
    // Whatever failed, a socket that was opened is released exactly once.
    const auto opened = std::count(calls.log.begin(), calls.log.end(), "open");
    const auto released = std::count(calls.log.begin(), calls.log.end(), "release");
    // When the socket cannot be allocated nothing is released; otherwise the number of releases
    // must match the number of opens.
    EXPECT_EQ(released, calls.fail_open ? 0 : opened);
  }
}

TEST(UdpClient, SendsAnEmptyPayloadAsAnEmptyDatagram) {
  ScriptedSocketCalls calls;
  net::TIdUDPClient client(calls);
  client.SetHost("127.0.0.1");
  client.SetPort(9);
  client.Send("");
  // Zero bytes are still handed to the send call rather than skipped, so the last log line carries
  // a length of 0.
  EXPECT_EQ(calls.log.back(), "send 0 to 127.0.0.1:9");
}

}  // namespace
