// What the tool prints of the runs it found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/fleet.h"
#include "check/message_log.h"

namespace check {

// A run: one line with the sender, when its first message was composed
// and how many of the eight arrived; then a row for each severity.
std::string RunReport(const Run& run, const std::vector<std::string>& file_names);

// A machine of a report of many: a complete one in one line, an
// incomplete one with its rows, a silent one in one line; one found but
// not expected says so.
std::string MachineReport(const Machine& machine, const std::vector<std::string>& file_names);

// A machine as one line of JSON, without its line end: its name, status,
// the time of its run's first stamp, and for each severity whether it
// arrived, where it was filed and how it was classified.
std::string MachineJson(const Machine& machine, const std::vector<std::string>& file_names);

// One line for a sender's messages set apart as stamped ahead of the clock.
std::string AheadReport(const AheadOfClock& ahead);

// Bytes as a person reads them: "999 bytes", "3.4 kB", "1.1 GB".
std::string ByteCount(std::uint64_t bytes);

}  // namespace check
