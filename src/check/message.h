// syslogtest's messages as a collector files them. A message is known by
// the part of its text that every collector keeps:
//   message NAME at STAMP severity=S, Facility=0
// where STAMP is the sender's dd/mm/yy hh:mm:ss.zzz with whatever date and
// time separators its locale gave (one byte or none), read by its digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "check/classification.h"
#include "runtime/datetime.h"

namespace check {

// How every message's text ends; the search for messages starts here.
inline constexpr std::string_view kMessageEnd = "Facility=0";

// The sender's local time when it composed the message, from its stamp;
// the stamp gives the year modulo 100, read as 2000 to 2099.
struct SentAt : runtime::DateTimeParts {
  // Milliseconds since the date-time values' day 0, 1899-12-30, to order
  // stamps and measure gaps.
  std::int64_t Milliseconds() const;
  static SentAt FromMilliseconds(std::int64_t milliseconds);
  // "2026-12-13 04:07:07.000"
  std::string Text() const;
  // The same, added to text: a report of many writes one for each.
  void AppendText(std::string& text) const;
};

struct Sighting {
  std::string sender;
  SentAt sent_at;
  // sent_at's Milliseconds(), where the recogniser counted them already:
  // the thread that keeps every message then need not count them again.
  std::optional<std::int64_t> sent_milliseconds;
  int severity = 0;
  Classification classification;
};

// The message whose text ends with the kMessageEnd that starts at `at` in
// line, or nothing where the text before it is not one of syslogtest's.
// Nothing before `from` is read: it belongs to an earlier message of the
// line; nor anything from `until` on, where a later message's end stands.
// Each call reads a bounded stretch of the line, whatever its length.
std::optional<Sighting> RecogniseMessage(std::string_view line, std::size_t at, std::size_t from = 0,
                                         std::size_t until = std::string_view::npos);

// Called with each message found, which it may take.
using FoundMessage = std::function<void(Sighting&)>;

// Calls found with each message that text holds, as a collector wrote it.
void FindTextMessages(std::string_view text, const FoundMessage& found);

}  // namespace check
