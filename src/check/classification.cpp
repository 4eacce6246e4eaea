#include "check/classification.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "runtime/ascii.h"

namespace check {

namespace {

struct Name {
  std::string_view text;
  int value;
};

constexpr std::array<std::string_view, 8> kSeverityNames = {"emerg",   "alert",  "crit", "err",
                                                            "warning", "notice", "info", "debug"};
constexpr std::array<std::string_view, 24> kFacilityNames = {
    "kern",   "user",   "mail",     "daemon", "auth",   "syslog",   "lpr",     "news",
    "uucp",   "cron",   "authpriv", "ftp",    "ntp",    "security", "console", "clock",
    "local0", "local1", "local2",   "local3", "local4", "local5",   "local6",  "local7"};

// Other words collectors write: rsyslog's and syslog-ng's for facilities
// 13 to 15, and the old spellings of severities.
constexpr std::array<Name, 3> kOtherFacilityWords = {{{"audit", 13}, {"alert", 14}, {"solaris-cron", 15}}};
constexpr std::array<Name, 3> kOtherSeverityWords = {{{"panic", 0}, {"error", 3}, {"warn", 4}}};
// The labels stores give beside the numbers (Logstash's, Graylog's, ECS's),
// which only a store's field holds, never a word of a line.
constexpr std::array<Name, 3> kSeverityLabels = {{{"emergency", 0}, {"critical", 2}, {"informational", 6}}};
constexpr std::array<Name, 12> kFacilityLabels = {{{"kernel", 0},
                                                   {"user-level", 1},
                                                   {"system", 3},
                                                   {"system daemon", 3},
                                                   {"security/authorization", 4},
                                                   {"syslogd", 5},
                                                   {"line printer", 6},
                                                   {"network news", 7},
                                                   {"log audit", 13},
                                                   {"log alert", 14},
                                                   {"clock daemon", 9},
                                                   {"scheduling daemon", 9}}};

constexpr int kHighestPriority = 23 * 8 + 7;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsWordByte(char c) { return IsDigit(c) || IsLetter(c) || c == '-'; }

bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), IsDigit);
}

int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

template <std::size_t N>
std::optional<int> Named(const std::array<std::string_view, N>& names, std::string_view text) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (runtime::EqualsIgnoringAsciiCase(names[i], text)) return static_cast<int>(i);
  }
  return std::nullopt;
}

template <std::size_t N>
std::optional<int> Named(const std::array<Name, N>& names, std::string_view text) {
  for (const Name& name : names) {
    if (runtime::EqualsIgnoringAsciiCase(name.text, text)) return name.value;
  }
  return std::nullopt;
}

std::optional<int> SeverityWord(std::string_view word) {
  if (auto value = Named(kSeverityNames, word)) return value;
  return Named(kOtherSeverityWords, word);
}

std::optional<int> FacilityWord(std::string_view word) {
  if (auto value = Named(kFacilityNames, word)) return value;
  return Named(kOtherFacilityWords, word);
}

Classification Classified(int facility, int severity, std::string_view shown) {
  Classification found;
  found.facility = facility;
  found.severity = severity;
  found.shown = shown;
  return found;
}

// The first facility.severity word of text: names, or the numbers as in
// "0.0", standing as a word of its own (not inside "127.0.0.1" or a host
// name such as "news.info.example").
Classification FindWord(std::string_view text) {
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
    std::size_t start = dot;
    while (start > 0 && IsWordByte(text[start - 1])) --start;
    std::size_t end = dot + 1;
    while (end < text.size() && IsWordByte(text[end])) ++end;
    const char before = start > 0 ? text[start - 1] : ' ';
    const char after = end < text.size() ? text[end] : ' ';
    if (before == '.' || after == '.') continue;
    const std::string_view facility_word = text.substr(start, dot - start);
    const std::string_view severity_word = text.substr(dot + 1, end - dot - 1);
    std::optional<int> facility;
    std::optional<int> severity;
    if (AllDigits(facility_word) && AllDigits(severity_word)) {
      // Numbers only between blanks and brackets: a time or an address has
      // other bytes around its dots.
      const auto apart = [](char c) {
        return c == ' ' || c == '\t' || c == '[' || c == ']' || c == '(' || c == ')';
      };
      if (severity_word.size() == 1 && apart(before) && (apart(after) || after == ':')) {
        facility = Number(facility_word) <= 23 ? std::optional<int>(Number(facility_word)) : std::nullopt;
        severity = Number(severity_word) <= 7 ? std::optional<int>(Number(severity_word)) : std::nullopt;
      }
    } else {
      facility = FacilityWord(facility_word);
      severity = SeverityWord(severity_word);
    }
    if (facility && severity) return Classified(*facility, *severity, text.substr(start, end - start));
  }
  return {};
}

