// How a collector filed a message, where what it wrote shows it, and the
// names collectors and stores give facilities and severities.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace check {

// The collector's facility and severity of a message, as it filed it.
struct Classification {
  int facility = -1;  // -1: not shown
  int severity = -1;  // -1: not shown, and then the facility is not either
  std::string shown;  // as the line has it, or as it reads once decoded

  bool Shown() const { return severity >= 0; }
  // Whether it is what was sent, facility 0 and the severity sent, as far
  // as it shows.
  bool AsSent(int sent_severity) const { return facility <= 0 && severity == sent_severity; }
};

// "emerg" to "debug", for severities 0 to 7.
std::string_view SeverityName(int severity);

// "kern.emerg" for facility 0, severity 0; "local7.debug" for 23, 7; the
// severity's name alone where the facility is not known (-1).
std::string ClassificationText(int facility, int severity);

// A severity or a facility as collectors and stores write it: its number,
// or one of its names in any letter case ("emerg", "Emergency", "KERN",
// "kernel", "local7").
std::optional<int> SeverityValue(std::string_view text);
std::optional<int> FacilityValue(std::string_view text);

// The classification that a collector wrote around a message's text:
// before is the part of the line ahead of the text (back to an earlier
// message), after the part behind it. What it looks for, in this order:
//   a facility.severity word, in any letter case or as numbers: kern.emerg,
//     KERN.EMERG, 0.0
//   facility=kern severity=emerg
//   "<PRI>" ahead of a header the collector wrote: an RFC 3339 stamp, RFC
//     5424's version 1, or a stamp "Mmm dd hh:mm:ss"
// and then the words in after. A "<PRI>" followed by the sender's own
// header is the datagram as it was received, not how it was filed, and is
// never taken for a classification.
Classification FindClassification(std::string_view before, std::string_view after);

}  // namespace check
