// The C library linked into the program would try to load each name
// service module the machine lists, and a module of another C library
// cannot work in it; only its own two services are used.
#include <fcntl.h>
#include <nss.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "net/name_services.h"

namespace net {

namespace {

// Far more than any real one; a longer file is read this far.
constexpr std::size_t kLargestSwitchFile = 64 * 1024;

// The file's text, or none where it cannot be read: the C library's own
// default then holds, as it would for the C library itself.
std::string SwitchFile() {
  std::string text;
  const int fd = open("/etc/nsswitch.conf", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return text;
  char buffer[4096];
  while (text.size() < kLargestSwitchFile) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

}  // namespace

void PrepareNameLookup() {
  const std::string services = BuiltInHostServices(SwitchFile());
  // It only fails for a database it does not know; hosts it knows.
  static_cast<void>(__nss_configure_lookup("hosts", services.c_str()));
}

}  // namespace net
