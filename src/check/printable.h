// Text written by others, made safe to print: a log line is written by
// whoever sent the datagram, and a file name by whoever could make it.
#pragma once

#include <string>
#include <string_view>

namespace check {

// text as printed: each C0 control byte and DEL as "?", so that a name can
// neither move the cursor nor end a line of the report; each byte that is
// not part of valid UTF-8 as "\x9b"; each character a terminal may act on
// or that changes how others show (C1 controls, bidirectional controls,
// the other format characters, line and paragraph separators) as
// "\u202e" (or "\U000e0001" beyond U+FFFF). Printable UTF-8 stays as it is.
std::string Printable(std::string_view text);

}  // namespace check