// The value of "key=value" in text, the key in any letter case and as a
// word of its own, the value perhaps in double quotes.
std::optional<std::string_view> KeyValue(std::string_view text, std::string_view key) {
  // From each "=" back to its key: most lines have none.
  for (std::size_t equals = text.find('=', key.size()); equals != std::string_view::npos;
       equals = text.find('=', equals + 1)) {
    const std::size_t at = equals - key.size();
    if (!runtime::EqualsIgnoringAsciiCase(text.substr(at, key.size()), key)) continue;
    if (at > 0 && (IsWordByte(text[at - 1]) || text[at - 1] == '_')) continue;
    std::size_t start = equals + 1;
    if (start < text.size() && text[start] == '"') ++start;
    std::size_t end = start;
    while (end < text.size() && IsWordByte(text[end])) ++end;
    if (end > start) return text.substr(start, end - start);
  }
  return std::nullopt;
}

Classification FindKeyValues(std::string_view text) {
  const std::optional<std::string_view> facility_text = KeyValue(text, "facility");
  const std::optional<std::string_view> severity_text = KeyValue(text, "severity");
  if (!facility_text || !severity_text) return {};
  const std::optional<int> facility = FacilityValue(*facility_text);
  const std::optional<int> severity = SeverityValue(*severity_text);
  if (!facility || !severity) return {};
  return Classified(*facility, *severity,
                    "facility=" + std::string(*facility_text) + " severity=" + std::string(*severity_text));
}

// Whether text begins with a header that a collector writes: RFC 5424's
// version, an RFC 3339 stamp, or "Mmm dd hh:mm:ss " (the sender's own
// header has the year where this has the hour).
bool CollectorHeader(std::string_view text) {
  const auto shaped = [&text](std::string_view shape) {
    // 'd' a digit, 'A' a letter, '_' a blank or a digit (a day padded), any other byte itself.
    if (text.size() < shape.size()) return false;
    std::size_t i = 0;
    for (const char expected : shape) {
      const char c = text[i++];
      const bool fits = expected == 'd'   ? IsDigit(c)
                        : expected == 'A' ? IsLetter(c)
                        : expected == '_' ? c == ' ' || IsDigit(c)
                                          : c == expected;
      if (!fits) return false;
    }
    return true;
  };
  return shaped("1 ") || shaped("dddd-dd-ddT") || shaped("AAA _d dd:dd:dd ");
}

Classification FindCollectorPriority(std::string_view text) {
  Classification found;
  for (std::size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
    std::size_t close = open + 1;
    while (close < text.size() && close - open <= 3 && IsDigit(text[close])) ++close;
    if (close == open + 1 || close - open > 4 || close >= text.size() || text[close] != '>') continue;
    const int priority = Number(text.substr(open + 1, close - open - 1));
    if (priority > kHighestPriority || !CollectorHeader(text.substr(close + 1))) continue;
    found = Classified(priority / 8, priority % 8, text.substr(open, close + 1 - open));
  }
  return found;
}

}  // namespace

std::string_view SeverityName(int severity) {
  return severity >= 0 && severity < 8 ? kSeverityNames[static_cast<std::size_t>(severity)] : "";
}

std::string ClassificationText(int facility, int severity) {
  if (facility < 0) return std::string(SeverityName(severity));
  const std::string_view name =
      facility < 24 ? kFacilityNames[static_cast<std::size_t>(facility)] : std::string_view("?");
  return std::string(name) + "." + std::string(SeverityName(severity));
}

std::optional<int> SeverityValue(std::string_view text) {
  if (AllDigits(text)) return Number(text) <= 7 ? std::optional<int>(Number(text)) : std::nullopt;
  if (auto value = SeverityWord(text)) return value;
  return Named(kSeverityLabels, text);
}

std::optional<int> FacilityValue(std::string_view text) {
  if (AllDigits(text)) return Number(text) <= 23 ? std::optional<int>(Number(text)) : std::nullopt;
  if (auto value = FacilityWord(text)) return value;
  return Named(kFacilityLabels, text);
}

Classification FindClassification(std::string_view before, std::string_view after) {
  // Each form has its mark, a dot, "=" or "<": a text without any holds
  // none, and most lines are such. Each is looked for on its own, which
  // the C library does many bytes at a time.
  const auto marked = [](std::string_view text, std::string_view marks) {
    return std::any_of(marks.begin(), marks.end(),
                       [text](char mark) { return text.find(mark) != std::string_view::npos; });
  };
  if (marked(before, ".=<")) {
    for (Classification (*find)(std::string_view) : {FindWord, FindKeyValues, FindCollectorPriority}) {
      Classification found = find(before);
      if (found.Shown()) return found;
    }
  }
  if (marked(after, ".=")) {
    for (Classification (*find)(std::string_view) : {FindWord, FindKeyValues}) {
      Classification found = find(after);
      if (found.Shown()) return found;
    }
  }
  return {};
}

}  // namespace check
