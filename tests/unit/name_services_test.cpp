#include "net/name_services.h"

#include <gtest/gtest.h>

namespace {

// Only the hosts file and DNS, in the machine's order, each with the
// actions that follow it; a module and its actions are left out whole.
TEST(BuiltInHostServices, KeepsTheHostsFileAndDnsInTheMachinesOrder) {
  const struct {
    const char* nsswitch;
    const char* expected;
  } cases[] = {
      {"hosts: files dns\n", "files dns"},
      {"hosts:          files mdns4_minimal [NOTFOUND=return] dns myhostname\n", "files dns"},
      {"hosts: mdns4_minimal [NOTFOUND=return] sss resolve [!UNAVAIL=return] dns files\n", "dns files"},
      {"hosts: dns [!UNAVAIL=return] files\n", "dns [!UNAVAIL=return] files"},
      {"hosts: files[NOTFOUND=return]dns\n", "files [NOTFOUND=return] dns"},
      {"passwd: files\n# hosts: dns\nhosts: files # dns\n", "files"},
      {"HOSTS:\tdns\r\n", "dns"},
      {"hosts: files dns\nhosts: dns\n", "dns"},  // the last line holds, as for the C library
      {"hosts: sss resolve\n", "files dns"},
      {"hosts:\n", "files dns"},
      {"passwd: files\n", "files dns"},
      {"", "files dns"},
      {"hosts: dns [NOTFOUND=return", "dns [NOTFOUND=return"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nsswitch);
    EXPECT_EQ(net::BuiltInHostServices(c.nsswitch), c.expected);
  }
}

}  // namespace
