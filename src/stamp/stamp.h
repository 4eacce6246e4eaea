// What the stamp tool does to a program's bytes, apart from the files.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "collector/record.h"

namespace stamp {

// A refusal, with the one line the tool writes for it.
class StampError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "ADDRESS[:PORT]": a plain dotted quad, each number of one to three
// digits and at most 255, as the build accepts, and a port from 1 to
// 65535, 514 where none is given.
collector::Destination ParseDestination(std::string_view text);

// Points program, the bytes of a whole Linux or Windows program of ours,
// at destination: finds its one collector record, checks it, and writes
// the new values into it. Nothing else changes. Raises StampError for
// anything that is not such a program, or is damaged.
void StampProgram(std::string& program, const collector::Destination& destination);

// Where program, checked as StampProgram checks it, sends.
collector::Destination ReadDestination(std::string_view program);

// "10.1.2.3:514"
std::string DestinationText(const collector::Destination& destination);

// Whether program is a Windows program, which Windows runs only under a
// name that ends in ".exe".
bool IsWindowsProgram(std::string_view program);

// Whether a name ends in ".exe", in any letter case.
bool HasWindowsProgramName(std::string_view name);

}  // namespace stamp
