// The collector this program sends to, as its record says.
#pragma once

#include <cstdint>
#include <string>

namespace collector {

// The collector's host text: a dotted quad such as "127.0.0.1", or a host
// name, which every send looks up anew.
std::string CollectorAddress();

// The collector's UDP port, 514 unless the build or a stamp said otherwise.
std::uint16_t CollectorPort();

}  // namespace collector
