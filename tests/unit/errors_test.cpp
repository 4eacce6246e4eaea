/*
 * Checks the runtime's error types and the texts they carry. Socket errors are built from a code
 * and a fixed table of texts, and I/O errors use their own table with a numeric fallback. The
 * named error kinds, Raise and its record of where it threw, the uncaught-error report built piece
 * by piece, and the trimming of system messages are covered too. Every expected string is compared
 * whole, including the CR LF breaks and trailing blanks, so any change to a table row, a separator
 * or a full stop shows up here.
 */
#include "runtime/errors.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "runtime/report.h"

namespace {

using namespace runtime;

// The code is printed in decimal as given, with no padding and with its sign, so -5 gives "# -5";
// Code() returns that same number and Kind() the type's name.
TEST(SocketErrorMessage, GivesTheCodeAndItsFixedText) {
  const struct {
    int code;
    const char* expected;
  } cases[] = {
      {10004, "Socket Error # 10004\r\nInterrupted system call."},
      {10013, "Socket Error # 10013\r\nAccess denied."},
      {10035, "Socket Error # 10035\r\nOperation would block. "},
      {10040, "Socket Error # 10040\r\nMessage too long."},
      {10047, "Socket Error # 10047\r\nAddress family not supported by protocol family."},
      {10051, "Socket Error # 10051\r\nNetwork is unreachable."},
      {10065, "Socket Error # 10065\r\nNo route to host."},
      {10066, "Socket Error # 10066\r\nDirectory not empty"},
      {11001, "Socket Error # 11001\r\nHost not found."},
      // Codes without a text leave the second line empty.
      {11002, "Socket Error # 11002\r\n"},
      {10010, "Socket Error # 10010\r\n"},
      {-5, "Socket Error # -5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const EIdSocketError error(c.code);
    EXPECT_EQ(error.Kind(), "EIdSocketError");
    EXPECT_EQ(error.Message(), c.expected);
    EXPECT_EQ(error.Code(), c.code);
  }
}

// Every row of the socket error table, as collectors and users compare
// them byte for byte.
TEST(SocketErrorText, HoldsEveryCodeWithItsExactText) {
  // The rows keep the table's quirks exactly: 10035 ends in a blank and 10066 has no full stop.
  const struct {
    int code;
    const char* text;
  } rows[] = {
      {10004, "Interrupted system call."},
      {10009, "Bad file number."},
      {10013, "Access denied."},
      {10014, "Bad address."},
      {10022, "Invalid argument."},
      {10024, "Too many open files."},
      {10035, "Operation would block. "},
      {10036, "Operation now in progress."},
      {10037, "Operation already in progress."},
      {10038, "Socket operation on non-socket."},
      {10039, "Destination address required."},
      {10040, "Message too long."},
      {10041, "Protocol wrong type for socket."},
      {10042, "Bad protocol option."},
      {10043, "Protocol not supported."},
      {10044, "Socket type not supported."},
      {10045, "Operation not supported on socket."},
      {10046, "Protocol family not supported."},
      {10047, "Address family not supported by protocol family."},
      {10048, "Address already in use."},
      {10049, "Cannot assign requested address."},
      {10050, "Network is down."},
      {10051, "Network is unreachable."},
      {10052, "Net dropped connection or reset."},
      {10053, "Software caused connection abort."},
      {10054, "Connection reset by peer."},
      {10055, "No buffer space available."},
      {10056, "Socket is already connected."},
      {10057, "Socket is not connected."},
      {10058, "Cannot send or receive after socket is closed."},
      {10059, "Too many references, cannot splice."},
      {10060, "Connection timed out."},
      {10061, "Connection refused."},
      {10062, "Too many levels of symbolic links."},
      {10063, "File name too long."},
      {10064, "Host is down."},
      {10065, "No route to host."},
      {10066, "Directory not empty"},
      {11001, "Host not found."},
  };
  int with_text = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_STREQ(SocketErrorText(row.code), row.text);
    // SocketErrorMessage is the same text that EIdSocketError's Message() gives, so both are built
    // from the one table.
    EXPECT_EQ(SocketErrorMessage(row.code),
              std::string("Socket Error # ") + std::to_string(row.code) + "\r\n" + row.text);
  }
  // No other code in the range has a text.
  for (int code = 10000; code <= 11999; ++code) {
    if (*SocketErrorText(code) != '\0') ++with_text;
  }
  EXPECT_EQ(with_text, static_cast<int>(std::size(rows)));
}

// Every row of the I/O error table; other codes are given as a number.
TEST(InOutErrorMessage, HoldsEveryCodeWithItsExactText) {
  const struct {
    int code;
    const char* text;
  } rows[] = {
      {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(InOutErrorMessage(row.code), row.text);
    // The EInOutError constructor takes its message from the same lookup as InOutErrorMessage.
    EXPECT_EQ(EInOutError(row.code).Message(), row.text);
  }
  for (const int code : {0, 1, 6, 31, 99, 102, 105, 107, 112, 1237}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(InOutErrorMessage(code), "I/O error " + std::to_string(code));
  }
}

// The cases hold Exception by value, so the kind and the message checked here must survive a copy
// into that type. EIdWS2StubError with code 0 ignores the given text and gives no colon. With a
// non-zero code it appends ": " and the text, with the trailing blank, CR LF and full stop trimmed
// off.
TEST(ErrorKinds, CarryTheirNamesAndTexts) {
  const struct {
    Exception error;
    const char* kind;
    const char* message;
  } cases[] = {
      {EIdPackageSizeTooBig(), "EIdPackageSizeTooBig", "Package Size Too Big."},
      {EIdNotAllBytesSent(), "EIdNotAllBytesSent", "Not all bytes sent."},
      {EIdInvalidSocket(), "EIdInvalidSocket", "Cannot allocate socket."},
      {EIdStackInitializationFailed(), "EIdStackInitializationFailed", "Winsock Initialization Error."},
      {EIdWS2StubError("WS2_32.DLL", 0, "ignored"), "EIdWS2StubError",
       "Error on loading Winsock2 library (WS2_32.DLL)"},
      {EIdWS2StubError("WS2_32.DLL", 126, "The specified module could not be found. \r\n"), "EIdWS2StubError",
       "Error on loading Winsock2 library (WS2_32.DLL): The specified module could not be found"},
      {EInOutError(2), "EInOutError", "File not found"},
      {EInOutError(3), "EInOutError", "Invalid filename"},
      {EInOutError(4), "EInOutError", "Too many open files"},
      {EInOutError(5), "EInOutError", "File access denied"},
      {EInOutError(100), "EInOutError", "Read beyond end of file"},
      {EInOutError(101), "EInOutError", "Disk full"},
      {EInOutError(106), "EInOutError", "Invalid numeric input"},
      {EInOutError(109), "EInOutError", "I/O error 109"},
      {EInOutError(6), "EInOutError", "I/O error 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.error.Kind(), c.kind);
    EXPECT_EQ(c.error.Message(), c.message);
  }
}

// The return inside the catch means FAIL at the end runs only when nothing was thrown. Only a
// non-null RaisedAt is checked, not any particular address.
TEST(Raise, RecordsWhereTheErrorWasRaised) {
  try {
    Raise<EIdInvalidSocket>();
  } catch (const Exception& error) {
    EXPECT_NE(error.RaisedAt(), nullptr);
    EXPECT_EQ(error.Kind(), "EIdInvalidSocket");
    return;
  }
  FAIL() << "nothing was raised";
}

// Gathers the pieces ComposeUncaughtErrorReport hands to its callback into one string, in the
// order given, so the whole report can be compared at once.
std::string UncaughtErrorReport(std::string_view kind, std::string_view module, std::uint32_t offset,
                                std::string_view message) {
  std::string report;
  ComposeUncaughtErrorReport(kind, module, offset, message,
                             [&report](std::string_view piece) { report += piece; });
  return report;
}

// The report is "Exception <kind> in module <module> at <offset>." and CR LF, then the message, a
// full stop if it lacks one, and CR LF twice. The offset 0x1A2B prints as 00001A2B. Only a full
// stop as the very last character counts, so "block. " still gains one and so does a message
// ending in CR LF. An empty message gains none.
TEST(UncaughtErrorReport, AddsAFullStopOnlyWhereOneIsMissing) {
  const struct {
    const char* message;
    const char* expected;
  } cases[] = {
      {"Socket Error # 10051\r\nNetwork is unreachable.",
       "Exception EIdSocketError in module syslogtest at 00001A2B.\r\n"
       "Socket Error # 10051\r\nNetwork is unreachable.\r\n\r\n"},
      {"Socket Error # 10066\r\nDirectory not empty",
       "Exception EIdSocketError in module syslogtest at 00001A2B.\r\n"
       "Socket Error # 10066\r\nDirectory not empty.\r\n\r\n"},
      {"Socket Error # 10035\r\nOperation would block. ",
       "Exception EIdSocketError in module syslogtest at 00001A2B.\r\n"
       "Socket Error # 10035\r\nOperation would block. .\r\n\r\n"},
      {"Socket Error # 4242\r\n",
       "Exception EIdSocketError in module syslogtest at 00001A2B.\r\nSocket Error # 4242\r\n.\r\n\r\n"},
      {"", "Exception EIdSocketError in module syslogtest at 00001A2B.\r\n\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(UncaughtErrorReport("EIdSocketError", "syslogtest", 0x1A2B, c.message), c.expected);
  }
  // 0xFEDCBA98 prints as FEDCBA98, so the whole 32-bit offset is shown in eight upper-case digits.
  EXPECT_EQ(UncaughtErrorReport("EInOutError", "x", 0xFEDCBA98, "Disk full"),
            "Exception EInOutError in module x at FEDCBA98.\r\nDisk full.\r\n\r\n");
}

// Trimming removes blanks, tabs, CR, LF and full stops from the end until some other character is
// reached, so "a. . \t.." comes down to "a". A full stop inside the text, as in "v1.2 ok", stays.
// A message made only of these characters becomes empty.
TEST(TrimSystemMessage, DropsTrailingBlanksControlsAndFullStops) {
  EXPECT_EQ(TrimSystemMessage("Access is denied.\r\n"), "Access is denied");
  EXPECT_EQ(TrimSystemMessage("a. . \t.."), "a");
  EXPECT_EQ(TrimSystemMessage(" .\r\n"), "");
  EXPECT_EQ(TrimSystemMessage("v1.2 ok"), "v1.2 ok");
}

}  // namespace
