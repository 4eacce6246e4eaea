/*
 * Checks that check::FindMessages finds the test message inside JSON as many log stores write it.
 * For each sighting it checks the sender, the severity, the time the text gives and how the record
 * says the message was filed. Text builds the message body, and Found gathers every sighting
 * FindMessages hands its callback, so each test compares plain vectors. The last test calls
 * ReadJsonRecords and JsonStringAround directly on deep, cut and malformed input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/json_records.h"
#include "check/line_messages.h"

namespace {

// A message's text as a store keeps it, JSON-escaped as rsyslog writes it.
std::string Text(int severity, const std::string& sender = "pc") {
  // The date is written day/month/year, so 13\/12\/26 is what the sightings report as 2026-12-13.
  return "SYSLOG test message " + sender +
         " at 13\\/12\\/26 08:50:43.637 severity=" + std::to_string(severity) + ", Facility=0";
}

std::vector<check::Sighting> Found(const std::string& line) {
  std::vector<check::Sighting> found;
  // Sightings are kept in the order the callback reports them, which the severity comparisons in
  // the second test rely on.
  check::FindMessages(line, [&found](const check::Sighting& sighting) { found.push_back(sighting); });
  return found;
}

// Each store's record of the severity 3 message, and how it says the
// collector filed it.
TEST(JsonRecords, TakeTheClassificationFromEachStoresFields) {
  // The expected filing follows the record's fields, not the <PRI> inside the text: the unparsed
  // Logstash record says priority 0, so it is kern.emerg though its text starts <3>. A PRI alone
  // splits as facility*8+severity, so 187 = 23*8+3 is local7.err, while a level such as verbose
  // names no severity and shows nothing.
  const std::string text = Text(3);
  const struct {
    const char* store;
    std::string line;
    const char* shown;  // "" where the record does not say
  } cases[] = {
      {"rsyslog jsonf", R"({"msg":")" + text + R"(","facility":"kern","severity":"err"})", "kern.err"},
      {"rsyslog %jsonmesg%: raw PRI and fields",
       R"({"msg":" message pc at 13\/12\/26 08:50:43.637 severity=3, Facility=0","rawmsg":"<3>Dec 13 2026 08:50:43: )" +
           text + R"(","pri":"3","syslogfacility":"0","syslogseverity":"3"})",
       "kern.err"},
      {"syslog-ng format-json", R"({"PRIORITY":"err","MESSAGE":")" + text + R"(","FACILITY":"user"})",
       "user.err"},
      {"journalctl -o json", R"({"MESSAGE":")" + text + R"(","PRIORITY":"3","SYSLOG_FACILITY":"0"})",
       "kern.err"},
      {"ECS, nested",
       R"({"message":")" + text +
           R"(","log":{"syslog":{"severity":{"code":3,"name":"Error"},"facility":{"code":0,"name":"kern"}}}})",
       "kern.err"},
      {"ECS, dotted keys",
       R"({"log.syslog.severity.name":"error","log.syslog.facility.code":16,"message":")" + text + R"("})",
       "local0.err"},
      {"Logstash: priority is the PRI there",
       R"({"priority":3,"severity":3,"severity_label":"Error","facility":0,"facility_label":"kernel","message":")" +
           text + R"("})",
       "kern.err"},
      {"Logstash, a message it could not parse",
       R"({"priority":0,"severity":0,"facility":0,"message":"<3>Dec 13 2026 08:50:43: )" + text + R"("})",
       "kern.emerg"},
      {"Graylog", R"({"level":3,"facility_num":1,"facility":"user-level","message":")" + text + R"("})",
       "user.err"},
      {"Loki with labels", R"({"labels":{"severity":"err","facility":"kern"},"line":")" + text + R"("})",
       "kern.err"},
      {"Loki, the raw line", R"({"labels":{"job":"syslog"},"line":"local3.err )" + text + R"("})",
       "local3.err"},
      {"Vector", R"({"severity":"err","facility":"daemon","message":")" + text + R"("})", "daemon.err"},
      {"SystemEvents by row_to_json", R"({"id":7,"facility":0,"priority":3,"message":")" + text + R"("})",
       "kern.err"},
      {"Sentinel", R"({"Facility":"kern","SeverityLevel":"err","SyslogMessage":")" + text + R"("})",
       "kern.err"},
      {"the PRI alone", R"({"pri":"187","msg":")" + text + R"("})", "local7.err"},
      {"severity alone", R"({"severity":"ERR","msg":")" + text + R"("})", "err"},
      {"no fields", R"({"host":"x","msg":")" + text + R"("})", ""},
      {"a level that is no severity", R"({"level":"verbose","msg":")" + text + R"("})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store);
    const std::vector<check::Sighting> found = Found(c.line);
    // ASSERT ends the whole test at the first store that yields nothing, so the stores after it go
    // unchecked once that happens.
    ASSERT_FALSE(found.empty()) << c.line;
    // A record may give more than one sighting, and every one must carry the same fields and
    // filing.
    for (const check::Sighting& sighting : found) {
      EXPECT_EQ(sighting.sender, "pc");
      EXPECT_EQ(sighting.severity, 3);
      EXPECT_EQ(sighting.sent_at.Text(), "2026-12-13 08:50:43.637");
      EXPECT_EQ(sighting.classification.shown, c.shown);
    }
  }
}

// JSON's escapes undone before the text is read, in a record, a document
// of many on one line, or a line of a document printed over many.
TEST(JsonRecords, FindMessagesInEveryShapeOfJson) {
  const struct {
    const char* shape;
    std::string line;
    std::vector<int> severities;
  } cases[] = {
      {"escapes",
       R"({"msg":"\"SYSLOG test message pc at 13\u002F12\/26 08:50:43.637 severity=0, Facility=0"})",
       {0}},
      {"a document of many records",
       R"({"hits":{"hits":[{"_source":{"message":")" + Text(1) + R"("}},{"_source":{"message":")" + Text(2) +
           R"("}}]}})",
       {1, 2}},
      {"an array of records", "[{\"m\":\"" + Text(4) + "\"}, {\"m\":\"" + Text(5) + "\"}]", {4, 5}},
      {"a line of a document printed over many lines", "    \"MESSAGE\" : \"" + Text(6) + "\",", {6}},
      {"a record cut short", "{\"MESSAGE\":\"" + Text(7) + "\",\"PRIORITY\":", {7}},
      {"two messages in one string", "{\"m\":\"" + Text(0) + " " + Text(1) + "\"}", {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    std::vector<int> severities;
    for (const check::Sighting& sighting : Found(c.line)) {
      EXPECT_EQ(sighting.sender, "pc");
      // Repeats of one severity in a row fold into one, so a message sighted more than once counts
      // once and only the order of different messages is compared; two messages of equal severity
      // side by side would fold too.
      if (severities.empty() || severities.back() != sighting.severity)
        severities.push_back(sighting.severity);
    }
    EXPECT_EQ(severities, c.severities) << c.line;
  }
}

// Hostile lines cost their length and build no deep tree.
TEST(JsonRecords, ReadDeepAndBrokenDocumentsSafely) {
  // There are 200000 brackets on each side of a single string, and the expected true means the
  // whole nesting is accepted as one document.
  const std::string deep = std::string(200000, '[') + "\"" + Text(0) + "\"" + std::string(200000, ']');
  EXPECT_TRUE(check::ReadJsonRecords(deep, [](const check::Sighting&) {}));
  // The closing brace is missing, so the line is no whole JSON document and ReadJsonRecords
  // returns false.
  EXPECT_FALSE(check::ReadJsonRecords("{\"m\":\"" + Text(0) + "\"", [](const check::Sighting&) {}));
  EXPECT_EQ(Found("{\"m\":\"\\x\\/" + Text(0) + "\"}").size(), 0U);  // not JSON: an escape it does not know
  // With no quote anywhere in the line there is no JSON string around offset 12, so the result is
  // empty.
  EXPECT_FALSE(check::JsonStringAround("no quotes " + Text(0), 12));
}

}  // namespace
