#include "net/host_address.h"

#include "runtime/ascii.h"
#include "runtime/errors.h"

namespace net {

namespace {

constexpr int kHostNotFound = 11001;

}  // namespace

bool ParseDottedQuad(std::string_view text, IPv4Address& address) {
  IPv4Address parsed;
  for (int piece = 0; piece < 4; ++piece) {
    if (piece > 0) {
      if (text.empty() || text.front() != '.') return false;
      text.remove_prefix(1);
    }
    unsigned value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[digits] - '0');
      if (value > 255) return false;
      ++digits;
    }
    if (digits == 0) return false;
    parsed.bytes[piece] = static_cast<std::uint8_t>(value);
    text.remove_prefix(digits);
  }
  if (!text.empty()) return false;
  address = parsed;
  return true;
}

IPv4Address ResolveHost(const std::string& host, SocketCalls& calls) {
  IPv4Address address;
  if (runtime::EqualsIgnoringAsciiCase(host, "LOCALHOST")) {
    address.bytes[0] = 127;
    address.bytes[3] = 1;
    return address;
  }
  if (ParseDottedQuad(host, address)) return address;
  // A resolver reads names as C strings; one with a NUL inside would be
  // looked up as the part before it, which is some other host.
  if (host.find('\0') != std::string::npos) runtime::Raise<runtime::EIdSocketError>(kHostNotFound);
  if (const int error = calls.ResolveName(host, address)) runtime::Raise<runtime::EIdSocketError>(error);
  return address;
}

}  // namespace net
