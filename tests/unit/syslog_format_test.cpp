/*
 * Checks the pieces of a syslog datagram. BuildSyslogPayload puts <PRI>, a header time to the
 * second and a colon before the message, and FormatTimeStamp writes the stamp used inside message
 * texts. ComputerNameFrom turns a name query's buffer and reported length into a string. Both
 * formatters take a FormatSettings, so locale cases edit one.
 */
#include "syslogutil/syslog_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using runtime::EncodeDateTime;
using runtime::FormatSettings;

TEST(SyslogPayload, PutsPriAndHeaderTimeBeforeTheMessage) {
  const double june = EncodeDateTime({2012, 6, 19, 14, 3, 5, 123});
  const struct {
    long long pri;
    const char* message;
    const char* expected;
  } cases[] = {
      {3, "hello", "<3>Jun 19 2012 14:03:05: hello"},
      {0, "x", "<0>Jun 19 2012 14:03:05: x"},
      {7, "x", "<7>Jun 19 2012 14:03:05: x"},
      {11, "x", "<11>Jun 19 2012 14:03:05: x"},
      {189, "x", "<189>Jun 19 2012 14:03:05: x"},
      {9, "x", "<9>Jun 19 2012 14:03:05: x"},
      {-1, "x", "<-1>Jun 19 2012 14:03:05: x"},
      {0, "", "<0>Jun 19 2012 14:03:05: "},
      {3, "SYSLOG test message PC17 at 19/06/12 14:03:05.123 severity=3, Facility=0",
       "<3>Jun 19 2012 14:03:05: SYSLOG test message PC17 at 19/06/12 14:03:05.123 severity=3, Facility=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The PRI is written as given with no range check, so 9, 189 and -1 appear unchanged, and the
    // header drops the milliseconds.
    EXPECT_EQ(BuildSyslogPayload(c.pri, june, FormatSettings(), c.message), c.expected);
  }
}

TEST(SyslogPayload, CarriesTheMessageByteForByte) {
  // The string is built with its length so the NUL byte stays in; CR, LF and 0xFF must pass
  // unchanged too.
  const std::string message("a\0b\r\n\xFF", 6);
  const std::string payload =
      BuildSyslogPayload(1, EncodeDateTime({2012, 3, 5, 7, 8, 9, 0}), FormatSettings(), message);
  EXPECT_EQ(payload, "<1>Mar 05 2012 07:08:09: " + message);
}

TEST(SyslogPayload, FollowsTheLocaleInTheHeader) {
  FormatSettings settings;
  // Index 5 is June, the months counting from zero; the time separator goes between hours, minutes
  // and seconds.
  settings.short_month_names[5] = "juin";
  settings.time_separator = ".";
  settings.date_separator = "-";  // the header has no date separator
  EXPECT_EQ(BuildSyslogPayload(3, EncodeDateTime({2012, 6, 19, 14, 3, 5, 0}), settings, "m"),
            "<3>juin 19 2012 14.03.05: m");
}

TEST(TimeStamp, ChoosesTheFormByWhetherTheValueHoldsADate) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {EncodeDateTime({2012, 6, 19, 14, 3, 5, 123}), "19/06/12 14:03:05.123"},
      {EncodeDateTime({2012, 3, 5, 7, 8, 5, 7}), "05/03/12 07:08:05.007"},
      {1.0, "31/12/99 00:00:00.000"},
      {0.5, "12:00:00.000"},
      {0.75, "18:00:00.000"},
      {0.999, "23:58:33.600"},
      {-0.25, "06:00:00.000"},
      {-1.5, "12:00:00.000"},
  };
  // Values count days with 1.0 at 31 December 1899 and the fraction as the time of day, so 0.999
  // day is 86313.6 s, which is 23:58:33.600. Only 1.0 and later get a date here: 0.5, -0.25 and
  // -1.5 print the time alone from the fraction's size, so -1.5 gives 12:00.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatTimeStamp(c.value, FormatSettings()), c.expected);
  }
}

TEST(TimeStamp, UsesTheLocaleSeparators) {
  FormatSettings dotted;
  dotted.date_separator = ".";
  EXPECT_EQ(FormatTimeStamp(EncodeDateTime({2012, 6, 19, 14, 3, 5, 123}), dotted), "19.06.12 14:03:05.123");
}

TEST(ComputerNameFrom, CutsTheBufferToTheReportedLengthAndNoFurther) {
  const struct {
    const char* name;
    bool (*query)(char*, std::uint32_t*);
    std::string expected;
  } cases[] = {
      {"plain",
       [](char* b, std::uint32_t* n) {
         std::memcpy(b, "PC17", 5);
         *n = 4;
         return true;
       },
       "PC17"},
      {"capacity offered",
       [](char* b, std::uint32_t* n) {
         // The query fills exactly the length it is offered and leaves it unchanged, so the 253
         // characters show the capacity ComputerNameFrom offers.
         std::memset(b, 'a', *n);
         return true;
       },
       std::string(253, 'a')},
      {"empty",
       [](char*, std::uint32_t* n) {
         *n = 0;
         return true;
       },
       ""},
      {"refused",
       [](char*, std::uint32_t* n) {
         *n = 300;
         // A false return gives an empty name whatever length is reported.
         return false;
       },
       ""},
      {"length past the buffer",
       [](char* b, std::uint32_t* n) {
         // A reported length far past the buffer yields only the 254 bytes written, not 100000.
         std::memset(b, 'b', 254);
         *n = 100000;
         return true;
       },
       std::string(254, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComputerNameFrom(c.query), c.expected);
  }
}

}  // namespace
