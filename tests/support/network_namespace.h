// Tests that send real datagrams run in a network namespace of their own,
// so that they can use port 514 without meeting anything on the machine.
#pragma once

#include <string>

namespace testsupport {

// Brings the namespace's loopback interface up (with 127.0.0.1) or down
// (without any address, so that nothing can be sent).
void SetLoopback(bool up);

// Makes name lookups in the namespace ask a DNS server at server_address
// (port 53) for as long as this object lives, with a one-second timeout and
// one try; then only the hosts file again.
class ScopedNameServer {
 public:
  explicit ScopedNameServer(const char* server_address);
  ~ScopedNameServer();
  ScopedNameServer(const ScopedNameServer&) = delete;
  ScopedNameServer& operator=(const ScopedNameServer&) = delete;
};

// Lays text over the namespace's hosts file for as long as this object lives.
class ScopedHostsFile {
 public:
  explicit ScopedHostsFile(const std::string& text);
  ~ScopedHostsFile();
  ScopedHostsFile(const ScopedHostsFile&) = delete;
  ScopedHostsFile& operator=(const ScopedHostsFile&) = delete;
};

// Replaces the namespace's local route to 127.0.0.1 by an unreachable one,
// so that sending there fails as with no route to the host, and puts it
// back when it goes.
class ScopedUnreachableRoute {
 public:
  ScopedUnreachableRoute();
  ~ScopedUnreachableRoute();
  ScopedUnreachableRoute(const ScopedUnreachableRoute&) = delete;
  ScopedUnreachableRoute& operator=(const ScopedUnreachableRoute&) = delete;
};

// What stops the namespace from being made, or "" once the test process
// runs inside one.
const std::string& NamespaceProblem();

// Whether the process runs as root, and so should have its namespace.
bool RunsAsRoot();

}  // namespace testsupport

// Skips the test where no private namespace can be made for want of root,
// and fails it where root could not make one.
#define REQUIRE_PRIVATE_NETWORK()                                                                         \
  do {                                                                                                    \
    if (!testsupport::NamespaceProblem().empty()) {                                                       \
      if (testsupport::RunsAsRoot()) FAIL() << "no private network: " << testsupport::NamespaceProblem(); \
      GTEST_SKIP() << "needs root for a private network namespace: " << testsupport::NamespaceProblem();  \
    }                                                                                                     \
  } while (0)
