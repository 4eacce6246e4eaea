// Lines of JSON: a store's records read back, one object a line
// (journalctl -o json, psql's row_to_json, jq -c), a document of many on
// one line, or a line of a document printed over many.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/message.h"

namespace check {

// Whether line is a JSON document; if so, calls found with each message
// that a string of it holds, classified as the fields of the record (the
// object) holding that string say, or else as its text shows.
bool ReadJsonRecords(std::string_view line, const FoundMessage& found);

// The text of the JSON string in line that holds the byte at `at`,
// unescaped; nothing where no string can be seen to hold it within a
// bounded stretch either side.
std::optional<std::string> JsonStringAround(std::string_view line, std::size_t at);

}  // namespace check
