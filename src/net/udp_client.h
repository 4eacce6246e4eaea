// A UDP client endpoint: sends texts as single datagrams to Host on Port.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/socket_calls.h"

namespace net {

class TIdUDPClient {
 public:
  // The first endpoint of the process starts the socket library.
  explicit TIdUDPClient(SocketCalls& calls = CurrentSocketCalls());
  ~TIdUDPClient();
  TIdUDPClient(const TIdUDPClient&) = delete;
  TIdUDPClient& operator=(const TIdUDPClient&) = delete;

  const std::string& Host() const { return host_; }
  void SetHost(std::string host) { host_ = std::move(host); }
  std::uint16_t Port() const { return port_; }
  void SetPort(std::uint16_t port) { port_ = port; }

  // Resolves Host anew, opens the socket on the first send, and sends the
  // whole payload as one datagram. Raises EIdSocketError,
  // EIdPackageSizeTooBig, EIdNotAllBytesSent or EIdInvalidSocket.
  void Send(std::string_view payload);

 private:
  void OpenSocket();

  SocketCalls& calls_;
  std::string host_;
  std::uint16_t port_ = 0;
  SocketHandle socket_ = kNoSocket;
};

}  // namespace net
