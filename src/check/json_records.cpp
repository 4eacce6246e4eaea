/*
 * Reads a line as JSON and reports the messages held in its strings, classified by the syslog
 * severity, facility or priority fields of the object holding each string. ReadJsonRecords parses
 * with a depth cap and hands the document to Walk, which descends arrays and objects. On the first
 * string of an object that holds kMessageEnd, Walk asks RecordClassification once; that uses
 * Collect to gather known field paths and then Value or PriorityValue to range-check them.
 * JsonStringAround serves lines that are not whole JSON: it finds the quoted literal around a byte
 * and decodes it.
 */
#include "check/json_records.h"

#include <array>
#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "check/classification.h"
#include "check/line_scanner.h"
#include "runtime/ascii.h"

namespace check {

namespace {

using Json = nlohmann::json;

// Deeper values are not kept: no store nests its records so, and a line of
// brackets must not build a tree as deep as the line is long.
constexpr int kDeepest = 64;
// How deep in a record its fields are looked for ("log.syslog.severity.code").
constexpr int kFieldDepth = 4;
// Facility 23 times 8 plus severity 7, that is 191; a priority splits as severity = priority % 8
// and facility = priority / 8.
constexpr int kHighestPriority = 23 * 8 + 7;

enum class Holds { kSeverity, kFacility, kPriority };

struct Field {
  std::string_view path;  // in lower case, its parts joined by full stops
  Holds holds;
};

// The stores' field names, the first of each kind found counting: ECS,
// rsyslog's (%jsonmesg% and jsonf), journald's, Logstash's, Graylog's,
// syslog-ng's format-json, Loki's labels, SystemEvents' columns,
// Sentinel's. A field "priority" beside "severity" is the priority that
// holds both (Logstash); alone it is the severity (journald, SystemEvents).
constexpr std::array<Field, 24> kFields = {{
    {"log.syslog.severity.code", Holds::kSeverity},
    {"log.syslog.severity.name", Holds::kSeverity},
    {"syslogseverity", Holds::kSeverity},
    {"syslogseverity-text", Holds::kSeverity},
    {"syslog_severity", Holds::kSeverity},
    {"severity", Holds::kSeverity},
    {"severity_label", Holds::kSeverity},
    {"severitylevel", Holds::kSeverity},
    {"level", Holds::kSeverity},
    {"labels.severity", Holds::kSeverity},
    {"priority", Holds::kSeverity},
    {"log.syslog.facility.code", Holds::kFacility},
    {"log.syslog.facility.name", Holds::kFacility},
    {"syslogfacility", Holds::kFacility},
    {"syslogfacility-text", Holds::kFacility},
    {"syslog_facility", Holds::kFacility},
    {"facility_num", Holds::kFacility},
    {"facility", Holds::kFacility},
    {"facility_label", Holds::kFacility},
    {"labels.facility", Holds::kFacility},
    {"log.syslog.priority", Holds::kPriority},
    {"pri", Holds::kPriority},
    {"syslog_pri", Holds::kPriority},
    {"syslogpriority", Holds::kPriority},
}};

using FieldValues = std::array<const Json*, kFields.size()>;

// Keys are lowered and joined with full stops, so {"Log":{"Syslog":{"Severity":{"Code":3}}}}
// yields "log.syslog.severity.code". Depth starts at 1 and an object is entered only while depth <
// kFieldDepth, so here "code" is matched at depth 4, the deepest reached.
void Collect(const Json& object, const std::string& prefix, int depth, FieldValues& values) {
  for (auto member = object.begin(); member != object.end(); ++member) {
    const std::string path = prefix + runtime::AsciiLowered(member.key());
    if (member->is_object()) {
      if (depth < kFieldDepth) Collect(*member, path + ".", depth + 1, values);
      continue;
    }
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      // Only the first value met for a listed path is kept; a later one with the same lowered path
      // cannot replace it.
      if (values[i] == nullptr && kFields[i].path == path) values[i] = &*member;
    }
  }
}

// A field's value as a number no larger than most, or by name.
std::optional<int> Value(const Json& value, int most, std::optional<int> (*by_name)(std::string_view)) {
  // An integer outside 0..most gives no value rather than being clamped. Strings go to by_name;
  // floats, booleans, null and arrays give none.
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    return number >= 0 && number <= most ? std::optional<int>(static_cast<int>(number)) : std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  return by_name(value.get_ref<const std::string&>());
}

std::optional<int> PriorityValue(std::string_view text) {
  // Only one to three plain digits pass, so stoi cannot overflow or throw: "191" is kept, while
  // "192", "+5" and "1000" are not.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const int value = std::stoi(std::string(text));
  return value <= kHighestPriority ? std::optional<int>(value) : std::nullopt;
}

Classification RecordClassification(const Json& record) {
  FieldValues values{};
  Collect(record, "", 1, values);
  std::optional<int> severity;
  std::optional<int> facility;
  std::optional<int> priority;
  // Fields are tried in kFields order, and for each kind the first whose value passes wins. A
  // field that fails leaves the next of its kind to be tried, so "level": "bogus" still lets a
  // later "priority" give the severity.
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (values[i] == nullptr) continue;
    switch (kFields[i].holds) {
      case Holds::kSeverity:
        if (!severity) severity = Value(*values[i], 7, SeverityValue);
        break;
      case Holds::kFacility:
        if (!facility) facility = Value(*values[i], 23, FacilityValue);
        break;
      case Holds::kPriority:
        if (!priority) priority = Value(*values[i], kHighestPriority, PriorityValue);
        break;
    }
  }
  // A priority only fills what no severity or facility field gave: priority 165 alone gives
  // severity 165 % 8 = 5 and facility 165 / 8 = 20.
  if (priority && !severity) severity = *priority % 8;
  if (priority && !facility) facility = *priority / 8;
  Classification found;
  // Without a severity, a default Classification is returned, with no shown text.
  if (!severity) return found;
  found.severity = *severity;
  // A known severity with no facility is shown with facility -1.
  found.facility = facility.value_or(-1);
  found.shown = ClassificationText(found.facility, found.severity);
  return found;
}

