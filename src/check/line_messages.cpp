#include "check/line_messages.h"

#include <optional>
#include <string>

#include "check/json_records.h"

namespace check {

namespace {

bool MayBeJson(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first != std::string_view::npos && (line[first] == '{' || line[first] == '[');
}

}  // namespace

void FindMessages(std::string_view line, const FoundMessage& found) {
  if (MayBeJson(line) && ReadJsonRecords(line, found)) return;
  // Text, or JSON that is not whole here: a line of a document printed
  // over many lines, or a piece of a line too long to hold. A message that
  // JSON escaped ("13\/12\/26") is read from its string, decoded.
  std::size_t from = 0;
  std::size_t decoded_until = 0;
  for (std::size_t at = line.find(kMessageEnd); at != std::string_view::npos;) {
    const std::size_t next = line.find(kMessageEnd, at + kMessageEnd.size());
    if (std::optional<Sighting> sighting = RecogniseMessage(line, at, from, next)) {
      found(*sighting);
    } else if (at >= decoded_until) {
      if (const std::optional<std::string> text = JsonStringAround(line, at)) FindTextMessages(*text, found);
      // Up to the next quote, each message's string is this one: read once.
      decoded_until = line.find('"', at);
    }
    from = at + kMessageEnd.size();
    at = next;
  }
}

}  // namespace check
