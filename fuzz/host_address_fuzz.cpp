// Any host text: the dotted-quad test accepts exactly four decimal pieces of
// at most 255, and only texts that are neither LOCALHOST, a dotted quad nor
// hold a NUL byte reach the resolver, whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/host_address.h"
#include "runtime/errors.h"
#include "support/scripted_socket_calls.h"

namespace {

// What a dotted quad must look like, written the plain way.
bool LooksLikeDottedQuad(const std::string& text) {
  int pieces = 1;
  unsigned long value = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (c == '.') {
      if (digits == 0 || value > 255) return false;
      ++pieces;
      value = 0;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      value = value > 1000 ? value : value * 10 + static_cast<unsigned long>(c - '0');
      ++digits;
    } else {
      return false;
    }
  }
  return pieces == 4 && digits > 0 && value <= 255;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string host(reinterpret_cast<const char*>(data), size);

  net::IPv4Address address;
  if (net::ParseDottedQuad(host, address) != LooksLikeDottedQuad(host)) std::abort();

  ScriptedSocketCalls calls;
  try {
    net::ResolveHost(host, calls);
  } catch (const runtime::EIdSocketError& error) {
    if (error.Code() != 11001 || host.find('\0') == std::string::npos) std::abort();
  }
  const bool looked_up = !calls.log.empty();
  if (looked_up && (calls.log.size() != 1 || calls.log[0] != "resolve " + host)) std::abort();
  if (looked_up && LooksLikeDottedQuad(host)) std::abort();
  return 0;
}
