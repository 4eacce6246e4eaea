#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "check/line_scanner.h"
#include "check/message.h"
#include "check/message_log.h"
#include "check/name_table.h"
#include "check/printable.h"
#include "check/report.h"

namespace {

using check::RecogniseMessage;

std::optional<check::Sighting> Recognise(const std::string& line) {
  const std::size_t at = line.rfind(check::kMessageEnd);
  return at == std::string::npos ? std::nullopt : RecogniseMessage(line, at);
}

// What collectors file, and what the recogniser must take from it.
TEST(RecogniseMessage, ReadsTheSenderTheStampAndTheSeverityWhateverSurroundsThem) {
  const struct {
    const char* line;
    const char* sender;
    const char* stamp;
    int severity;
    const char* shown;  // how the line shows the classification, "" where it does not
  } cases[] = {
      // rsyslog's file format: host SYSLOG, program test.
      {"2031-02-14T09:08:07+00:00 SYSLOG test message PC17 at 14/02/31 09:08:07.000 severity=3, Facility=0",
       "PC17", "2031-02-14 09:08:07.000", 3, ""},
      // The raw message, PRI and header kept: what was received, not how it was filed.
      {"<3>Feb 14 2031 09:08:07: SYSLOG test message PC17 at 14/02/31 09:08:07.123 severity=3, Facility=0",
       "PC17", "2031-02-14 09:08:07.123", 3, ""},
      // socklog, which leaves PRI 0 as it came, and writes the others' names.
      {"127.0.0.1: <0>Dec 13 2026 02:07:03: SYSLOG test message vm at 13/12/26 02:07:03.421 severity=0, "
       "Facility=0",
       "vm", "2026-12-13 02:07:03.421", 0, ""},
      {"127.0.0.1: kern.warn: Dec 13 2026 02:07:03: SYSLOG test message vm at 13/12/26 02:07:03.421 "
       "severity=4, "
       "Facility=0",
       "vm", "2026-12-13 02:07:03.421", 4, "kern.warn"},
      // A template that writes facility.severity; and a collector that filed it otherwise.
      {"kern.emerg Jun 19 14:03:05 SYSLOG test message PC17 at 19/06/12 14:03:05.123 severity=0, Facility=0",
       "PC17", "2012-06-19 14:03:05.123", 0, "kern.emerg"},
      {"user.notice Jun 19 14:03:05 SYSLOG test message PC17 at 19/06/12 14:03:05.123 severity=5, Facility=0",
       "PC17", "2012-06-19 14:03:05.123", 5, "user.notice"},
      // Locale separators: one byte of any kind, or none.
      {"x SYSLOG test message a at 19.06.12 14.03.05.123 severity=7, Facility=0", "a",
       "2012-06-19 14:03:05.123", 7, ""},
      {"x SYSLOG test message a at 19-06-12 14:03:05.123 severity=7, Facility=0", "a",
       "2012-06-19 14:03:05.123", 7, ""},
      {"x SYSLOG test message a at 190612 140305.123 severity=7, Facility=0", "a", "2012-06-19 14:03:05.123",
       7, ""},
      {"x SYSLOG test message a at 19 06 12 14 03 05.123 severity=7, Facility=0", "a",
       "2012-06-19 14:03:05.123", 7, ""},
      // syslog-ng keeps the text from "message" on; JSON lines go on after it.
      {"Feb 14 09:08:07 localhost test message e2e at 14/02/31 09:08:07.000 severity=1, Facility=0", "e2e",
       "2031-02-14 09:08:07.000", 1, ""},
      {R"({"host":"c","msg":"SYSLOG test message WIN7 at 01/02/03 04:05:06.007 severity=2, Facility=0","x":1})",
       "WIN7", "2003-02-01 04:05:06.007", 2, ""},
      // The text alone, from the line's first byte.
      {"message a at 19/06/12 14:03:05.123 severity=7, Facility=0", "a", "2012-06-19 14:03:05.123", 7, ""},
      // A machine that would not give its name.
      {"SYSLOG test message  at 01/02/03 04:05:06.007 severity=6, Facility=0", "", "2003-02-01 04:05:06.007",
       6, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto sighting = Recognise(c.line);
    ASSERT_TRUE(sighting.has_value());
    EXPECT_EQ(sighting->sender, c.sender);
    EXPECT_EQ(sighting->sent_at.Text(), c.stamp);
    // Counted once here, for the log to order and measure by.
    EXPECT_EQ(sighting->sent_milliseconds, sighting->sent_at.Milliseconds());
    EXPECT_EQ(sighting->severity, c.severity);
    EXPECT_EQ(sighting->classification.shown, c.shown);
  }
}

TEST(RecogniseMessage, TakesNothingElseForOneOfSyslogtestsMessages) {
  for (const char* line : {
           "Facility=0",
           "severity=3, Facility=0",
           "SYSLOG test message a at 19/06/12 14:03:05.123 severity=3, Facility=01",
           "SYSLOG test message a at 19/06/12 14:03:05.123 severity=8, Facility=0",
           "SYSLOG test message a at 19/06/12 14:03:05.123 severity=3,Facility=0",
           "SYSLOG test message a at 19/13/12 14:03:05.123 severity=3, Facility=0",
           "SYSLOG test message a at 00/06/12 14:03:05.123 severity=3, Facility=0",
           "SYSLOG test message a at 31/02/12 14:03:05.123 severity=3, Facility=0",
           "SYSLOG test message a at 29/02/13 14:03:05.123 severity=3, Facility=0",
           "SYSLOG test message a at 19/06/12 24:03:05.123 severity=3, Facility=0",
           "SYSLOG test message a at 19/06/12 14:60:05.123 severity=3, Facility=0",
           "SYSLOG test message a at 19/06/12 14:03:05.12 severity=3, Facility=0",
           "SYSLOG test message a at 19//06/12 14:03:05.123 severity=3, Facility=0",
           // A separator is no digit: this is no month 06 of 2012, but month 60.
           "SYSLOG test message a at 19006012 14:03:05.123 severity=3, Facility=0",
           "SYSLOG test message a on 19/06/12 14:03:05.123 severity=3, Facility=0",
           "SYSLOG test a at 19/06/12 14:03:05.123 severity=3, Facility=0",
       }) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(Recognise(line).has_value());
  }
  // A name longer than any machine's.
  EXPECT_FALSE(
      Recognise("message " + std::string(300, 'n') + " at 19/06/12 14:03:05.123 severity=3, Facility=0"));
}

TEST(RecogniseMessage, ReadsTheClassificationAsTheCollectorShowsIt) {
  const auto classified = [](const std::string& front, const std::string& back = "") {
    return Recognise(front + "SYSLOG test message a at 19/06/12 14:03:05.123 severity=3, Facility=0" + back)
        ->classification;
  };
  const struct {
    const char* front;
    const char* back;
    const char* shown;  // "" where nothing shows how it was filed
    int facility;
  } cases[] = {
      // The datagram as received: its PRI is what was sent, not a classification.
      {"<3>Jun 19 2012 14:03:05: ", "", "", -1},
      {"<11>Jun 19 2012 14:03:05: ", "", "", -1},
      {"127.0.0.1: <0>Jun 19 2012 14:03:05: ", "", "", -1},
      // A PRI ahead of a header the collector wrote: RFC 3339, RFC 5424, BSD.
      {"<11>2012-06-19T14:03:05+00:00 SYSLOG test ", "", "<11>", 1},
      {"<3>1 2012-06-19T14:03:05.123456+00:00 SYSLOG test - - - ", "", "<3>", 0},
      {"<187>Jun 19 14:03:05 host ", "", "<187>", 23},
      {"<011>2012-06-19T14:03:05Z ", "", "<011>", 1},
      // Words, in any letter case or as numbers, before or after the text.
      {"kern.err ", "", "kern.err", 0},
      {"host kern.error: ", "", "kern.error", 0},
      {"local7.err ", "", "local7.err", 23},
      {"KERN.ERR ", "", "KERN.ERR", 0},
      {"0.3 ", "", "0.3", 0},
      {"[1.3] ", "", "1.3", 1},
      {"<3>Jun 19 2012 14:03:05: ", " [user.err]", "user.err", 1},
      {"", " facility=user severity=err", "facility=user severity=err", 1},
      {"Facility=\"local0\" SEVERITY=3 ", "", "facility=local0 severity=3", 16},
      // Where a line holds both, the classification shows.
      {"daemon.err <3>Jun 19 2012 14:03:05: ", "", "daemon.err", 3},
      // Neither: words that are not such, numbers that are a time or an
      // address, a PRI that cannot be one, no header, a host name.
      {"sub.kern.errx ", "", "", -1},
      {"kernel.err ", "", "", -1},
      {"news.info.example ", "", "", -1},
      {"127.0.0.1 ", "", "", -1},
      {"14:03:05.3 ", "", "", -1},
      {"24.3 ", "", "", -1},
      {"<192>2012-06-19T14:03:05Z ", "", "", -1},
      {"<3>", "", "", -1},
      {"<3>Jun 19 2012 14:03:05 ", "", "", -1},
      {"facility=kern ", "", "", -1},
      {"xfacility=kern severity=err ", "", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.front) + "|" + c.back);
    const check::Classification found = classified(c.front, c.back);
    EXPECT_EQ(found.shown, c.shown);
    EXPECT_EQ(found.facility, c.facility);
    if (found.Shown()) {
      EXPECT_EQ(found.severity, 3);
    }
  }
  EXPECT_TRUE(classified("<3>2012-06-19T14:03:05Z ").AsSent(3));
  EXPECT_FALSE(classified("<11>2012-06-19T14:03:05Z ").AsSent(3));
}

