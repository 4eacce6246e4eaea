// How an endpoint turns its host text into an IPv4 address.
#pragma once

#include <string_view>

#include "net/socket_calls.h"

namespace net {

// Four pieces of decimal digits separated by full stops, each 0 to 255;
// leading zeros do not make a piece octal. Nothing else is accepted.
bool ParseDottedQuad(std::string_view text, IPv4Address& address);

// "LOCALHOST" in any case is 127.0.0.1 and a dotted quad is its own
// address, neither looked up; any other text is looked up by name through
// calls. Raises EIdSocketError with the lookup's code on failure.
IPv4Address ResolveHost(const std::string& host, SocketCalls& calls);

}  // namespace net
