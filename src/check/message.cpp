#include "check/message.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/errors.h"

namespace check {

namespace {

constexpr std::array<std::string_view, 8> kSeverityNames = {"emerg",   "alert",  "crit", "err",
                                                            "warning", "notice", "info", "debug"};
constexpr std::array<std::string_view, 24> kFacilityNames = {
    "kern",   "user",   "mail",     "daemon", "auth",   "syslog",   "lpr",     "news",
    "uucp",   "cron",   "authpriv", "ftp",    "ntp",    "security", "console", "clock",
    "local0", "local1", "local2",   "local3", "local4", "local5",   "local6",  "local7"};

struct Word {
  std::string_view text;
  int value;
};
// The other names collectors give: rsyslog's and syslog-ng's for 13 and 14,
// and the old spellings of severities.
constexpr std::array<Word, 3> kOtherFacilities = {{{"audit", 13}, {"alert", 14}, {"solaris-cron", 15}}};
constexpr std::array<Word, 3> kOtherSeverities = {{{"panic", 0}, {"error", 3}, {"warn", 4}}};

// The longest machine name read: Linux allows 64 bytes, and the program
// asks for at most 253.
constexpr std::size_t kLongestName = 256;
// How far before the text a facility.severity word or a header is looked for.
constexpr std::size_t kClassificationReach = 1024;
constexpr std::size_t kLongestHeader = 48;
constexpr int kHighestPriority = 23 * 8 + 7;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordByte(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

// Reads a line from a position towards its start.
class Backwards {
 public:
  Backwards(std::string_view line, std::size_t at) : line_(line), at_(at) {}

  std::size_t at() const { return at_; }

  // Whether text stands just before the cursor; if so, steps over it.
  bool Expect(std::string_view text) {
    if (at_ < text.size() || line_.substr(at_ - text.size(), text.size()) != text) return false;
    at_ -= text.size();
    return true;
  }

  // count digits just before the cursor, as a number no larger than most.
  bool Number(std::size_t count, int most, int& value) {
    if (at_ < count) return false;
    value = 0;
    for (std::size_t i = at_ - count; i < at_; ++i) {
      if (!IsDigit(line_[i])) return false;
      value = value * 10 + (line_[i] - '0');
    }
    at_ -= count;
    return value <= most;
  }

  // The same after a separator of the sender's locale: one byte that is
  // not a digit, or none.
  bool NumberAfterSeparator(std::size_t count, int most, int& value) {
    if (at_ > 0 && !IsDigit(line_[at_ - 1])) --at_;
    return Number(count, most, value);
  }

 private:
  std::string_view line_;
  std::size_t at_;
};

std::optional<SentAt> ReadStamp(Backwards& text) {
  SentAt stamp;
  int year = 0;
  // From its end: "zzz", ".", "ss", "mm", "hh", " ", "yy", "mm", "dd".
  const bool read = text.Number(3, 999, stamp.millisecond) && text.Expect(".") &&
                    text.Number(2, 59, stamp.second) && text.NumberAfterSeparator(2, 59, stamp.minute) &&
                    text.NumberAfterSeparator(2, 23, stamp.hour) && text.Expect(" ") &&
                    text.Number(2, 99, year) && text.NumberAfterSeparator(2, 12, stamp.month) &&
                    text.NumberAfterSeparator(2, 31, stamp.day);
  if (!read) return std::nullopt;
  stamp.year = 2000 + year;
  try {
    runtime::EncodeDateTime(stamp);  // a day that month has, such as no 31/02
  } catch (const runtime::EConvertError&) {
    return std::nullopt;
  }
  return stamp;
}

// The first facility.severity word in text, as words of their own.
Classification FindWord(std::string_view text) {
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
    std::size_t start = dot;
    while (start > 0 && IsWordByte(text[start - 1])) --start;
    std::size_t end = dot + 1;
    while (end < text.size() && IsWordByte(text[end])) ++end;
    const std::string_view facility_word = text.substr(start, dot - start);
    const std::string_view severity_word = text.substr(dot + 1, end - dot - 1);
    Classification found;
    for (std::size_t i = 0; i < kFacilityNames.size(); ++i) {
      if (facility_word == kFacilityNames[i]) found.facility = static_cast<int>(i);
    }
    for (const Word& other : kOtherFacilities) {
      if (facility_word == other.text) found.facility = other.value;
    }
    for (std::size_t i = 0; i < kSeverityNames.size(); ++i) {
      if (severity_word == kSeverityNames[i]) found.severity = static_cast<int>(i);
    }
    for (const Word& other : kOtherSeverities) {
      if (severity_word == other.text) found.severity = other.value;
    }
    if (found.facility >= 0 && found.severity >= 0) {
      found.shown = text.substr(start, end - start);
      return found;
    }
  }
  return {};
}

// "<PRI>" in front of the header "MMM DD YYYY HH:MM:SS: " that ends at
// header_end, as a collector that keeps the raw message files it.
Classification FindPriority(std::string_view line, std::size_t header_end) {
  if (header_end < 2 || line.substr(header_end - 2, 2) != ": ") return {};
  const std::size_t header_last = header_end - 2;
  // Only as far back as a header can reach, so that a line of many
  // messages costs no more than its length.
  const std::size_t reach = header_last > kLongestHeader ? header_last - kLongestHeader : 0;
  const std::size_t found = line.substr(reach, header_last + 1 - reach).rfind('>');
  const std::size_t opening_end = found == std::string_view::npos ? found : reach + found;
  if (opening_end == std::string_view::npos || header_last - opening_end < 8 ||
      line.substr(opening_end, header_last - opening_end).find('<') != std::string_view::npos) {
    return {};
  }
  for (std::size_t digits = 3; digits >= 1; --digits) {
    Backwards text(line, opening_end);
    int priority = 0;
    if (text.Number(digits, kHighestPriority, priority) && text.Expect("<")) {
      Classification found;
      found.facility = priority / 8;
      found.severity = priority % 8;
      found.shown = line.substr(text.at(), opening_end + 1 - text.at());
      return found;
    }
  }
  return {};
}

}  // namespace

std::int64_t SentAt::Milliseconds() const {
  constexpr double kMillisecondsADay = 24.0 * 60 * 60 * 1000;
  return std::llround(runtime::EncodeDateTime(*this) * kMillisecondsADay);
}

std::string SentAt::Text() const {
  const auto two = [](int value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  };
  return std::to_string(year) + "-" + two(month) + "-" + two(day) + " " + two(hour) + ":" + two(minute) +
         ":" + two(second) + "." + two(millisecond / 10) + static_cast<char>('0' + millisecond % 10);
}

std::optional<Sighting> RecogniseMessage(std::string_view line, std::size_t at, std::size_t from) {
  if (line.substr(at, kMessageEnd.size()) != kMessageEnd) return std::nullopt;
  const std::size_t after = at + kMessageEnd.size();
  if (after < line.size() && IsDigit(line[after])) return std::nullopt;  // Facility=01 is not ours

  Sighting sighting;
  Backwards text(line, at);
  if (!text.Expect(", ") || !text.Number(1, 7, sighting.severity) || !text.Expect(" severity="))
    return std::nullopt;
  const std::optional<SentAt> stamp = ReadStamp(text);
  if (!stamp || !text.Expect(" at ")) return std::nullopt;
  sighting.sent_at = *stamp;

  const std::size_t name_end = text.at();
  constexpr std::string_view kBeforeName = "message ";
  // The name is looked for no further back than the longest one reaches.
  const std::size_t reach_back = kBeforeName.size() + kLongestName;
  const std::size_t name_reach = std::max(from, name_end > reach_back ? name_end - reach_back : 0);
  if (name_end < name_reach + kBeforeName.size()) return std::nullopt;
  const std::size_t found = line.substr(name_reach, name_end - name_reach).rfind(kBeforeName);
  if (found == std::string_view::npos) return std::nullopt;
  const std::size_t message = name_reach + found;
  const std::size_t name_start = message + kBeforeName.size();
  sighting.sender = line.substr(name_start, name_end - name_start);

  constexpr std::string_view kBeforeMessage = "SYSLOG test ";
  const bool whole_text =
      message >= kBeforeMessage.size() &&
      line.substr(message - kBeforeMessage.size(), kBeforeMessage.size()) == kBeforeMessage;
  const std::size_t text_start = whole_text ? message - kBeforeMessage.size() : message;
  // Not into the text of an earlier message of the same line, whose
  // classification is not this one's.
  const std::size_t reach =
      std::max(from, text_start > kClassificationReach ? text_start - kClassificationReach : 0);
  sighting.classification = FindWord(line.substr(reach, text_start - reach));
  if (!sighting.classification.Shown() && whole_text)
    sighting.classification = FindPriority(line, text_start);
  return sighting;
}

std::string_view SeverityName(int severity) {
  return severity >= 0 && severity < 8 ? kSeverityNames[static_cast<std::size_t>(severity)] : "";
}

std::string ClassificationText(int facility, int severity) {
  const std::string_view name = facility >= 0 && facility < 24
                                    ? kFacilityNames[static_cast<std::size_t>(facility)]
                                    : std::string_view("?");
  return std::string(name) + "." + std::string(SeverityName(severity));
}

}  // namespace check
