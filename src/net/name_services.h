// Which name services a lookup may use. A statically linked program cannot
// load the machine's name service modules: they belong to its C library,
// not to the one linked in. It keeps to the two services built into its
// own (the hosts file and DNS), in the order the machine lists them.
#pragma once

#include <string>
#include <string_view>

namespace net {

// The "hosts:" line of an nsswitch.conf text with every service but
// "files" and "dns" left out, each with the actions that follow it;
// "files dns" where none is left, or where the text has no such line.
std::string BuiltInHostServices(std::string_view nsswitch);

// Before each lookup: nothing for a program that loads the machine's own
// modules; for a statically linked one, the services above, read anew.
void PrepareNameLookup();

}  // namespace net