// Two messages in one line: what stands before the first is its own, not
// the second's, and the second's name is not looked for in the first.
TEST(RecogniseMessage, ReadsNothingOfAnEarlierMessageOfTheSameLine) {
  const std::string first =
      "kern.emerg SYSLOG test message a at 19/06/12 14:03:05.123 severity=0, Facility=0";
  const std::string line = first + " SYSLOG test message b at 19/06/12 14:03:05.124 severity=1, Facility=0";
  const std::size_t second_end = line.rfind(check::kMessageEnd);
  const std::size_t first_end = first.size();
  const std::optional<check::Sighting> second = RecogniseMessage(line, second_end, first_end);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->sender, "b");
  EXPECT_FALSE(second->classification.Shown());
  EXPECT_EQ(RecogniseMessage(line, first.rfind(check::kMessageEnd))->classification.shown, "kern.emerg");
  // Nor a name that only an earlier message's text would supply.
  const std::string nameless = first + " x at 19/06/12 14:03:05.124 severity=1, Facility=0";
  EXPECT_FALSE(RecogniseMessage(nameless, nameless.rfind(check::kMessageEnd), first_end));
}

TEST(SentAt, CountsMillisecondsAcrossMonthsYearsAndLeapDays) {
  const auto at = [](int year, int month, int day) {
    check::SentAt stamp;
    stamp.year = year;
    stamp.month = month;
    stamp.day = day;
    return stamp.Milliseconds();
  };
  constexpr std::int64_t kDay = 24 * 60 * 60 * 1000;
  EXPECT_EQ(at(1899, 12, 30), 0);
  EXPECT_EQ(at(2000, 1, 1) - at(1970, 1, 1), 10957 * kDay);
  EXPECT_EQ(at(2000, 3, 1) - at(2000, 2, 28), 2 * kDay);  // 2000 is a leap year
  EXPECT_EQ(at(2100 - 1, 3, 1) - at(2099, 2, 28), kDay);
  EXPECT_EQ(at(2024, 1, 1) - at(2023, 12, 31), kDay);
  EXPECT_EQ(at(2025, 1, 1) - at(2024, 1, 1), 366 * kDay);
}