// The classification is computed lazily, at most once per object, and shared by every message in
// that object's own strings. A nested object is classified by its own fields, not by those of its
// parent.
void Walk(const Json& value, const FoundMessage& found) {
  if (value.is_array()) {
    for (const Json& element : value) Walk(element, found);
    return;
  }
  if (!value.is_object()) return;
  std::optional<Classification> fields;  // read once a string of it holds a message
  for (const Json& member : value) {
    if (!member.is_string()) {
      Walk(member, found);
      continue;
    }
    const auto& text = member.get_ref<const std::string&>();
    if (text.find(kMessageEnd) == std::string::npos) continue;
    if (!fields) fields = RecordClassification(value);
    FindTextMessages(text, [&found, &fields](Sighting& sighting) {
      if (fields->Shown()) sighting.classification = *fields;
      found(sighting);
    });
  }
}

// A quote is escaped only after an odd run of backslashes. In \" it is escaped; in \\" the two
// backslashes escape each other, and the quote ends the string.
bool Escaped(std::string_view line, std::size_t quote) {
  std::size_t backslashes = 0;
  while (quote > backslashes && line[quote - backslashes - 1] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

}  // namespace

// The callback drops values nested deeper than kDeepest, and with exceptions off a syntax error
// yields a discarded document, read here as "not JSON".
bool ReadJsonRecords(std::string_view line, const FoundMessage& found) {
  const Json document = Json::parse(
      line.begin(), line.end(), [](int depth, Json::parse_event_t, Json&) { return depth <= kDeepest; },
      false);
  if (document.is_discarded()) return false;
  Walk(document, found);
  return true;
}

// The opening quote is the nearest unescaped quote before at, within kReach; the close is the
// first unescaped quote from at on, within kReach.
std::optional<std::string> JsonStringAround(std::string_view line, std::size_t at) {
  constexpr std::size_t kReach = LineScanner::kReach;
  const std::size_t floor = at > kReach ? at - kReach : 0;
  std::size_t open = at;
  do {
    const std::size_t found = line.substr(floor, open - floor).rfind('"');
    if (found == std::string_view::npos) return std::nullopt;
    open = floor + found;
  } while (Escaped(line, open));
  const std::string_view ahead = line.substr(at, kReach);
  std::size_t close = ahead.find('"');
  while (close != std::string_view::npos && Escaped(line, at + close)) close = ahead.find('"', close + 1);
  if (close == std::string_view::npos) return std::nullopt;
  close += at;
  const std::string_view literal = line.substr(open, close + 1 - open);
  // Without a backslash the raw text already reads as the message, so there is nothing to gain by
  // decoding.
  if (literal.find('\\') == std::string_view::npos) return std::nullopt;  // nothing to decode
  // If the quote taken as the opening actually closed an earlier string, the slice is no valid
  // JSON string, and nothing is returned.
  const Json text = Json::parse(literal.begin(), literal.end(), nullptr, false);
  if (!text.is_string()) return std::nullopt;
  return text.get<std::string>();
}

}  // namespace check
