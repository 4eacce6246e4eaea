// The socket library calls a UDP endpoint makes. The system's own are
// behind SystemSocketCalls(); tests can put others in their place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

using SocketHandle = std::intptr_t;
constexpr SocketHandle kNoSocket = -1;

// An IPv4 address in network byte order, as the four bytes a.b.c.d.
struct IPv4Address {
  std::uint8_t bytes[4] = {0, 0, 0, 0};
};

// Error numbers are Winsock-style codes on every platform.
class SocketCalls {
 public:
  virtual ~SocketCalls() = default;

  // Loads and starts the socket library the first time; raises
  // EIdWS2StubError or EIdStackInitializationFailed when it cannot.
  virtual void StartStack() = 0;

  // Looks a name up, IPv4 only, taking the first address. Returns 0, or
  // 11001 (no such host), 11002 (try again), 11003 (cannot be answered),
  // 11004 (no IPv4 address), or the code of a failing system call.
  virtual int ResolveName(const std::string& name, IPv4Address& address) = 0;

  // An IPv4 datagram socket, or kNoSocket.
  virtual SocketHandle OpenDatagramSocket() = 0;

  // Returns 0 or the error code.
  virtual int SetBroadcast(SocketHandle socket, bool enabled) = 0;

  // One datagram, no flags. Returns the bytes sent, or -1 with *error set.
  virtual std::ptrdiff_t SendTo(SocketHandle socket, const char* data, std::size_t size,
                                const IPv4Address& address, std::uint16_t port, int* error) = 0;

  // Shuts the socket down for sending and closes it; cannot fail.
  virtual void Release(SocketHandle socket) = 0;
};

// The platform's socket library.
SocketCalls& SystemSocketCalls();

// POSIX systems only: the Winsock-style code for an errno value (one
// without a code passes as it is), and for a getaddrinfo result.
int SocketCodeFromErrno(int error);
int LookupCodeFromGai(int result);

// What new endpoints use: the system's calls, or a test's stand-in.
SocketCalls& CurrentSocketCalls();

// Puts calls in place of the current ones for the life of this object.
class ScopedSocketCalls {
 public:
  explicit ScopedSocketCalls(SocketCalls& calls);
  ~ScopedSocketCalls();
  ScopedSocketCalls(const ScopedSocketCalls&) = delete;
  ScopedSocketCalls& operator=(const ScopedSocketCalls&) = delete;

 private:
  SocketCalls* previous_;
};

}  // namespace net