// A message keeps only its milliseconds: its stamp must come back whole.
TEST(SentAt, ComesBackWholeFromItsMilliseconds) {
  std::vector<runtime::DateTimeParts> stamps = {
      {2000, 1, 1, 0, 0, 0, 0}, {2000, 2, 29, 12, 0, 0, 1}, {2099, 12, 31, 23, 59, 59, 999}};
  for (int year = 2001; year < 2099; year += 7)
    stamps.push_back(
        {year, 1 + year % 12, 1 + year % 28, year % 24, 59 - year % 60, year % 60, year * 7 % 1000});
  for (const runtime::DateTimeParts& parts : stamps) {
    check::SentAt stamp;
    static_cast<runtime::DateTimeParts&>(stamp) = parts;
    EXPECT_EQ(check::SentAt::FromMilliseconds(stamp.Milliseconds()).Text(), stamp.Text());
  }
}

TEST(SentAt, IsWrittenYearFirstEachFieldPadded) {
  const auto text = [](runtime::DateTimeParts parts) {
    check::SentAt stamp;
    static_cast<runtime::DateTimeParts&>(stamp) = parts;
    return stamp.Text();
  };
  EXPECT_EQ(text({2026, 12, 13, 4, 7, 7, 0}), "2026-12-13 04:07:07.000");
  EXPECT_EQ(text({2099, 1, 2, 23, 59, 59, 999}), "2099-01-02 23:59:59.999");
  // A year of other than four digits, as a count far back may give.
  EXPECT_EQ(text({999, 1, 2, 3, 4, 5, 6}), "999-01-02 03:04:05.006");
  EXPECT_EQ(text({12026, 1, 2, 3, 4, 5, 6}), "12026-01-02 03:04:05.006");
}

