// Tests that send real datagrams run in a network namespace of their own,
// so that they can use port 514 without meeting anything on the machine.
#pragma once

#include <string>

namespace testsupport {

// Brings the namespace's loopback interface up (with 127.0.0.1) or down
// (without any address, so that nothing can be sent).
void SetLoopback(bool up);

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
