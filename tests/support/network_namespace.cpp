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

// Lays a file holding text over target, inside this mount namespace only.
void MountText(const char* target, const std::string& text) {
  char path[] = "/tmp/syslogtest-etc-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error(SystemError("mkstemp"));
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  const bool mounted = written && mount(path, target, nullptr, MS_BIND, nullptr) == 0;
  const std::string problem = mounted ? "" : SystemError((std::string("bind-mounting ") + target).c_str());
  unlink(path);
  if (!mounted) throw std::runtime_error(problem);
}

// Name lookups inside the namespace read only the hosts file: no test may
// depend on a DNS server, and an unknown name must fail the same way on
// every machine.
void UseOnlyTheHostsFile() {
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    throw std::runtime_error(SystemError("making mounts private"));
  }
  MountText("/etc/nsswitch.conf", "hosts: files\n");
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

// The C library sees the changed files at its next lookup.
ScopedNameServer::ScopedNameServer(const char* server_address) {
  MountText("/etc/resolv.conf",
            std::string("nameserver ") + server_address + "\noptions timeout:1 attempts:1\n");
  try {
    // In place of the hosts-only one, which cannot be mounted over.
    if (umount("/etc/nsswitch.conf") != 0) throw std::runtime_error(SystemError("unmounting nsswitch.conf"));
    MountText("/etc/nsswitch.conf", "hosts: dns\n");
  } catch (...) {
    umount("/etc/resolv.conf");
    throw;
  }
}

ScopedHostsFile::ScopedHostsFile(const std::string& text) { MountText("/etc/hosts", text); }

ScopedHostsFile::~ScopedHostsFile() { umount("/etc/hosts"); }

ScopedUnreachableRoute::ScopedUnreachableRoute() {
  if (std::system("ip route del local 127.0.0.1 table local && "
                  "ip route add unreachable 127.0.0.1/32 table local") != 0) {
    throw std::runtime_error("cannot make 127.0.0.1 unreachable");
  }
}

ScopedUnreachableRoute::~ScopedUnreachableRoute() {
  if (std::system("ip route del unreachable 127.0.0.1/32 table local && "
                  "ip route add local 127.0.0.1 dev lo table local proto kernel scope host src 127.0.0.1") !=
      0) {
    ADD_FAILURE() << "cannot give 127.0.0.1 its route back";
  }
}

ScopedNameServer::~ScopedNameServer() {
  umount("/etc/resolv.conf");
  if (umount("/etc/nsswitch.conf") == 0) MountText("/etc/nsswitch.conf", "hosts: files\n");
}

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