// Every line that holds a message's end, with its number, whatever the
// blocks the bytes come in.
std::vector<std::pair<std::uint64_t, std::string>> Scanned(const std::string& input, std::size_t block,
                                                           std::size_t chunk) {
  std::vector<std::pair<std::uint64_t, std::string>> seen;
  check::LineScanner scanner(
      [&seen](std::uint64_t line, std::string_view text) { seen.emplace_back(line, text); }, block);
  for (std::size_t at = 0; at < input.size();) {
    char* space = scanner.Space();
    const std::size_t size = std::min({chunk, scanner.SpaceSize(), input.size() - at});
    input.copy(space, size, at);
    scanner.Filled(size);
    at += size;
  }
  scanner.Finish();
  return seen;
}

TEST(LineScanner, HandsOnTheLinesThatHoldAMessageWithTheirNumbers) {
  const std::string input = "one\ntwo Facility=0\n\nfour\nFacility=0 five Facility=0\nsix\nlast Facility=0";
  const std::vector<std::pair<std::uint64_t, std::string>> expected = {
      {2, "two Facility=0"}, {5, "Facility=0 five Facility=0"}, {7, "last Facility=0"}};
  for (const std::size_t chunk : {1U, 3U, 7U, 64U, 100000U}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(Scanned(input, 64, chunk), expected);
  }
}

TEST(LineScanner, ReadsALineLongerThanItsBufferInPiecesWithoutLosingCount) {
  // A message in the middle of a line of many buffers' length, straddling
  // two pieces, and the lines after it still counted.
  const std::string filler(3 * check::LineScanner::kBlockSize / 2, 'x');
  const std::string message = "SYSLOG test message a at 19/06/12 14:03:05.123 severity=3, Facility=0";
  const std::string input = "first\n" + filler + message + filler + "\nFacility=0\n";
  std::vector<std::uint64_t> lines;
  bool whole = false;
  check::LineScanner scanner([&](std::uint64_t line, std::string_view text) {
    lines.push_back(line);
    whole = whole || text.find(message) != std::string_view::npos;
  });
  for (std::size_t at = 0; at < input.size();) {
    char* space = scanner.Space();
    const std::size_t size = std::min(scanner.SpaceSize(), input.size() - at);
    input.copy(space, size, at);
    scanner.Filled(size);
    at += size;
  }
  scanner.Finish();
  EXPECT_TRUE(whole);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), 2U);
  EXPECT_EQ(lines.back(), 3U);
}

TEST(CountLineEnds, CountsEveryLineEndAtAnyLengthAndAlignment) {
  // Around the widths counted at once and the number of rounds a lane's
  // count holds; all line ends, too, where each lane counts the most.
  for (std::size_t length :
       {0U, 1U, 7U, 8U, 9U, 15U, 16U, 17U, 2040U, 2047U, 2048U, 4079U, 4080U, 4081U, 5000U, 12345U}) {
    for (const bool only_line_ends : {false, true}) {
      std::string bytes(length + 3, '\n');
      if (!only_line_ends) {
        for (std::size_t i = 0; i < bytes.size(); i += 3) bytes[i] = static_cast<char>(i);  // some are 10 too
      }
      std::size_t expected = 0;
      for (std::size_t i = 1; i < bytes.size(); ++i) expected += bytes[i] == '\n' ? 1 : 0;
      SCOPED_TRACE(testing::Message() << length << (only_line_ends ? " line ends" : " mixed"));
      EXPECT_EQ(check::CountLineEnds(std::string_view(bytes).substr(1)), expected);
    }
  }
}

