// Any bytes as one line of a store's records: whatever JSON or near-JSON it
// is, reading it ends in time its length bounds, every message taken is
// one of syslogtest's with a classification that exists, and what would
// be printed of it holds no byte a terminal acts on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "check/line_messages.h"
#include "check/printable.h"
#include "safe_to_print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  check::FindMessages(line, [](const check::Sighting& sighting) {
    const check::Classification& shown = sighting.classification;
    if (sighting.severity < 0 || sighting.severity > 7 || sighting.sender.size() > 256 ||
        shown.facility > 23 || shown.severity > 7 || (shown.facility >= 0 && !shown.Shown()) ||
        !SafeToPrint(check::Printable(sighting.sender)) || !SafeToPrint(check::Printable(shown.shown))) {
      std::abort();
    }
  });
  return 0;
}
