// Socket calls that record what an endpoint asks for and fail where a test
// says so. With a real set of calls behind them they pass everything else
// on; without, they pretend that every call succeeds.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "net/socket_calls.h"
#include "runtime/errors.h"

class ScriptedSocketCalls final : public net::SocketCalls {
 public:
  explicit ScriptedSocketCalls(net::SocketCalls* real = nullptr) : real_(real) {}

  std::vector<std::string> log;
  std::vector<std::string> payloads;  // what each send was given, whether it succeeds or not
  std::function<void()> on_start;     // runs as the stack starts, before it can fail
  bool fail_start = false;
  int resolve_error = 0;
  net::IPv4Address resolved_address{{127, 0, 0, 9}};
  bool fail_open = false;
  int broadcast_error = 0;
  int send_error = 0;
  int failing_send = 1;            // send_error hits this send, counted from 1, and the later ones
  std::ptrdiff_t sent_bytes = -1;  // when not negative, what a send reports

  void StartStack() override {
    log.push_back("start");
    if (on_start) on_start();
    if (fail_start) runtime::Raise<runtime::EIdStackInitializationFailed>();
    if (real_) real_->StartStack();
  }

  int ResolveName(const std::string& name, net::IPv4Address& address) override {
    log.push_back("resolve " + name);
    if (resolve_error != 0) return resolve_error;
    if (real_) return real_->ResolveName(name, address);
    address = resolved_address;
    return 0;
  }

  net::SocketHandle OpenDatagramSocket() override {
    log.push_back("open");
    if (fail_open) return net::kNoSocket;
    return real_ ? real_->OpenDatagramSocket() : 1000;
  }

  int SetBroadcast(net::SocketHandle socket, bool enabled) override {
    log.push_back(enabled ? "broadcast on" : "broadcast off");
    if (broadcast_error != 0) return broadcast_error;
    return real_ ? real_->SetBroadcast(socket, enabled) : 0;
  }

  std::ptrdiff_t SendTo(net::SocketHandle socket, const char* data, std::size_t size,
                        const net::IPv4Address& address, std::uint16_t port, int* error) override {
    char line[80];
    std::snprintf(line, sizeof line, "send %zu to %u.%u.%u.%u:%u", size, address.bytes[0], address.bytes[1],
                  address.bytes[2], address.bytes[3], port);
    log.push_back(line);
    payloads.emplace_back(data, size);
    if (send_error != 0 && ++sends_ >= failing_send) {
      *error = send_error;
      return -1;
    }
    if (sent_bytes >= 0) return sent_bytes;
    return real_ ? real_->SendTo(socket, data, size, address, port, error)
                 : static_cast<std::ptrdiff_t>(size);
  }

  void Release(net::SocketHandle socket) override {
    log.push_back("release");
    if (real_) real_->Release(socket);
  }

 private:
  net::SocketCalls* real_;
  int sends_ = 0;
};
