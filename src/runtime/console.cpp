#include "runtime/console.h"

#include <string>

#include "runtime/console_streams.h"
#include "runtime/errors.h"

namespace runtime {

namespace {

// What waits to be written to standard output when it is not a console.
std::string& PendingOutput() {
  static std::string pending;
  return pending;
}

}  // namespace

void PrepareConsole() { PrepareStandardStreams(); }

void WriteConsoleLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  if (IsConsole(StandardStream::kOutput)) {
    if (const int code = WriteStandardStream(StandardStream::kOutput, line)) Raise<EInOutError>(code);
  } else {
    PendingOutput() += line;
  }
}

void FlushStandardOutput() noexcept {
  std::string& pending = PendingOutput();
  WriteStandardStream(StandardStream::kOutput, pending);
  pending.clear();
}

void WriteStandardError(std::string_view text) noexcept { WriteStandardStream(StandardStream::kError, text); }

}  // namespace runtime