check::Sighting Sent(const std::string& sender, int minute, int second, int millisecond, int severity) {
  check::Sighting sighting;
  sighting.sender = sender;
  sighting.sent_at.year = 2026;
  sighting.sent_at.month = 12;
  sighting.sent_at.day = 13;
  sighting.sent_at.hour = 4;
  sighting.sent_at.minute = minute;
  sighting.sent_at.second = second;
  sighting.sent_at.millisecond = millisecond;
  sighting.severity = severity;
  return sighting;
}

// The check's own clock in these tests: the day after the messages.
const std::int64_t kNow = [] {
  check::Sighting tomorrow = Sent("", 0, 0, 0, 0);
  tomorrow.sent_at.day = 14;
  return tomorrow.sent_at.Milliseconds();
}();

std::string Summary(const std::vector<check::Run>& runs) {
  std::string text;
  for (const check::Run& run : runs) {
    text += std::string(run.sender) + "@" + run.Began().Text().substr(17) + ":";  // the seconds
    for (int s = 0; s < 8; ++s)
      text += run.by_severity[static_cast<std::size_t>(s)] ? std::to_string(s) : "-";
    text += " ";
  }
  return text;
}

TEST(MessageLog, MakesRunsWhereTheSeverityRisesWithinAMinute) {
  check::MessageLog log(true, kNow);
  // Two runs in the same second, one after the other; then one without
  // severity 0 in the same minute; then one a minute and a half later.
  for (int s = 0; s < 8; ++s) log.Add(Sent("a", 0, 1, s, s), 0, 1, false);
  for (int s = 0; s < 8; ++s) log.Add(Sent("a", 0, 1, 10 + s, s), 0, 2, false);
  for (int s = 1; s < 8; ++s) log.Add(Sent("a", 0, 30, s, s), 0, 3, false);
  for (int s = 0; s < 4; ++s) log.Add(Sent("a", 1, 59, 0, s), 0, 4, false);
  for (int s = 4; s < 8; ++s) log.Add(Sent("a", 3, 30, 0, s), 0, 5, false);  // more than a minute on
  log.Add(Sent("b", 0, 0, 0, 5), 0, 6, false);
  EXPECT_EQ(Summary(log.Runs(true, false)),
            "a@01.000:01234567 a@01.010:01234567 a@30.001:-1234567 a@59.000:0123---- a@30.000:----4567 "
            "b@00.000:-----5-- ");
  EXPECT_EQ(Summary(log.Runs(false, false)), "a@30.000:----4567 b@00.000:-----5-- ");
}

// Senders are told apart byte for byte, as they sent their names, and
// reported in the order of those bytes whatever the order they came in;
// one that comes back later continues where it was.
TEST(MessageLog, ReportsEachSenderApartInTheOrderOfTheirNames) {
  check::MessageLog log(false, kNow);
  const std::string senders[] = {"pc-b", "PC-B", "pc-a", "", "pc-b"};
  for (std::size_t i = 0; i < std::size(senders); ++i) {
    log.Add(Sent(senders[i], 0, 0, 0, static_cast<int>(i)), 0, i + 1, false);
  }
  EXPECT_EQ(Summary(log.Runs(false, false)),
            "@00.000:---3---- PC-B@00.000:-1------ pc-a@00.000:--2----- "
            "pc-b@00.000:0---4--- ");
}

TEST(MessageLog, KeepsOnlyWhatTheNewestRunMayHoldUnlessAskedForEveryRun) {
  check::MessageLog log(false, kNow);
  for (int s = 0; s < 8; ++s) log.Add(Sent("a", 0, 0, 0, s), 0, 1, false);
  for (int s = 0; s < 8; ++s) log.Add(Sent("a", 20, 0, 0, s), 0, 2, false);
  // An old message met later, in another file: too old to matter.
  log.Add(Sent("a", 0, 0, 0, 3), 1, 1, false);
  // The newest run's eight, and the one before them, which tells where it
  // begins, are all that is kept.
  const std::vector<check::Run> runs = log.Runs(true, false);
  EXPECT_EQ(Summary(runs), "a@00.000:-------7 a@00.000:01234567 ");
  EXPECT_EQ(runs[1].by_severity[3]->Filings().size(), 1U);
  EXPECT_EQ(log.Runs(false, false)[0].older_left_out,
            9U);  // the old run's eight lines, and the one met later
}

