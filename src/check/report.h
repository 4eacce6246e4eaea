// What the tool prints of the runs it found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/message_log.h"

namespace check {

// A run: one line with the sender, when its first message was composed
// and how many of the eight arrived; then a row for each severity.
std::string RunReport(const Run& run, const std::vector<std::string>& file_names);

// One line for a sender's messages set apart as stamped ahead of the clock.
std::string AheadReport(const AheadOfClock& ahead);

// Bytes as a person reads them: "999 bytes", "3.4 kB", "1.1 GB".
std::string ByteCount(std::uint64_t bytes);

}  // namespace check
