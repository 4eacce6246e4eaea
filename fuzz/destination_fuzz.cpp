// Any HOST[:PORT] text: the stamp tool either refuses it or keeps a text
// that fits the record, is a host text by its own reading, is given back
// unchanged when read again, and survives the record's round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "collector/record.h"
#include "stamp/host_text.h"
#include "stamp/stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  stamp::Destination destination;
  try {
    destination = stamp::ParseDestination(text);
  } catch (const stamp::StampError&) {
    return 0;
  }
  if (destination.host.empty() || destination.host.size() > collector::kHostRoom) std::abort();
  if (!stamp::IsHostText(destination.host) || destination.port == 0) std::abort();
  for (const char c : destination.host) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!allowed) std::abort();
  }
  const stamp::Destination again = stamp::ParseDestination(stamp::DestinationText(destination));
  if (again.host != destination.host || again.port != destination.port) std::abort();

  const collector::Record record = collector::MakeRecord(destination.host, destination.port);
  if (!collector::ValuesIntact(record.data()) || collector::PortOf(record.data()) != destination.port)
    std::abort();
  const std::string_view kept(reinterpret_cast<const char*>(record.data() + collector::kHostAt),
                              collector::HostLengthOf(record.data()));
  if (kept != destination.host) std::abort();
  return 0;
}
