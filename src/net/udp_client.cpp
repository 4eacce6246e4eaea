#include "net/udp_client.h"

#include "net/host_address.h"
#include "runtime/errors.h"

namespace net {

namespace {

constexpr int kMessageTooLong = 10040;

}  // namespace

TIdUDPClient::TIdUDPClient(SocketCalls& calls) : calls_(calls) { calls_.StartStack(); }

TIdUDPClient::~TIdUDPClient() {
  if (socket_ != kNoSocket) calls_.Release(socket_);
}

void TIdUDPClient::OpenSocket() {
  const SocketHandle socket = calls_.OpenDatagramSocket();
  if (socket == kNoSocket) runtime::Raise<runtime::EIdInvalidSocket>();
  socket_ = socket;
  // Off explicitly, whatever the system's default: a collector address that
  // turns out to be a broadcast address must fail, not reach a whole subnet.
  if (const int error = calls_.SetBroadcast(socket_, false)) runtime::Raise<runtime::EIdSocketError>(error);
}

void TIdUDPClient::Send(std::string_view payload) {
  const IPv4Address address = ResolveHost(host_, calls_);
  if (socket_ == kNoSocket) OpenSocket();

  int error = 0;
  const std::ptrdiff_t sent = calls_.SendTo(socket_, payload.data(), payload.size(), address, port_, &error);
  if (sent < 0) {
    if (error == kMessageTooLong) runtime::Raise<runtime::EIdPackageSizeTooBig>();
    runtime::Raise<runtime::EIdSocketError>(error);
  }
  if (static_cast<std::size_t>(sent) != payload.size()) runtime::Raise<runtime::EIdNotAllBytesSent>();
}

}  // namespace net
