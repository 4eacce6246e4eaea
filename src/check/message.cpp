#include "check/message.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "runtime/errors.h"

namespace check {

namespace {

// The longest machine name read: Linux allows 64 bytes, and the program
// asks for at most 253.
constexpr std::size_t kLongestName = 256;
// How far before and after the text a collector's classification is looked for.
constexpr std::size_t kClassificationReach = 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a line from a position towards its start.
class Backwards {
 public:
  Backwards(std::string_view line, std::size_t at) : line_(line), at_(at) {}

  std::size_t at() const { return at_; }

  // Whether text stands just before the cursor; if so, steps over it.
  bool Expect(std::string_view text) {
    if (at_ < text.size() || !std::equal(text.begin(), text.end(), line_.begin() + (at_ - text.size())))
      return false;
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

  // The count bytes just before the cursor, stepped over; none where
  // fewer stand there.
  std::optional<std::string_view> Take(std::size_t count) {
    if (at_ < count) return std::nullopt;
    at_ -= count;
    return line_.substr(at_, count);
  }

  // Puts the cursor back at, where it stood before a Take.
  void Return(std::size_t at) { at_ = at; }

 private:
  std::string_view line_;
  std::size_t at_;
};

// The stamp as nearly every locale writes it, "dd/mm/yy hh:mm:ss.zzz"
// with a separator of one byte that is not a digit for each "/" and ":",
// read at once: a fleet's log holds hundreds of thousands. These are the
// bytes that reading it piece by piece takes; what is out of range there,
// counting its milliseconds refuses.
bool ReadUsualStamp(Backwards& text, SentAt& stamp, int& year) {
  const std::size_t at = text.at();
  const std::optional<std::string_view> bytes = text.Take(21);
  if (!bytes) return false;
  // Above 9 where it is not a digit.
  const auto digit = [&bytes](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>((*bytes)[i])) - '0';
  };
  static constexpr std::array<std::size_t, 15> kDigits = {0,  1,  3,  4,  6,  7,  9, 10,
                                                          12, 13, 15, 16, 18, 19, 20};
  static constexpr std::array<std::size_t, 4> kSeparators = {2, 5, 11, 14};
  // Each test taken, without a branch for each.
  bool shaped = (*bytes)[8] == ' ' && (*bytes)[17] == '.';
  for (const std::size_t i : kDigits) shaped &= digit(i) <= 9;
  for (const std::size_t i : kSeparators) shaped &= digit(i) > 9;
  if (!shaped) {
    text.Return(at);
    return false;
  }
  const auto two = [&digit](std::size_t i) { return static_cast<int>(digit(i) * 10 + digit(i + 1)); };
  stamp.day = two(0);
  stamp.month = two(3);
  year = two(6);
  stamp.hour = two(9);
  stamp.minute = two(12);
  stamp.second = two(15);
  stamp.millisecond = two(18) * 10 + static_cast<int>(digit(20));
  return true;
}

// The stamp, and its milliseconds, counted as they are checked.
std::optional<std::pair<SentAt, std::int64_t>> ReadStamp(Backwards& text) {
  SentAt stamp;
  int year = 0;
  // From its end: "zzz", ".", "ss", "mm", "hh", " ", "yy", "mm", "dd".
  const bool read =
      ReadUsualStamp(text, stamp, year) ||
      (text.Number(3, 999, stamp.millisecond) && text.Expect(".") && text.Number(2, 59, stamp.second) &&
       text.NumberAfterSeparator(2, 59, stamp.minute) && text.NumberAfterSeparator(2, 23, stamp.hour) &&
       text.Expect(" ") && text.Number(2, 99, year) && text.NumberAfterSeparator(2, 12, stamp.month) &&
       text.NumberAfterSeparator(2, 31, stamp.day));
  if (!read) return std::nullopt;
  stamp.year = 2000 + year;
  try {
    // A day that month has, such as no 31/02.
    return std::make_pair(stamp, runtime::EncodeDateTimeMilliseconds(stamp));
  } catch (const runtime::EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

std::int64_t SentAt::Milliseconds() const { return runtime::EncodeDateTimeMilliseconds(*this); }

SentAt SentAt::FromMilliseconds(std::int64_t milliseconds) {
  SentAt sent_at;
  static_cast<runtime::DateTimeParts&>(sent_at) = runtime::DecodeDateTimeMilliseconds(milliseconds);
  return sent_at;
}

std::string SentAt::Text() const {
  std::string text;
  AppendText(text);
  return text;
}

void SentAt::AppendText(std::string& text) const {
  char stamp[] = "yyyy-mm-dd hh:mm:ss.zzz";
  const auto put = [&stamp](std::size_t at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10)
      stamp[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  };
  put(5, month, 2);
  put(8, day, 2);
  put(11, hour, 2);
  put(14, minute, 2);
  put(17, second, 2);
  put(20, millisecond, 3);
  // A stamp's year has four digits; one read back from a count may not.
  if (year >= 1000 && year <= 9999) {
    put(0, year, 4);
    text += stamp;
  } else {
    text += std::to_string(year);
    text += std::string_view(stamp).substr(4);
  }
}

std::optional<Sighting> RecogniseMessage(std::string_view line, std::size_t at, std::size_t from,
                                         std::size_t until) {
  if (line.substr(at, kMessageEnd.size()) != kMessageEnd) return std::nullopt;
  const std::size_t after_text = at + kMessageEnd.size();
  if (after_text < line.size() && IsDigit(line[after_text])) return std::nullopt;  // Facility=01 is not ours

  Sighting sighting;
  Backwards text(line, at);
  if (!text.Expect(", ") || !text.Number(1, 7, sighting.severity) || !text.Expect(" severity="))
    return std::nullopt;
  const std::optional<std::pair<SentAt, std::int64_t>> stamp = ReadStamp(text);
  if (!stamp || !text.Expect(" at ")) return std::nullopt;
  std::tie(sighting.sent_at, sighting.sent_milliseconds) = *stamp;

  const std::size_t name_end = text.at();
  constexpr std::string_view kBeforeName = "message ";
  // The name is looked for no further back than the longest one reaches.
  const std::size_t reach_back = kBeforeName.size() + kLongestName;
  const std::size_t name_reach = std::max(from, name_end > reach_back ? name_end - reach_back : 0);
  if (name_end < name_reach + kBeforeName.size()) return std::nullopt;
  // Backwards from the name's end, the first byte first: names are short.
  std::size_t message = name_end - kBeforeName.size();
  while (line[message] != 'm' || line.compare(message, kBeforeName.size(), kBeforeName) != 0) {
    if (message == name_reach) return std::nullopt;
    --message;
  }
  const std::size_t name_start = message + kBeforeName.size();
  sighting.sender = line.substr(name_start, name_end - name_start);

  constexpr std::string_view kBeforeMessage = "SYSLOG test ";
  const bool whole_text =
      message >= kBeforeMessage.size() &&
      line.substr(message - kBeforeMessage.size(), kBeforeMessage.size()) == kBeforeMessage;
  const std::size_t text_start = whole_text ? message - kBeforeMessage.size() : message;
  // Not into the text of an earlier message of the same line, nor of a
  // later one, whose classification is not this one's.
  const std::size_t reach =
      std::max(from, text_start > kClassificationReach ? text_start - kClassificationReach : 0);
  // Nor into a later message's own text, whose "Facility=0" is no field.
  until = std::min(until, line.find(kMessageEnd, after_text));
  const std::size_t after_end =
      std::max(after_text, std::min({line.size(), until, after_text + kClassificationReach}));
  std::string_view after = line.substr(after_text, after_end - after_text);
  // What stands before a later message's text is that message's own.
  for (const std::string_view later : {std::string_view("SYSLOG test "), std::string_view("message ")})
    after = after.substr(0, after.find(later));
  sighting.classification = FindClassification(line.substr(reach, text_start - reach), after);
  return sighting;
}

void FindTextMessages(std::string_view text, const FoundMessage& found) {
  std::size_t from = 0;
  for (std::size_t at = text.find(kMessageEnd); at != std::string_view::npos;) {
    const std::size_t next = text.find(kMessageEnd, at + kMessageEnd.size());
    if (std::optional<Sighting> sighting = RecogniseMessage(text, at, from, next)) found(*sighting);
    from = at + kMessageEnd.size();
    at = next;
  }
}

}  // namespace check
