// Finds syslogtest's messages in a line, whether a collector wrote it as
// text or a store as JSON.
#pragma once

#include <string_view>

#include "check/message.h"

namespace check {

// Calls found with each message that line holds.
void FindMessages(std::string_view line, const FoundMessage& found);

}  // namespace check
