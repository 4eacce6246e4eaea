/*
 * Reduces an nsswitch.conf text to the services on its last "hosts:" line that are files or dns,
 * keeping each one's bracketed actions, and falls back to "files dns" when none remain. HostsEntry
 * finds that line's text, and BuiltInHostServices splits it into service and action tokens.
 */
#include "net/name_services.h"

#include <cstddef>

#include "runtime/ascii.h"

namespace net {

namespace {

constexpr std::string_view kDefault = "files dns";
constexpr std::string_view kBlanks = " \t\r";

bool IsBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

// The text after "hosts:" on the last line that names the database, as
// the C library takes the last; comments cut off.
std::string_view HostsEntry(std::string_view text) {
  std::string_view found;
  bool any = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline, end is npos, so the line is all that is left and text empties, which ends
    // the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = line.substr(0, line.find('#'));
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view database = line.substr(0, colon);
    while (!database.empty() && IsBlank(database.back())) database.remove_suffix(1);
    if (runtime::EqualsIgnoringAsciiCase(database, "hosts")) {
      found = line.substr(colon + 1);
      any = true;
    }
  }
  return any ? found : std::string_view();
}

}  // namespace

std::string BuiltInHostServices(std::string_view nsswitch) {
  std::string_view entry = HostsEntry(nsswitch);
  std::string services;
  // Actions that come before any service are dropped, since keeping starts false.
  bool keeping = false;
  while (true) {
    while (!entry.empty() && IsBlank(entry.front())) entry.remove_prefix(1);
    if (entry.empty()) break;
    std::size_t size = 0;
    if (entry.front() == '[') {
      // Actions, which belong to the service before them.
      size = entry.find(']');
      // An unclosed bracket takes the rest of the entry.
      size = size == std::string_view::npos ? entry.size() : size + 1;
    } else {
      while (size < entry.size() && !IsBlank(entry[size]) && entry[size] != '[') ++size;
    }
    const std::string_view token = entry.substr(0, size);
    entry.remove_prefix(size);
    // An action keeps the choice made for the service before it: "files mdns4 [NOTFOUND=return]
    // dns" gives "files dns".
    if (token.front() != '[') keeping = token == "files" || token == "dns";
    if (!keeping) continue;
    if (!services.empty()) services += ' ';
    services += token;
  }
  return services.empty() ? std::string(kDefault) : services;
}

}  // namespace net
