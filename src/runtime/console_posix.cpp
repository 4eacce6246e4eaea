#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "runtime/console_streams.h"

namespace runtime {

namespace {

// errno values and the Windows error codes that mean the same, so that an
// I/O error reads alike on every platform. An errno missing here is passed
// on as it is.
struct ErrnoCode {
  int error;
  int code;
};

constexpr ErrnoCode kInOutCodes[] = {
    {ENOENT, 2}, {EMFILE, 4},  {ENFILE, 4},  {EACCES, 5},   {EPERM, 5},    {EBADF, 6},   {ENOMEM, 8},
    {EIO, 31},   {EINVAL, 87}, {EPIPE, 109}, {ENOSPC, 112}, {EDQUOT, 112}, {EFBIG, 112}, {EAGAIN, 1237},
};

}  // namespace

int InOutCodeFromErrno(int error) {
  for (const ErrnoCode& entry : kInOutCodes) {
    if (entry.error == error) return entry.code;
  }
  return error;
}

namespace {

int Descriptor(StandardStream stream) {
  return stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
}

// Where a signal cannot be ignored, blocking it does the same for a
// one-thread program: the write fails with its errno instead.
void IgnoreSignal(int number) {
  if (signal(number, SIG_IGN) == SIG_ERR) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    sigprocmask(SIG_BLOCK, &set, nullptr);
  }
}

}  // namespace

void PrepareStandardStreams() {
  // A reader that goes away, or a file that reaches the size limit, must
  // show up as a failed write (EPIPE, EFBIG), not end the process.
  IgnoreSignal(SIGPIPE);
  IgnoreSignal(SIGXFSZ);
  // A standard descriptor left closed by the caller would be handed to the
  // next socket, and the report or "Done" could then go out on the wire.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) close(null);
    }
  }
}

bool IsConsole(StandardStream stream) { return isatty(Descriptor(stream)) == 1; }

int WriteStandardStream(StandardStream stream, std::string_view text) noexcept {
  const int fd = Descriptor(stream);
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return InOutCodeFromErrno(errno);
    }
    if (written == 0) return InOutCodeFromErrno(ENOSPC);
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace runtime
