/*
 * Gives tests a loopback UDP sink and ways to count or use up file descriptors. A UdpReceiver
 * binds one datagram socket on construction and records the port that was really bound. Receive
 * hands back one datagram at a time, and ReceiveAll repeats it until a quiet spell passes.
 * OpenDescriptorCount lists /proc/self/fd. DescriptorsExhausted lowers the soft descriptor limit
 * and opens /dev/null until that fails, undoing both on destruction.
 */
#include "support/udp_receiver.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace testsupport {

UdpReceiver::UdpReceiver(std::uint16_t port, const char* bound_to) {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, bound_to, &address.sin_addr) != 1) {
    close(fd_);
    throw std::runtime_error(std::string("not an address: ") + bound_to);
  }
  // getsockname reads the bound address back, so with port 0 port_ holds the port the kernel
  // picked, not 0.
  socklen_t length = sizeof address;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // errno is turned into text before close can overwrite it.
    const std::string problem = std::string("bind: ") + std::strerror(errno);
    close(fd_);
    throw std::runtime_error(problem);
  }
  port_ = ntohs(address.sin_port);
}

UdpReceiver::~UdpReceiver() { close(fd_); }

std::optional<std::string> UdpReceiver::Receive(int wait_ms) {
  pollfd ready{fd_, POLLIN, 0};
  if (poll(&ready, 1, wait_ms) != 1) return std::nullopt;
  // 70000 bytes exceeds the largest UDP payload over IPv4 (65507), so recv never truncates a
  // datagram; the string is then cut to the received size.
  std::string datagram(70000, '\0');
  const ssize_t size = recv(fd_, datagram.data(), datagram.size(), 0);
  if (size < 0) return std::nullopt;
  datagram.resize(static_cast<std::size_t>(size));
  return datagram;
}

std::vector<std::string> UdpReceiver::ReceiveAll(int quiet_ms) {
  std::vector<std::string> all;
  while (auto datagram = Receive(quiet_ms)) all.push_back(std::move(*datagram));
  return all;
}

int OpenDescriptorCount() {
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(directory);
  return count - 1;  // the directory's own descriptor
}

DescriptorsExhausted::DescriptorsExhausted() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  saved_limit_ = limit.rlim_cur;
  limit.rlim_cur = 256;  // so that taking them all stays cheap
  setrlimit(RLIMIT_NOFILE, &limit);
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
}

DescriptorsExhausted::~DescriptorsExhausted() {
  for (int fd : taken_) close(fd);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = saved_limit_;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace testsupport
