#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "runtime/console.h"
#include "runtime/errors.h"

namespace runtime {

namespace {

// errno values and the Windows error codes that mean the same, so that an
// I/O error reads alike on every platform.
struct ErrnoCode {
  int error;
  int code;
};

constexpr ErrnoCode kInOutCodes[] = {
    {ENOENT, 2},   {EMFILE, 4},  {ENFILE, 4},   {EACCES, 5},   {EPERM, 5},  {EBADF, 6},
    {ENOMEM, 8},   {EIO, 31},    {EINVAL, 87},  {EPIPE, 109},  {ENOSPC, 112},
    {EDQUOT, 112}, {EFBIG, 112}, {EAGAIN, 1237}, {EINTR, 995},
};

int InOutCodeFromErrno(int error) {
  for (const ErrnoCode& entry : kInOutCodes) {
    if (entry.error == error) return entry.code;
  }
  return error;
}

// Returns 0, or the errno of the write that failed. A write that makes no
// progress counts as a full disk.
int WriteAll(int fd, std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::string& PendingOutput() {
  static std::string pending;
  return pending;
}

}  // namespace

void PrepareConsole() { signal(SIGPIPE, SIG_IGN); }

void WriteConsoleLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  if (isatty(STDOUT_FILENO)) {
    if (const int error = WriteAll(STDOUT_FILENO, line)) Raise<EInOutError>(InOutCodeFromErrno(error));
  } else {
    PendingOutput() += line;
  }
}

void FlushStandardOutput() noexcept {
  std::string& pending = PendingOutput();
  WriteAll(STDOUT_FILENO, pending);
  pending.clear();
}

void WriteStandardError(std::string_view text) noexcept { WriteAll(STDERR_FILENO, text); }

}  // namespace runtime
