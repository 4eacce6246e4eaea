// A UDP socket bound to a loopback address that collects what is sent to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class UdpReceiver {
 public:
  // Port 0 takes any free port.
  explicit UdpReceiver(std::uint16_t port = 0, const char* address = "127.0.0.1");
  ~UdpReceiver();
  UdpReceiver(const UdpReceiver&) = delete;
  UdpReceiver& operator=(const UdpReceiver&) = delete;

  std::uint16_t port() const { return port_; }

  // The next datagram, or nothing when none comes within the wait.
  std::optional<std::string> Receive(int wait_ms = 2000);

  // Everything that arrives until nothing more comes for quiet_ms.
  std::vector<std::string> ReceiveAll(int quiet_ms = 200);

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// The number of descriptors this process has open.
int OpenDescriptorCount();

// Takes every descriptor the process may still open, under a lowered
// limit, and gives them back when it goes.
class DescriptorsExhausted {
 public:
  DescriptorsExhausted();
  ~DescriptorsExhausted();
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

 private:
  std::vector<int> taken_;
  unsigned long saved_limit_ = 0;
};

}  // namespace testsupport
