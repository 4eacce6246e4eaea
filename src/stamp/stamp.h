// What the stamp tool does to a program's bytes, apart from the files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace stamp {

// A collector as a record holds it: the host text and the UDP port.
struct Destination {
  std::string host;
  std::uint16_t port = 0;
};

// A refusal, with the one line the tool writes for it.
class StampError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "HOST[:PORT]": a plain dotted quad, each number of one to three digits
// and at most 255, as the build accepts, or a host name (see host_text.h);
// and a port from 1 to 65535, 514 where none is given.
Destination ParseDestination(std::string_view text);

// Points program, the bytes of a whole Linux or Windows program of ours,
// at destination: finds its one collector record, checks it, and writes
// the new values into it. Nothing else changes. Raises StampError for
// anything that is not such a program, or is damaged.
void StampProgram(std::string& program, const Destination& destination);

// Where program, checked as StampProgram checks it, sends.
Destination ReadDestination(std::string_view program);

// "10.1.2.3:514", "collector.example.com:514"
std::string DestinationText(const Destination& destination);

// Whether program is a Windows program, which Windows runs only under a
// name that ends in ".exe".
bool IsWindowsProgram(std::string_view program);

// Whether a name ends in ".exe", in any letter case.
bool HasWindowsProgramName(std::string_view name);

}  // namespace stamp
