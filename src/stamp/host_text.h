// Which texts a program of ours may be pointed at: a dotted quad, or a host
// name that a resolver can look up.
#pragma once

#include <string>
#include <string_view>

namespace stamp {

// 'text' in quotes, each byte that a terminal might act on written as \xNN.
std::string Quoted(std::string_view text);

// The text as the record keeps it: a dotted quad written without leading
// zeros, a host name (LOCALHOST among them) as given. Raises StampError
// with the reason for anything else.
std::string CheckedHostText(std::string_view text);

// Whether a record's text is one CheckedHostText keeps as it is.
bool IsHostText(std::string_view text);

}  // namespace stamp
