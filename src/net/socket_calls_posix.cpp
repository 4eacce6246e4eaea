#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "net/name_services.h"
#include "net/socket_calls.h"

namespace net {

namespace {

// errno values and the Winsock codes that mean the same, so that errors
// read alike on every platform. An errno missing here is passed on as it is.
struct ErrnoCode {
  int error;
  int code;
};

constexpr ErrnoCode kSocketCodes[] = {
    {EINTR, 10004},           {EBADF, 10009},           {EACCES, 10013},        {EPERM, 10013},
    {EFAULT, 10014},          {EINVAL, 10022},          {EMFILE, 10024},        {ENFILE, 10024},
    {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},     {EALREADY, 10037},      {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},
    {ENETUNREACH, 10051},     {ENETRESET, 10052},       {ECONNABORTED, 10053},  {ECONNRESET, 10054},
    {ENOBUFS, 10055},         {ENOMEM, 10055},          {EISCONN, 10056},       {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {EPIPE, 10058},           {ETOOMANYREFS, 10059},  {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},    {ELOOP, 10062},           {ENAMETOOLONG, 10063},  {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},    {ENOTEMPTY, 10066},
};

}  // namespace

int SocketCodeFromErrno(int error) {
  for (const ErrnoCode& entry : kSocketCodes) {
    if (entry.error == error) return entry.code;
  }
  return error;
}

namespace {

constexpr int kHostNotFound = 11001;
constexpr int kTryAgain = 11002;
constexpr int kNoRecovery = 11003;
constexpr int kNoData = 11004;

}  // namespace

// As Windows tells them apart: a name that does not exist, and one that
// exists but has no IPv4 address.
int LookupCodeFromGai(int result) {
  switch (result) {
    case EAI_NONAME:
      return kHostNotFound;
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
      return kNoData;
    case EAI_AGAIN:
      return kTryAgain;
    case EAI_MEMORY:
      return SocketCodeFromErrno(ENOMEM);
    case EAI_SYSTEM:
      // The resolver leaves errno as some inner call of its set it, often
      // not the one that failed the lookup (a missing optional file, an
      // unconnected socket): only running out of descriptors or memory is
      // told as what it is; any other reason, that it cannot be answered.
      switch (errno) {
        case EMFILE:
        case ENFILE:
        case ENOMEM:
        case ENOBUFS:
          return SocketCodeFromErrno(errno);
        default:
          return kNoRecovery;
      }
    default:
      return kNoRecovery;
  }
}

namespace {

class PosixSocketCalls final : public SocketCalls {
 public:
  // Sockets need no start on POSIX systems.
  void StartStack() override {}

  int ResolveName(const std::string& name, IPv4Address& address) override {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    PrepareNameLookup();
    const int result = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (result != 0) return LookupCodeFromGai(result);
    int code = kNoData;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
      if (entry->ai_family != AF_INET) continue;
      const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
      std::memcpy(address.bytes, &in->sin_addr.s_addr, sizeof address.bytes);
      code = 0;
      break;
    }
    freeaddrinfo(found);
    return code;
  }

  SocketHandle OpenDatagramSocket() override {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? kNoSocket : fd;
  }

  int SetBroadcast(SocketHandle socket, bool enabled) override {
    const int value = enabled ? 1 : 0;
    if (setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_BROADCAST, &value, sizeof value) != 0) {
      return SocketCodeFromErrno(errno);
    }
    return 0;
  }

  std::ptrdiff_t SendTo(SocketHandle socket, const char* data, std::size_t size, const IPv4Address& address,
                        std::uint16_t port, int* error) override {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    std::memcpy(&to.sin_addr.s_addr, address.bytes, sizeof address.bytes);
    ssize_t sent;
    do {
      sent =
          sendto(static_cast<int>(socket), data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) *error = SocketCodeFromErrno(errno);
    return sent;
  }

  void Release(SocketHandle socket) override {
    shutdown(static_cast<int>(socket), SHUT_WR);
    close(static_cast<int>(socket));
  }
};

}  // namespace

SocketCalls& SystemSocketCalls() {
  static PosixSocketCalls calls;
  return calls;
}

}  // namespace net