TEST(MessageLog, CountsAMessageFiledTwiceInAFileAndOnceInEachOther) {
  check::MessageLog log(false, kNow);
  log.Add(Sent("a", 0, 0, 0, 3), 0, 10, false);
  log.Add(Sent("a", 0, 0, 0, 3), 0, 10, false);  // the same line, handed on twice
  log.Add(Sent("a", 0, 0, 0, 3), 0, 12, false);
  log.Add(Sent("a", 0, 0, 0, 3), 1, 4, false);
  const std::vector<check::Filing> filings = log.Runs(false, false)[0].by_severity[3]->Filings();
  ASSERT_EQ(filings.size(), 2U);
  EXPECT_EQ(filings[0].times, 2U);
  EXPECT_EQ(filings[0].LinesKept(), 2U);
  EXPECT_EQ(filings[0].first_lines[0], 10U);
  EXPECT_EQ(filings[0].first_lines[1], 12U);
  EXPECT_EQ(filings[1].times, 1U);
}

// Most messages are kept in a compact form until a second line, another
// file, a classification or a number too large for it comes: each such
// message must read as if it were kept in full from the first.
TEST(MessageLog, KeepsEachFilingWhateverFormTheMessageIsKeptIn) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, std::uint64_t>> found;  // file, line
    const char* classification;                                // of the last sighting, or null
    std::vector<std::pair<std::size_t, std::size_t>> merges;   // from, into
    const char* filings;
  };
  const std::vector<Case> cases = {
      {"once", {{0, 10}}, nullptr, {}, "0:10x1 -"},
      {"the same line again", {{0, 10}, {0, 10}}, nullptr, {}, "0:10x1 -"},
      {"the same line again, with the classification", {{0, 10}, {0, 10}}, "kern.err", {}, "0:10x1 kern.err"},
      {"classified from the first", {{0, 10}}, "kern.err", {}, "0:10x1 kern.err"},
      {"two lines", {{0, 10}, {0, 12}}, nullptr, {}, "0:10,12x2 -"},
      {"two files", {{0, 10}, {1, 4}}, nullptr, {}, "0:10x1 -; 1:4x1 -"},
      {"a line past 32 bits", {{0, 5'000'000'000}}, nullptr, {}, "0:5000000000x1 -"},
      {"a file past 16 bits", {{70'000, 3}}, nullptr, {}, "70000:3x1 -"},
      {"renamed", {{1, 10}}, nullptr, {{1, 0}}, "0:10x1 -"},
      {"renamed past 16 bits", {{1, 10}}, nullptr, {{1, 70'000}}, "70000:10x1 -"},
      {"merged into a file that holds it", {{0, 10}, {1, 10}}, nullptr, {{1, 0}}, "0:10x1 -"},
      {"another file renamed", {{0, 10}}, nullptr, {{1, 2}}, "0:10x1 -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    check::MessageLog log(false, kNow);
    for (std::size_t i = 0; i < c.found.size(); ++i) {
      check::Sighting sighting = Sent("a", 0, 0, 0, 3);
      if (c.classification != nullptr && i + 1 == c.found.size())
        sighting.classification = {0, 3, c.classification};
      log.Add(sighting, c.found[i].first, c.found[i].second, false);
    }
    for (const auto& [from, into] : c.merges) log.MergeFile(from, into);
    std::string filings;
    for (const check::Filing& filing : log.Runs(false, false)[0].by_severity[3]->Filings()) {
      filings += filings.empty() ? "" : "; ";
      filings += std::to_string(filing.file) + ":";
      for (std::size_t i = 0; i < filing.LinesKept(); ++i)
        filings += (i == 0 ? "" : ",") + std::to_string(filing.first_lines[i]);
      filings += "x" + std::to_string(filing.times) + " " +
                 (filing.classification.Shown() ? filing.classification.shown : "-");
    }
    EXPECT_EQ(filings, c.filings);
  }
}

TEST(MessageLog, WhileWaitingCountsOnlyRunsWithAMessageFiledMeanwhile) {
  check::MessageLog log(false, kNow);
  for (int s = 0; s < 8; ++s) log.Add(Sent("a", 0, 0, 0, s), 0, 1, false);
  EXPECT_TRUE(log.Runs(false, true).empty());
  for (int s = 0; s < 3; ++s) log.Add(Sent("a", 5, 0, 0, s), 0, 2, true);
  EXPECT_EQ(Summary(log.Runs(false, true)), "a@00.000:012----- ");
}

// A forged run stamped far ahead, whatever its name, never takes a real
// run's place: it is set apart and told. What the default report leaves
// out of a sender's older runs, it counts.
TEST(MessageLog, SetsApartWhatIsStampedAheadOfTheClockAndCountsWhatItLeavesOut) {
  check::MessageLog log(false, kNow);
  for (int s = 0; s < 8; ++s) log.Add(Sent("a", 0, 0, 0, s), 0, 1, false);  // an older run
  for (int s = 0; s < 8; ++s) {
    if (s != 5) log.Add(Sent("a", 20, 0, 0, s), 0, 2, false);  // the real newest, 7 of 8
  }
  for (int s = 0; s < 8; ++s) {
    check::Sighting forged = Sent("a", 0, 0, 0, s);
    forged.sent_at.year = 2099;
    log.Add(forged, 0, 3, false);
  }
  const std::vector<check::Run> runs = log.Runs(false, false);
  EXPECT_EQ(Summary(runs), "a@00.000:01234-67 ");
  EXPECT_EQ(runs[0].older_left_out, 8U);
  const std::vector<check::AheadOfClock> ahead = log.AheadOfTheClock();
  ASSERT_EQ(ahead.size(), 1U);
  EXPECT_EQ(ahead[0].messages, 8U);
  EXPECT_EQ(check::AheadReport(ahead[0]),
            "a: 8 messages stamped more than 26 hours ahead of this machine's clock, the newest "
            "2099-12-13 04:00:00.000, set apart: a clock that is wrong, or messages forged\n");
  // Up to 26 hours ahead is a sender in another time zone.
  check::MessageLog zones(false, kNow);
  check::Sighting far_east = Sent("b", 0, 0, 0, 0);
  far_east.sent_at.day = 15;
  zones.Add(far_east, 0, 1, false);
  EXPECT_EQ(Summary(zones.Runs(false, false)), "b@00.000:0------- ");
}

// A line read before the wait, stamped ahead of the run filed during it,
// does not make that run too old to keep.
TEST(MessageLog, KeepsARunFiledWhileWaitingWhateverWasReadBefore) {
  check::MessageLog log(false, kNow);
  log.Add(Sent("a", 50, 0, 0, 0), 0, 1, false);  // before the wait, forty minutes ahead
  for (int s = 0; s < 8; ++s) log.Add(Sent("a", 10, 0, 0, s), 0, 2 + static_cast<std::uint64_t>(s), true);
  EXPECT_EQ(Summary(log.Runs(false, true)), "a@00.000:01234567 ");
}

// A fleet's names: each in any letter case the first like it; the table
// grows past the room first made for it.
TEST(NameTable, FindsEachNameInAnyLetterCaseAmongMany) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("pc-" + std::to_string(i));
  check::NameTable table(10);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(table.Add(names[i]), i);
  const std::string capitals = "PC-4321";
  EXPECT_EQ(table.Add(capitals), 4321U);
  EXPECT_EQ(table.Size(), names.size());
  for (std::size_t i = 0; i < names.size(); i += 97) EXPECT_EQ(table.Find(names[i]), i);
  EXPECT_EQ(table.Find("Pc-17"), 17U);
  EXPECT_EQ(table.Find("pc-5000"), std::nullopt);
  EXPECT_EQ(table.Find("pc-1"), 1U);
  EXPECT_EQ(table.Find(""), std::nullopt);
  EXPECT_EQ(table.Add(""), names.size());  // a machine without a name is one too
}

// The log's senders: names that differ only in letter case are two.
TEST(NameTable, TellsNamesApartByteForByteWhereAskedTo) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("pc-" + std::to_string(i));
  check::NameTable table(10, check::NameTable::Case::kExact);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(table.Add(names[i]), i);
  for (std::size_t i = 0; i < names.size(); i += 97) EXPECT_EQ(table.Find(names[i]), i);
  EXPECT_EQ(table.Find("Pc-17"), std::nullopt);
  const std::string capitals = "PC-4321";
  EXPECT_EQ(table.Add(capitals), names.size());
  EXPECT_EQ(table.Find("PC-4321"), names.size());
  EXPECT_EQ(table.Find("pc-4321"), 4321U);
}

TEST(RunReport, ShowsEachSeverityWhereItWasFiledAndHow) {
  check::MessageLog log(false, kNow);
  check::Sighting emergency = Sent("PC17", 3, 5, 123, 0);
  emergency.classification = {1, 0, "user.emerg"};
  log.Add(emergency, 0, 7, false);
  for (int s = 1; s < 8; ++s) {
    if (s == 5) continue;
    check::Sighting sighting = Sent("PC17", 3, 5, 123 + s, s);
    sighting.classification = {0, s, check::ClassificationText(0, s)};
    log.Add(sighting, 0, 7 + static_cast<std::uint64_t>(s), false);
    if (s == 3) log.Add(sighting, 0, 20, false);
    if (s == 6) log.Add(sighting, 1, 2, false);
  }
  EXPECT_EQ(check::RunReport(log.Runs(false, false)[0], {"/var/log/syslog", "/var/log/kern.log"}),
            "PC17 at 2026-12-13 04:03:05.123: 7 of 8 arrived\n"
            "  0 emerg    arrived          /var/log/syslog:7 user.emerg (sent as kern.emerg)\n"
            "  1 alert    arrived          /var/log/syslog:8 kern.alert\n"
            "  2 crit     arrived          /var/log/syslog:9 kern.crit\n"
            "  3 err      arrived 2 times  /var/log/syslog:10,20 kern.err\n"
            "  4 warning  arrived          /var/log/syslog:11 kern.warning\n"
            "  5 notice   missing\n"
            "  6 info     arrived          /var/log/syslog:13 kern.info; /var/log/kern.log:2 kern.info\n"
            "  7 debug    arrived          /var/log/syslog:14 kern.debug\n");
}

TEST(ByteCount, ReadsAsAPersonWould) {
  EXPECT_EQ(check::ByteCount(0), "0 bytes");
  EXPECT_EQ(check::ByteCount(1), "1 byte");
  EXPECT_EQ(check::ByteCount(999), "999 bytes");
  EXPECT_EQ(check::ByteCount(1000), "1.0 kB");
  EXPECT_EQ(check::ByteCount(1077064033), "1.1 GB");
  EXPECT_EQ(check::ByteCount(999960), "1.0 MB");
}

}  // namespace

namespace {

// Every class of what a terminal may act on, escaped; printable UTF-8, in
// any script, as it is.
TEST(Printable, EscapesWhatATerminalMayActOnAndKeepsPrintableText) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"pc-17.example", "pc-17.example"},
      {"a\x1b[2Jb\r\n\t\x7f", "a?[2Jb????"},  // C0 and DEL
      {"pc-17\x7f", "pc-17?"},                // DEL alone in a name of plain ASCII
      {"pc-17\x1f", "pc-17?"},                // the last C0 byte
      {"a\x9b"
       "31mb",
       "a\\x9b31mb"},                          // a C1 byte alone
      {"\xc2\x9b\xc2\x85", "\\u009b\\u0085"},  // C1 in UTF-8
      {"\xe2\x80\xae"
       "evil\xe2\x81\xa6",
       "\\u202eevil\\u2066"},  // bidirectional controls
      {"a\xe2\x80\x8b"
       "b\xef\xbb\xbf\xe2\x80\xa8",
       "a\\u200bb\\ufeff\\u2028"},          // format characters, separators
      {"\xf3\xa0\x80\x81", "\\U000e0001"},  // a tag, past U+FFFF
      {"M\xc3\xbcller \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x99\x82",
       "M\xc3\xbcller \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x99\x82"},
      {"\xc3", "\\xc3"},                             // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe2\x80", "\\xe2\\x80"},
      {std::string("a\0b", 3), "a?b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(check::Printable(c.text), c.shown);
  }
}

}  // namespace
