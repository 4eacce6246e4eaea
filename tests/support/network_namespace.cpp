#include "support/network_namespace.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void SetInterfaceUp(int fd, bool up) {
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) throw std::runtime_error(SystemError("SIOCGIFFLAGS"));
  if (up) {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  } else {
    request.ifr_flags = static_cast<short>(request.ifr_flags & ~IFF_UP);
  }
  if (ioctl(fd, SIOCSIFFLAGS, &request) != 0) throw std::runtime_error(SystemError("SIOCSIFFLAGS"));
}

void RemoveLoopbackAddress(int fd) {
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  auto* address = reinterpret_cast<sockaddr_in*>(&request.ifr_addr);
  address->sin_family = AF_INET;
  // Linux keeps the loopback routes of a downed interface; without an
  // address there are none. Bringing it up again puts 127.0.0.1 back.
  if (ioctl(fd, SIOCSIFADDR, &request) != 0 && errno != EADDRNOTAVAIL) {
    throw std::runtime_error(SystemError("SIOCSIFADDR"));
  }
}

// Name lookups inside the namespace read only the hosts file: no test may
// depend on a DNS server, and an unknown name must fail the same way on
// every machine.
void UseOnlyTheHostsFile() {
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    throw std::runtime_error(SystemError("making mounts private"));
  }
  char path[] = "/tmp/syslogtest-nsswitch-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error(SystemError("mkstemp"));
  const char text[] = "hosts: files\n";
  const bool written = write(fd, text, sizeof text - 1) == static_cast<ssize_t>(sizeof text - 1);
  close(fd);
  const bool mounted = written && mount(path, "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) == 0;
  const std::string problem = mounted ? "" : SystemError("bind-mounting nsswitch.conf");
  unlink(path);
  if (!mounted) throw std::runtime_error(problem);
}

std::string EnterPrivateNamespace() {
  if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return SystemError("unshare");
  try {
    UseOnlyTheHostsFile();
    SetLoopback(true);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

}  // namespace

bool RunsAsRoot() { return geteuid() == 0; }

const std::string& NamespaceProblem() {
  static const std::string problem = EnterPrivateNamespace();
  return problem;
}

void SetLoopback(bool up) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(SystemError("socket"));
  try {
    SetInterfaceUp(fd, up);
    if (!up) RemoveLoopbackAddress(fd);
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
}

namespace {

// Enters the namespace before any test runs, while the process has one thread.
class PrivateNetwork : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!NamespaceProblem().empty())
      std::fprintf(stderr, "no private network: %s\n", NamespaceProblem().c_str());
  }
};

const auto* const kPrivateNetwork = ::testing::AddGlobalTestEnvironment(new PrivateNetwork);

}  // namespace

}  // namespace testsupport
