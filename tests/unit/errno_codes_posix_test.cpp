// The system's error numbers, as the reports give them: the Winsock code
// or the Windows error code that means the same.
#include <errno.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include "net/socket_calls.h"
#include "runtime/console_streams.h"

namespace {

TEST(SocketCodeFromErrno, GivesTheWinsockCodeOfTheSameMeaning) {
  const struct {
    int error;
    int code;
  } rows[] = {
      {EINTR, 10004},
      {EBADF, 10009},
      {EACCES, 10013},
      {EPERM, 10013},
      {EFAULT, 10014},
      {EINVAL, 10022},
      {EMFILE, 10024},
      {ENFILE, 10024},
      {EWOULDBLOCK, 10035},
      {EINPROGRESS, 10036},
      {EALREADY, 10037},
      {ENOTSOCK, 10038},
      {EDESTADDRREQ, 10039},
      {EMSGSIZE, 10040},
      {EPROTOTYPE, 10041},
      {ENOPROTOOPT, 10042},
      {EPROTONOSUPPORT, 10043},
      {ESOCKTNOSUPPORT, 10044},
      {EOPNOTSUPP, 10045},
      {EPFNOSUPPORT, 10046},
      {EAFNOSUPPORT, 10047},
      {EADDRINUSE, 10048},
      {EADDRNOTAVAIL, 10049},
      {ENETDOWN, 10050},
      {ENETUNREACH, 10051},
      {ENETRESET, 10052},
      {ECONNABORTED, 10053},
      {ECONNRESET, 10054},
      {ENOBUFS, 10055},
      {ENOMEM, 10055},
      {EISCONN, 10056},
      {ENOTCONN, 10057},
      {ESHUTDOWN, 10058},
      {EPIPE, 10058},
      {ETOOMANYREFS, 10059},
      {ETIMEDOUT, 10060},
      {ECONNREFUSED, 10061},
      {ELOOP, 10062},
      {ENAMETOOLONG, 10063},
      {EHOSTDOWN, 10064},
      {EHOSTUNREACH, 10065},
      {ENOTEMPTY, 10066},
      // Without a Winsock code of its own, the number as it is.
      {EIO, EIO},
      {ENOSPC, ENOSPC},
      {0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(net::SocketCodeFromErrno(row.error), row.code);
  }
}

// As Windows tells them apart: no such name (11001), a name without an
// IPv4 address (11004), try again (11002), no answer to be had (11003).
TEST(LookupCodeFromGai, TellsAnUnknownHostFromOneToTryAgainLater) {
  EXPECT_EQ(net::LookupCodeFromGai(EAI_NONAME), 11001);
  EXPECT_EQ(net::LookupCodeFromGai(EAI_NODATA), 11004);
  EXPECT_EQ(net::LookupCodeFromGai(EAI_ADDRFAMILY), 11004);
  EXPECT_EQ(net::LookupCodeFromGai(EAI_AGAIN), 11002);
  EXPECT_EQ(net::LookupCodeFromGai(EAI_FAIL), 11003);
  EXPECT_EQ(net::LookupCodeFromGai(EAI_MEMORY), 10055);
  errno = ENOBUFS;
  EXPECT_EQ(net::LookupCodeFromGai(EAI_SYSTEM), 10055);
  errno = EMFILE;
  EXPECT_EQ(net::LookupCodeFromGai(EAI_SYSTEM), 10024);
  // What the resolver leaves behind from an inner call says nothing of the
  // lookup: a missing optional file, a socket not connected.
  for (const int left : {ENOENT, ENOTCONN, EIO, EINTR, 0}) {
    errno = left;
    EXPECT_EQ(net::LookupCodeFromGai(EAI_SYSTEM), 11003) << left;
  }
}

TEST(InOutCodeFromErrno, GivesTheWindowsCodeOfTheSameMeaning) {
  const struct {
    int error;
    int code;
  } rows[] = {
      {ENOENT, 2},
      {EMFILE, 4},
      {ENFILE, 4},
      {EACCES, 5},
      {EPERM, 5},
      {EBADF, 6},
      {ENOMEM, 8},
      {EIO, 31},
      {EINVAL, 87},
      {EPIPE, 109},
      {ENOSPC, 112},
      {EDQUOT, 112},
      {EFBIG, 112},
      {EAGAIN, 1237},
      // Without a Windows code of its own, the number as it is.
      {ENXIO, ENXIO},
      {EROFS, EROFS},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(runtime::InOutCodeFromErrno(row.error), row.code);
  }
}

}  // namespace
